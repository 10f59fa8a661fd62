#pragma once

#include "DefinitionLists.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class Dialogs;
class QComboBox;
class QWidget;

// A pick list of definition names: a drop-down whose list shows one column under `caption`,
// with an empty first entry for "not chosen".
namespace PickList {

QComboBox *create(const QString &name, const QString &caption, QWidget *parent);
// Shows the box's model as a list under the model's column heads, a row's columns on one line;
// each entry is a list item named by its first column. Call after the model is set.
void showAsList(QComboBox *box);
// Replaces the offered names; the box shows the empty entry afterwards.
void setNames(QComboBox *box, const QStringList &names);
// The chosen name, empty when none is chosen.
QString chosen(const QComboBox *box);
// Fills each box with the names of its definition list; a failed read is told through
// `dialogs` and leaves the remaining boxes empty.
void load(const QSqlDatabase &db,
          std::initializer_list<std::pair<QComboBox *, DefinitionLists::List>> lists,
          Dialogs &dialogs);

} // namespace PickList
