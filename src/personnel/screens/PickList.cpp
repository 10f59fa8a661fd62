/*
 * Builds and refills combo boxes whose popup is a one-column tree with a header. Both create and
 * load go through setNames, so row 0 is the empty entry from the start and after each refill.
 */
#include "PickList.h"

#include "Dialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

namespace PickList {

QComboBox *create(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    auto *model = new QStandardItemModel(0, 1, box);
    model->setHorizontalHeaderLabels({caption});
    auto *view = new QTreeView(box);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->header()->setStretchLastSection(true);
    box->setModel(model);
    box->setView(view);
    view->header()->show();
    setNames(box, {});
    return box;
}

void setNames(QComboBox *box, const QStringList &names)
{
    // This removes the rows but keeps the model, so the header caption set in create stays.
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
    // The first failed list ends the loop: boxes before it keep their new names, while its own box
    // and later ones are not touched.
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
