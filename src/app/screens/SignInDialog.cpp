/*
 * Signs the operator in through a modal dialog, and lets an administrator open further screens
 * from the status bar before that. showEvent fills the form from LoginService; ok() sends it back
 * and then stays open, rejects, or goes on to the choice of institution. The result travels in the
 * session's loginAccepted, not in the dialog's return code, and reject() clears it. Enter is
 * steered by eventFilter in the two text fields and by keyPressEvent elsewhere.
 */
#include "SignInDialog.h"

#include "AccessibleNames.h"
#include "AppSettings.h"
#include "DataModule.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "HostAddressDialog.h"
#include "InstitutionChoiceDialog.h"
#include "LoginService.h"
#include "TerminalFactories.h"
#include "TerminalSettingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const auto kCaption = u"Velindo Tuvalet Personel Takip Programı"_s;

QLabel *panel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}
} // namespace

SignInDialog::SignInDialog(DataModule &dm, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_dialogs(dialogs)
{
    setWindowTitle(kCaption);

    auto *title = new QLabel(kCaption, this);
    title->setObjectName(u"titleLabel"_s);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(u"userNameEdit"_s);
    m_userName->setMaxLength(60);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"passwordEdit"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_userName->installEventFilter(this);
    m_password->installEventFilter(this);
    m_workingMode = new QComboBox(this);
    m_workingMode->setObjectName(u"workingModeCombo"_s);
    // The order matters: showEvent picks the blank third entry by its index, 2, when the stored
    // mode is not in the list.
    m_workingMode->addItems({u"Online"_s, u"Ofline"_s, QString()});
    auto *host = new QToolButton(this);
    host->setObjectName(u"hostButton"_s);
    host->setText(u"…"_s);
    host->setToolTip(u"Ana Makina Bağlantısı"_s);
    AccessibleNames::name(host, host->toolTip()); // its glyph says nothing when read out
    connect(host, &QToolButton::clicked, this,
            [this] { HostAddressDialog::edit(m_dm, m_dialogs, this); });

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(m_workingMode, 1);
    modeRow->addWidget(host);
    auto *form = new QFormLayout;
    form->addRow(u"Kullanıcı"_s, m_userName);
    form->addRow(u"Parola"_s, m_password);
    AccessibleNames::addRow(form, u"Bağlantı"_s, {m_workingMode}, modeRow);

    auto *ok = new QPushButton(u"Tamam"_s, this);
    ok->setObjectName(u"okButton"_s);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    // Enter is handled by keyPressEvent, never by a default button.
    for (QPushButton *button : {ok, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(ok, &QPushButton::clicked, this, &SignInDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &SignInDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *status = new QStatusBar(this);
    status->setObjectName(u"statusBar"_s);
    status->setSizeGripEnabled(false);
    status->addWidget(panel(u"Velindo Yazılım"_s, u"makerPanel"_s, status));
    status->addWidget(panel(u"www.velindo.com.tr"_s, u"webPanel"_s, status));
    m_terminalPanel = panel(u"Cihaz Bağlantı Ayarı Yapınız"_s, u"terminalSettingsPanel"_s, status);
    m_terminalPanel->setStyleSheet(u"background-color: yellow;"_s);
    status->addWidget(m_terminalPanel, 1);
    m_sqlPanel = panel(u"Sql"_s, u"sqlPanel"_s, status);
    m_sqlPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(m_sqlPanel);
    // A QLabel has no signal for a double click, so the dialog watches the panels' events itself
    // in eventFilter.
    m_terminalPanel->installEventFilter(this);
    m_sqlPanel->installEventFilter(this);
    m_sqlPanel->setEnabled(false); // until a SQL screen is given

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(status);
    // The height follows the layout and the width is at least 460: a hint of 380 × 220 becomes 460
    // × 220.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));

    // The opener used unless setTerminalSettingsOpener replaces it. It is stored in the dialog it
    // captures, so `this` stays valid for as long as the opener can be called from here.
    m_terminalSettings = [this](QWidget *parent, const QString &) {
        TerminalSettingsDialog::edit(m_dm.database(), m_dm.settings(), m_dialogs,
                                     TerminalFactories::network(m_dm.settings()), parent);
    };
}

void SignInDialog::setSqlScreenOpener(Opener opener)
{
    m_sqlScreen = std::move(opener);
    // Tests the member, not the parameter, which has been moved from and may hold anything.
    m_sqlPanel->setEnabled(bool(m_sqlScreen));
}

QString SignInDialog::prefilledPasswordText()
{
    return u"********"_s;
}

QString SignInDialog::refusedAdministratorText()
{
    return u"Kullanıcı adı ya da parola hatalı, ya da kullanıcı yönetici değil. Bu ekranı yalnız "
           u"yönetici yetkili bir program kullanıcısı açabilir."_s;
}

bool SignInDialog::signIn(DataModule &dm, Dialogs &dialogs, QWidget *parent,
                          const Opener &terminalSettings, const Opener &sqlScreen)
{
    SignInDialog screen(dm, dialogs, parent);
    // The setter stores whatever it is given, so passing on an empty opener would wipe the default
    // set by the constructor. The SQL panel has no default to lose.
    if (terminalSettings)
        screen.setTerminalSettingsOpener(terminalSettings);
    screen.setSqlScreenOpener(sqlScreen);
    screen.exec();
    // exec()'s own result is not needed: Cancel, Escape and closing the window all end in
    // reject(), which makes this false.
    return dm.session().loginAccepted;
}

void SignInDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoginService login(m_dm, m_dialogs);
    // When loading fails, the fields and m_prefilled keep the values they had.
    if (!login.load())
        return;
    const int mode = m_workingMode->findText(login.workingMode());
    // findText gives -1 for a text that is not in the list. A stored "Ofline" selects entry 1,
    // while "Offline" is not found and selects the blank entry 2.
    m_workingMode->setCurrentIndex(mode >= 0 ? mode : 2);
    m_prefilled = login.personnelEmpty();
    if (m_prefilled) {
        m_userName->setText(m_dm.settings().fallbackLogin());
        m_password->setText(prefilledPasswordText());
    }
    m_userName->setFocus();
    m_userName->selectAll(); // a name typed over the filled-in one replaces it
}

void SignInDialog::ok()
{
    LoginRequest request;
    request.workingMode = m_workingMode->currentText();
    request.userName = m_userName->text();
    request.password = m_password->text();
    request.fallbackPrefilled = m_prefilled && !m_password->isModified()
                                && request.password == prefilledPasswordText();
    LoginService login(m_dm, m_dialogs);
    switch (login.signIn(request)) {
    case LoginService::Outcome::StayOpen:
        return;
    case LoginService::Outcome::Refused:
        reject();
        return;
    case LoginService::Outcome::Accepted:
        // An accepted sign-in is not the end: the dialog accepts only once an institution is
        // chosen. Otherwise reject() takes loginAccepted back, so signIn() returns false although
        // the password was right.
        if (InstitutionChoiceDialog::choose(m_dm, m_dialogs, this)) {
            accept();
            return;
        }
        reject(); // no institution to work for: the operator chose to end the program
        return;
    }
}

// QDialog calls this itself for Escape and for closing the window, so clearing the flag here
// covers those ways out as well as the Cancel button and a refusal.
void SignInDialog::reject()
{
    m_dm.session().loginAccepted = false;
    QDialog::reject();
}

namespace {
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast holds only because the type was checked first. Key_Return is the main key and
    // Key_Enter the one on the keypad.
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

// Other keys still reach QDialog, which turns Escape into reject().
void SignInDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter never presses a default button here: it moves on, as everywhere in the program.
    if (isEnter(event))
        EnterAsTab(this, event);
    else
        QDialog::keyPressEvent(event);
}

bool SignInDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_userName && isEnter(event)) {
        // As Tab does, so the password typed next replaces the stand-in instead of joining it.
        m_password->setFocus(Qt::TabFocusReason);
        // Returning true ends the key press here. Passed on, it could climb from the line edit to
        // keyPressEvent and be handled a second time.
        return true;
    }
    if (watched == m_password && isEnter(event)) {
        ok();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_terminalPanel) {
            openGuarded(m_terminalSettings);
            return true;
        }
        if (watched == m_sqlPanel) {
            openGuarded(m_sqlScreen);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SignInDialog::openGuarded(const Opener &opener)
{
    // Checked before anything is asked, so nobody types a password for a panel that has no screen.
    // Calling an empty std::function would throw.
    if (!opener)
        return;
    // Nobody has signed in yet: these screens change terminals or run any SQL, so they are for
    // an administrator, who names himself here and is named in the audit trail. The module
    // password is no such guard: operators need it for their own work.
    const auto title = u"Yönetici Onayı"_s;
    const std::optional<QString> name = m_dialogs.inputText(title, u"Yönetici kullanıcı adı:"_s,
                                                            false);
    // A missing value ends the request without a message, whereas an empty text is still a value
    // and goes on to the check.
    if (!name)
        return;
    const std::optional<QString> password = m_dialogs.inputText(title, u"Parola:"_s, true);
    if (!password)
        return;
    LoginService login(m_dm, m_dialogs);
    const std::optional<QString> administrator = login.checkAdministrator(*name, *password);
    if (!administrator) {
        m_dialogs.message(Dialogs::Icon::Warning, title, refusedAdministratorText());
        return;
    }
    // The name passed on is the one the check returned, not the one typed.
    opener(this, *administrator);
}
