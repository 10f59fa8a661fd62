/*
 * Keeps an empty text in row 0 of a one-column PickBox, so "none chosen" reads back as an empty
 * name.
 */
#include "PickList.h"

using namespace Qt::StringLiterals;

namespace PickList {

PickBox *create(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new PickBox({caption}, 0, parent);
    box->setObjectName(name);
    setNames(box, {});
    return box;
}

void setNames(PickBox *box, const QStringList &names)
{
    QList<QStringList> rows{{QString()}};
    for (const QString &name : names)
        rows.append({name});
    box->setRows(rows);
    // setRows() leaves no row current; row 0 exists even when `names` is empty.
    box->setCurrentIndex(0);
}

QString chosen(const QComboBox *box)
{
    return box->currentText();
}

void tellReadFailed(Dialogs &dialogs, const QString &error)
{
    dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
}

} // namespace PickList
