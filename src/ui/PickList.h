#pragma once

#include "Dialogs.h"
#include "PickBox.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

// A pick list of definition names: a pick box of one column under `caption`, with an empty
// first entry for "not chosen".
namespace PickList {

PickBox *create(const QString &name, const QString &caption, QWidget *parent);
// Replaces the offered names; the box shows the empty entry afterwards.
void setNames(PickBox *box, const QStringList &names);
// The chosen name, empty when none is chosen.
QString chosen(const QComboBox *box);
// Tells the operator that a list could not be read.
void tellReadFailed(Dialogs &dialogs, const QString &error);

// Fills each box with the names `read` gives for its list (the names are empty optional, the
// database's message in its last argument, when the read fails); a failed read is told through
// `dialogs` and leaves the remaining boxes empty.
template<typename List>
void load(const QSqlDatabase &db,
          std::initializer_list<std::pair<PickBox *, std::type_identity_t<List>>> lists,
          std::optional<QStringList> (*read)(const QSqlDatabase &, List, QString *),
          Dialogs &dialogs)
{
    for (const auto &[box, list] : lists) {
        QString error;
        const std::optional<QStringList> names = read(db, list, &error);
        if (!names) {
            tellReadFailed(dialogs, error);
            return;
        }
        setNames(box, *names);
    }
}

} // namespace PickList
