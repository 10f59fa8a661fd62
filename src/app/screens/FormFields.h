#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;

// Small helpers for the record screens' editors: named widgets sized to their columns.
namespace FormFields {

QLineEdit *lineEdit(const QString &name, int maxLength, QWidget *parent);
// An editable box takes typed codes for the record without adding them to its list.
QComboBox *comboBox(const QString &name, const QStringList &items, bool editable, QWidget *parent);

} // namespace FormFields
