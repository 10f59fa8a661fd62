/*
 * Shows rows of several texts in a combo box's drop-down, under column heads. The box, the list
 * and the header work on one QStandardItemModel, so setRows() only changes that model and the
 * views follow. The header also holds the column positions, which the list's delegate reads each
 * time it paints a row.
 */
#include "PickBox.h"

#include <QHeaderView>
#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {
// A list under the model's column heads, each row's columns side by side on one line.
class ColumnList : public QListView
{
public:
    explicit ColumnList(QWidget *parent)
        : QListView(parent)
        , m_heads(new QHeaderView(Qt::Horizontal, this))
    {
        m_heads->setObjectName(u"pickListHeads"_s);
        m_heads->setStretchLastSection(true);
        m_heads->setSectionsClickable(false);
        setItemDelegate(new Columns(m_heads, this));
    }

    void setModel(QAbstractItemModel *model) override
    {
        QListView::setModel(model);
        m_heads->setModel(model);
        // The header has sections only once it has the model: three of 100 pixels make the list at
        // least 300 wide.
        setMinimumWidth(m_heads->length());
    }

protected:
    void updateGeometries() override
    {
        const int height = m_heads->sizeHint().height();
        // The margin comes first because it moves the viewport, whose new place then positions the
        // header: with a height of 24 the rows start 24 pixels lower and the header fills that
        // gap.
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
            // The view asks for one index per row; the loop paints that row's other columns as
            // well.
            for (int column = 0; column < model->columnCount(index.parent()); ++column) {
                QStyleOptionViewItem cell = option;
                cell.rect.setLeft(option.rect.left() + m_heads->sectionPosition(column));
                // setLeft() keeps the right edge, so without a width of its own the cell would run
                // to the end of the row.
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

PickBox::PickBox(const QStringList &heads, int keyColumn, QWidget *parent)
    : QComboBox(parent)
    , m_rows(new QStandardItemModel(0, int(heads.size()), this))
{
    m_rows->setHorizontalHeaderLabels(heads);
    setModel(m_rows);
    setView(new ColumnList(this));
    // After the view: the list shows, and screen readers name its entries by, the key column.
    setModelColumn(keyColumn);
    setCurrentIndex(-1);
}

void PickBox::setRows(const QList<QStringList> &rows)
{
    // Removes the old rows but keeps the head labels, which clear() would drop too.
    m_rows->setRowCount(0);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &value : row) {
            auto *item = new QStandardItem(value);
            item->setEditable(false);
            items.append(item);
        }
        m_rows->appendRow(items);
    }
    // An empty combo box makes the first row it receives current, so the choice is cleared after
    // the rows are in.
    setCurrentIndex(-1);
}
