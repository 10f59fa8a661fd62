/*
 * Creates labels and buttons already named and styled; the parent given owns them.
 */
#include "MessagingWidgets.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace MessagingWidgets {

QLabel *titleStrip(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(u"titleStrip"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter in a line edit
    // could click it.
    b->setAutoDefault(false);
    return b;
}

} // namespace MessagingWidgets
