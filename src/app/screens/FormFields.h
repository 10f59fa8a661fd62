#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QWidget;

// Small helpers for the record screens' editors: named widgets sized to their columns, and the
// conversion between editor text and column values (an empty box is a null column).
namespace FormFields {

QLineEdit *lineEdit(const QString &name, int maxLength, QWidget *parent);
QComboBox *comboBox(const QString &name, const QStringList &items, bool editable,
                    QWidget *parent);
// Selects `text`; an editable box takes a text it does not list, a fixed one shows nothing.
void setComboText(QComboBox *box, const QString &text);

QVariant textOrNull(const QString &text);
QVariant numberOrNull(const QString &text);

} // namespace FormFields
