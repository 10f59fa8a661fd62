#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

// A pick list of definition names: a drop-down whose list shows one column under `caption`,
// with an empty first entry for "not chosen".
namespace PickList {

QComboBox *create(const QString &name, const QString &caption, QWidget *parent);
// Replaces the offered names; the box shows the empty entry afterwards.
void setNames(QComboBox *box, const QStringList &names);
// The chosen name, empty when none is chosen.
QString chosen(const QComboBox *box);

} // namespace PickList
