#include "SmsAccountDialog.h"

#include "DataModule.h"
#include "EnterAsTab.h"
#include "FormFields.h"
#include "RecordCommandBar.h"
#include "RecordForm.h"
#include "WindowSize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using FormFields::lineEdit;

SmsAccountDialog::SmsAccountDialog(QSqlDatabase db, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_logic(std::move(db), dialogs)
{
    setWindowTitle(SmsAccounts::caption());
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, SmsAccounts::caption());

    QLineEdit *user = lineEdit(u"userEdit"_s, SmsAccounts::kTextLength, page);
    QLineEdit *password = lineEdit(u"passwordEdit"_s, SmsAccounts::kTextLength, page);
    password->setEchoMode(QLineEdit::Password);
    QLineEdit *dealer = lineEdit(u"dealerCodeEdit"_s, SmsAccounts::kTextLength, page);
    auto *kind = new QComboBox(page);
    kind->setObjectName(u"smsKindCombo"_s);
    kind->setEditable(true);
    kind->addItems({u"Cmfcell"_s, u"Mobil Dev"_s});
    kind->lineEdit()->setMaxLength(SmsAccounts::kKindLength);
    kind->lineEdit()->setAccessibleName(u"Sms Tipi"_s); // its own text box, read on its own
    auto *number = new QLineEdit(page);
    number->setObjectName(u"numberEdit"_s);
    number->setAccessibleName(u"Sıra no"_s);
    number->setReadOnly(true);
    number->setFocusPolicy(Qt::ClickFocus); // Enter and Tab pass over what cannot be edited
    number->setMaximumWidth(80);

    auto *userRow = new QHBoxLayout;
    userRow->addWidget(user, 1);
    userRow->addWidget(number);
    auto *userLabel = new QLabel(u"Kullanıcı Adı"_s, page);
    userLabel->setBuddy(user);
    auto *form = new QFormLayout(page);
    form->addRow(userLabel, userRow);
    form->addRow(u"Password"_s, password);
    form->addRow(u"Bayi Kodu"_s, dealer);
    form->addRow(u"Sms Tipi"_s, kind);

    m_bar = new RecordCommandBar(this, RecordCommandBar::shortCaptions());
    m_form = new RecordForm(m_logic.records(), m_bar, dialogs, this);
    m_form->addDisplay(number, u"SIRA"_s);
    m_form->addText(user, u"KULLANICI"_s);
    m_form->addText(password, u"SIFRE"_s);
    m_form->addText(dealer, u"CLIENT"_s);
    m_form->addChoice(kind, u"ORGIN"_s);
    connect(&m_logic.records(), &RecordScreen::newRowStarted, user, qOverload<>(&QWidget::setFocus));
    connect(m_bar, &RecordCommandBar::exitRequested, this, &SmsAccountDialog::reject);

    auto *layout = new QVBoxLayout(this);
    // The strip's text ends in a blank, as the screen has always shown it.
    layout->addWidget(FormFields::titleStrip(SmsAccounts::caption() + u' ', this));
    layout->addWidget(m_bar);
    layout->addWidget(tabs, 1);
    EnterAsTabFilter::install(this);
    resizeWithinScreen(this, {620, 260});

    m_logic.open();
}

SmsAccountDialog::~SmsAccountDialog() = default;

void SmsAccountDialog::edit(DataModule &dm, Dialogs &dialogs, QWidget *parent)
{
    SmsAccountDialog screen(dm.database(), dialogs, parent);
    screen.exec();
}
