/*
 * Builds the screen on which accounts are listed and edited, and wires it to AccountDefinitions,
 * which holds the records. The constructor makes the editors, the list and the command bar, then a
 * RecordForm that ties them to the record columns in bindFields. After that the widgets need no
 * code here: the form carries values between row and editors, and the bar's extra button calls the
 * logic directly. The records are opened once everything is bound.
 */
#include "AccountDefinitionDialog.h"

#include "DataModule.h"
#include "DefinitionEditors.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "RecordCommandBar.h"
#include "RecordForm.h"
#include "TypedValues.h"
#include "WindowSize.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace DefinitionEditors;
using FormFields::lineEdit;

namespace {
// Shared by the form labels, the field bindings and the list headers, so that a field has one name
// wherever the operator meets it.
const auto kStart = u"Başlama"_s;
const auto kEnd = u"Bitiş"_s;
const auto kPrice1 = u"Birinci Geçiş Fiyatı"_s;
const auto kPrice2 = u"İkinci Geçiş Fiyatı"_s;
const auto kPrice3 = u"Üçüncü Geçiş Fiyatı"_s;
} // namespace

AccountDefinitionDialog::AccountDefinitionDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_logic(std::move(db), dialogs)
{
    setWindowTitle(AccountDefinitions::caption());

    m_name = lineEdit(u"nameEdit"_s, AccountDefinitions::kNameLength, this);
    m_start = lineEdit(u"startEdit"_s, 8, this);
    m_end = lineEdit(u"endEdit"_s, 8, this);
    m_price1 = lineEdit(u"firstPriceEdit"_s, 20, this);
    m_price2 = lineEdit(u"secondPriceEdit"_s, 20, this);
    m_price3 = lineEdit(u"thirdPriceEdit"_s, 20, this);
    auto *form = new QFormLayout;
    QLineEdit *number = addNameRow(form, m_name, this);
    form->addRow(kStart, m_start);
    form->addRow(kEnd, m_end);
    form->addRow(kPrice1, m_price1);
    form->addRow(kPrice2, m_price2);
    form->addRow(kPrice3, m_price3);
    m_list = listView(u"accountList"_s, AccountDefinitions::caption(), this);

    m_bar = new RecordCommandBar(this, RecordCommandBar::shortCaptions());
    QPushButton *carry = m_bar->addCommand(u"updateButton"_s, u"Güncelle"_s);
    m_form = new RecordForm(m_logic.records(), m_bar, dialogs, this);
    m_form->enableWithRow(carry);
    bindFields(number);
    connect(carry, &QPushButton::clicked, this, [this] { m_logic.carryWindowToAllowances(); });
    // A new row starts with the cursor in the name. qOverload picks the setFocus without
    // arguments, as QWidget has a second one that takes a reason.
    connect(&m_logic.records(), &RecordScreen::newRowStarted, m_name,
            qOverload<>(&QWidget::setFocus));
    connect(m_bar, &RecordCommandBar::exitRequested, this, &AccountDefinitionDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addLayout(form);
    layout->addWidget(m_list, 1);
    EnterAsTabFilter::install(this);
    resizeWithinScreen(this, {760, 480});

    // Comes last: the form, the list and the signal connections must be in place before the
    // records begin to change.
    m_logic.open();
}

// m_logic is a member and is destroyed before the base class deletes the child widgets, so no
// child may use the records in its destructor.
AccountDefinitionDialog::~AccountDefinitionDialog() = default;

void AccountDefinitionDialog::bindFields(QLineEdit *number)
{
    m_form->addDisplay(number, u"SIRA"_s);
    m_form->addText(m_name, u"OGUNADI"_s);
    m_form->addTime(m_start, u"BASLAMA"_s, kStart);
    m_form->addTime(m_end, u"BITIS"_s, kEnd);
    m_form->addAmount(m_price1, u"TUTAR"_s, kPrice1);
    m_form->addAmount(m_price2, u"TUTAR1"_s, kPrice2);
    m_form->addAmount(m_price3, u"TUTAR2"_s, kPrice3);
    // The list shows times and prices through these; the number and the name are given no
    // formatter.
    const auto time = [](const QVariant &value) { return TypedValues::timeText(value); };
    const auto amount = [](const QVariant &value) { return TypedValues::amountText(value); };
    // The columns must pair with the same captions as in the bindings above (TUTAR first, TUTAR1
    // second, TUTAR2 third price), or the list would show a price under another heading than its
    // editor.
    m_form->setGrid(m_list, {{u"Sıra no"_s, u"SIRA"_s},
                             {u"Hesap Tipi Tanım"_s, u"OGUNADI"_s},
                             {kStart, u"BASLAMA"_s, time},
                             {kEnd, u"BITIS"_s, time},
                             {kPrice1, u"TUTAR"_s, amount, Qt::AlignRight},
                             {kPrice2, u"TUTAR1"_s, amount, Qt::AlignRight},
                             {kPrice3, u"TUTAR2"_s, amount, Qt::AlignRight}});
}

void AccountDefinitionDialog::edit(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    AccountDefinitionDialog screen(dm.database(), dialogs, parent);
    screen.exec();
}
