#include "ReportScreenParts.h"

#include "AccessibleNames.h"
#include "Dialogs.h"
#include "PickList.h"

#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace ReportScreenParts {

QLabel *titleStrip(const QString &caption, QWidget *parent)
{
    auto *title = new QLabel(caption, parent);
    title->setObjectName(u"titleStrip"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}

QLineEdit *textInput(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QDateEdit *dateInput(const QString &name, QDate date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(u"dd.MM.yyyy"_s);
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
    auto *make = new QPushButton(u"Rapor Al"_s, dialog);
    make->setObjectName(u"reportButton"_s);
    make->setAutoDefault(false);
    auto *cancel = new QPushButton(u"Vazgeç"_s, dialog);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setAutoDefault(false);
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
