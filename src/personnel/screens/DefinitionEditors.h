#pragma once

#include <QString>

class QFormLayout;
class QLineEdit;
class QTableView;
class QWidget;

// The pieces the definition screens share: the "Adı" row with the row number beside it, and
// the read-only list below the editors.
namespace DefinitionEditors {

// Adds "Adı" with `nameEdit` as the label's buddy and, beside it, a read-only box for the row
// number; returns that box.
QLineEdit *addNameRow(QFormLayout *form, QLineEdit *nameEdit, QWidget *parent);

QTableView *listView(const QString &name, const QString &accessibleName, QWidget *parent);

} // namespace DefinitionEditors
