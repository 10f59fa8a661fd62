/*
 * Creates the name row and the list view that the definition dialogs have in common. The widgets
 * come back unbound: the caller ties them to its records.
 */
#include "DefinitionEditors.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace DefinitionEditors {

QLineEdit *addNameRow(QFormLayout *form, QLineEdit *nameEdit, QWidget *parent)
{
    auto *number = new QLineEdit(parent);
    number->setObjectName(u"numberEdit"_s);
    // The box has no visible label of its own, so a screen reader needs this name.
    number->setAccessibleName(u"Sıra no"_s);
    number->setFocusPolicy(Qt::ClickFocus); // Enter and Tab pass over what cannot be edited
    number->setMaximumWidth(80);
    auto *label = new QLabel(u"Adı"_s, parent);
    // The form sets no buddy for a row that is a layout, so the label is tied to the name box by
    // hand.
    label->setBuddy(nameEdit);
    auto *row = new QHBoxLayout;
    row->addWidget(nameEdit, 1);
    row->addWidget(number);
    form->addRow(label, row);
    return number;
}

QTableView *listView(const QString &name, const QString &accessibleName, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setAccessibleName(accessibleName);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The last column takes the width left over by the others, which fit their contents.
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace DefinitionEditors
