#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The small makers every screen builds its editors with: named widgets, text boxes sized to
// their columns, and the bold title strip over a screen.
namespace FormFields {

// A text box named `name` that takes at most `maxLength` characters (its column's length).
QLineEdit *lineEdit(const QString &name, int maxLength, QWidget *parent);
// A text box with no length of its own: a filter or a range bound.
QLineEdit *lineEdit(const QString &name, QWidget *parent);
// An editable box takes typed codes for the record without adding them to its list.
QComboBox *comboBox(const QString &name, const QStringList &items, bool editable, QWidget *parent);
// A button that Enter never presses by accident: Enter moves on between the editors.
QPushButton *button(const QString &name, const QString &text, QWidget *parent);
// The screen's caption in bold over its pages.
QLabel *titleStrip(const QString &text, QWidget *parent);

} // namespace FormFields
