#include "PickList.h"

#include "Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>

namespace PickList {

namespace {
// The names under their caption. A list, not a one-column tree: a list's entries are list items
// that screen readers and desktop test tools pick by name, where a tree's are table cells.
class CaptionedList : public QListView
{
public:
    CaptionedList(const QString &caption, QWidget *parent)
        : QListView(parent)
        , m_caption(new QLabel(caption, this))
    {
        m_caption->setObjectName(QStringLiteral("pickListCaption"));
        m_caption->setFrameShape(QFrame::StyledPanel);
        m_caption->setIndent(4);
    }

protected:
    void updateGeometries() override
    {
        const int height = m_caption->sizeHint().height();
        setViewportMargins(0, height, 0, 0);
        const QRect names = viewport()->geometry();
        m_caption->setGeometry(names.left(), names.top() - height, names.width(), height);
        QListView::updateGeometries();
    }

private:
    QLabel *m_caption;
};
} // namespace

QComboBox *create(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    auto *model = new QStandardItemModel(0, 1, box);
    model->setHorizontalHeaderLabels({caption});
    box->setModel(model);
    box->setView(new CaptionedList(caption, box));
    setNames(box, {});
    return box;
}

void setNames(QComboBox *box, const QStringList &names)
{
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
        if (!names) {
            dialogs.message(Dialogs::Icon::Critical, QStringLiteral("Hata"), error);
            return;
        }
        setNames(box, *names);
    }
}

} // namespace PickList
