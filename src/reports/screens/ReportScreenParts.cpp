#include "ReportScreenParts.h"

#include "AccessibleNames.h"
#include "Dialogs.h"
#include "DisplayFormats.h"
#include "FormFields.h"

#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace ReportScreenParts {

QDateEdit *dateInput(const QString &name, QDate date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(DisplayFormats::dateFormat());
    edit->setCalendarPopup(true);
    return edit;
}

QHBoxLayout *pair(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(second);
    return row;
}

void addRangeRow(QFormLayout *form, const QString &caption, QWidget *first, QWidget *second)
{
    AccessibleNames::addRangeRow(form, caption, first, second, pair(first, second));
}

QHBoxLayout *reportButtons(QDialog *dialog, std::function<bool()> makeReport)
{
    QPushButton *make = FormFields::button(u"reportButton"_s, u"Rapor Al"_s, dialog);
    QPushButton *cancel = FormFields::button(u"cancelButton"_s, u"Vazgeç"_s, dialog);
    QObject::connect(make, &QPushButton::clicked, dialog, [dialog, makeReport] {
        if (makeReport())
            dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(make);
    bottom->addWidget(cancel);
    return bottom;
}

} // namespace ReportScreenParts
