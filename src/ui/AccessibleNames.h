#pragma once

#include <QList>
#include <QString>

class QFormLayout;
class QLabel;
class QLayout;
class QWidget;

// How a screen reader finds a control by the text the screen shows. A label's buddy names a line
// edit or a spin box, but a list or a table reads only a name of its own, a label names one
// widget only, and the text box of an editable combo box is met as a control of its own.
namespace AccessibleNames {

// `control` known by `name`; an editable combo box's text box too.
void name(QWidget *control, const QString &name);
// `label` as the buddy of `control`, and its text (without the access letter's mark) as the
// control's name.
void label(QLabel *label, QWidget *control);
// A row of `form` showing `caption` beside `row`, which holds `fields`: the caption's label is the
// first field's buddy, and every field is known by the caption.
void addRow(QFormLayout *form, const QString &caption, const QList<QWidget *> &fields, QLayout *row);
// A row of `form` for a range: `from` is known by the caption and is its label's buddy, `to` by
// the caption with " (bitiş)", so a screen reader tells the two ends apart.
void addRangeRow(QFormLayout *form, const QString &caption, QWidget *from, QWidget *to,
                 QLayout *row);
// The name of a range's second field.
QString rangeEndName(const QString &caption);

} // namespace AccessibleNames
