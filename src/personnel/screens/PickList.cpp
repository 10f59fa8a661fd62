/*
 * Builds drop-downs whose popup shows its columns under heads, and fills them with names behind an
 * empty first entry. The box gets its model before the list view, because the view takes its heads
 * and minimum width from that model. The delegate then places each cell by the heads' sections,
 * and names read from the database go in through setNames.
 */
#include "PickList.h"

#include "Dialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace PickList {

namespace {
// A list under the model's column heads, each row's columns side by side on one line. A list,
// not a tree: a list's entries are list items that screen readers and desktop test tools pick
// by name (the first column's text), where a tree's are table cells.
class ColumnList : public QListView
{
public:
    explicit ColumnList(QWidget *parent)
        : QListView(parent)
        , m_heads(new QHeaderView(Qt::Horizontal, this))
    {
        m_heads->setObjectName(QStringLiteral("pickListHeads"));
        m_heads->setStretchLastSection(true);
        m_heads->setSectionsClickable(false);
        setItemDelegate(new Columns(m_heads, this));
    }

    // The popup is at least as wide as its heads together, even under a narrow box: heads of 60
    // and 140 pixels ask for 200.
    void setModel(QAbstractItemModel *model) override
    {
        QListView::setModel(model);
        m_heads->setModel(model);
        setMinimumWidth(m_heads->length());
    }

protected:
    void updateGeometries() override
    {
        const int height = m_heads->sizeHint().height();
        // The margin frees a strip above the rows for the heads, so the viewport's geometry is
        // read only after it is set.
        setViewportMargins(0, height, 0, 0);
        const QRect rows = viewport()->geometry();
        m_heads->setGeometry(rows.left(), rows.top() - height, rows.width(), height);
        QListView::updateGeometries();
    }

private:
    // Paints each column of a row under its head.
    class Columns : public QStyledItemDelegate
    {
    public:
        Columns(const QHeaderView *heads, QObject *parent)
            : QStyledItemDelegate(parent)
            , m_heads(heads)
        {
        }
        void paint(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const override
        {
            const QAbstractItemModel *model = index.model();
            for (int column = 0; column < model->columnCount(index.parent()); ++column) {
                QStyleOptionViewItem cell = option;
                // setLeft keeps the right edge and so alters the width, which is why the width is
                // set last: a section at 60, 140 wide, covers 60 to 199.
                cell.rect.setLeft(option.rect.left() + m_heads->sectionPosition(column));
                cell.rect.setWidth(m_heads->sectionSize(column));
                QStyledItemDelegate::paint(painter, cell,
                                           model->index(index.row(), column, index.parent()));
            }
        }

    private:
        const QHeaderView *m_heads;
    };

    QHeaderView *m_heads;
};
} // namespace

void showAsList(QComboBox *box)
{
    box->setView(new ColumnList(box));
}

QComboBox *create(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    auto *model = new QStandardItemModel(0, 1, box);
    model->setHorizontalHeaderLabels({caption});
    box->setModel(model);
    showAsList(box);
    setNames(box, {});
    return box;
}

void setNames(QComboBox *box, const QStringList &names)
{
    // This removes the model's rows but not its heads, so the caption stays. Two names then give
    // three entries, the first name at index 1.
    box->clear();
    box->addItem(QString());
    box->addItems(names);
    box->setCurrentIndex(0);
}

QString chosen(const QComboBox *box)
{
    return box->currentText();
}

void load(const QSqlDatabase &db,
          std::initializer_list<std::pair<QComboBox *, DefinitionLists::List>> lists,
          Dialogs &dialogs)
{
    for (const auto &[box, list] : lists) {
        QString error;
        const auto names = DefinitionLists::names(db, list, &error);
        // An empty list still counts as read. After a failure, boxes already filled keep their new
        // names; this one and the later ones are not touched.
        if (!names) {
            dialogs.message(Dialogs::Icon::Critical, QStringLiteral("Hata"), error);
            return;
        }
        setNames(box, *names);
    }
}

} // namespace PickList
