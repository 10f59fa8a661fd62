/*
 * Creates line edits and combo boxes with an object name to find them by, owned by the given
 * parent.
 */
#include "FormFields.h"

#include <QComboBox>
#include <QLineEdit>

namespace FormFields {

QLineEdit *lineEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(name);
    // The limit also cuts longer text set by the program.
    line->setMaxLength(maxLength);
    return line;
}

QComboBox *comboBox(const QString &name, const QStringList &items, bool editable, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setEditable(editable);
    // By default an editable box would append a typed code to its list on Enter.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace FormFields
