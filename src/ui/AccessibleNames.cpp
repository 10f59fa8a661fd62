#include "AccessibleNames.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace AccessibleNames {

void name(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
    if (auto *box = qobject_cast<QComboBox *>(control); box && box->lineEdit())
        box->lineEdit()->setAccessibleName(name);
}

void label(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    QString text = label->text();
    text.replace(u"&&"_s, u"\x1"_s);
    text.remove(u'&');
    name(control, text.replace(u"\x1"_s, u"&"_s));
}

void addRow(QFormLayout *form, const QString &caption, const QList<QWidget *> &fields, QLayout *row)
{
    auto *shown = new QLabel(caption, form->parentWidget());
    for (QWidget *field : fields)
        name(field, caption);
    if (!fields.isEmpty())
        shown->setBuddy(fields.first());
    form->addRow(shown, row);
}

QString rangeEndName(const QString &caption)
{
    return caption + u" (bitiş)"_s;
}

void addRangeRow(QFormLayout *form, const QString &caption, QWidget *from, QWidget *to, QLayout *row)
{
    addRow(form, caption, {from}, row);
    name(to, rangeEndName(caption));
}

} // namespace AccessibleNames
