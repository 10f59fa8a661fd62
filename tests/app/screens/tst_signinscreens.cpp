/*
 * Drives the program's sign-in, host address, institution and terminal settings screens with
 * simulated keys and clicks, then checks the result in the widgets, in the session and in the
 * database. Every test builds its own SignedInSession, so no test relies on rows or settings left
 * by another. Questions and messages go through ScriptedDialogs: answers are queued before the
 * action that asks for them, and the texts shown are read afterwards. A modal screen blocks the
 * test while it is open, so its actions are handed to whenShown() beforehand and run inside that
 * screen's event loop. Widgets are found by object name, which ties the tests to the names set in
 * the screens.
 */
#include "DataModule.h"
#include "HostAddressDialog.h"
#include "InstitutionChoiceDialog.h"
#include "InstitutionDialog.h"
#include "InstitutionService.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "PasswordHash.h"
#include "RecordCommandBar.h"
#include "SampleUsers.h"
#include "ScriptedDialogs.h"
#include "SignInDialog.h"
#include "SqlDialog.h"
#include "TerminalFactories.h"
#include "TerminalSettingsDialog.h"
#include "TestDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Runs `act` on the modal screen of type T as soon as it is shown. A check that fails inside
// closes the screen, so the test ends instead of waiting on it.
template<typename T>
void whenShown(std::function<void(T *)> act)
{
    // Must be called before the code that opens the screen, because that call does not return
    // until the screen closes. The timer copies `act`, but whatever `act` captured by reference
    // has to outlive the whole modal run.
    QTimer::singleShot(10, [act] {
        // Acts only once the screen is the active window, since focus moves only inside one.
        if (auto *screen = qobject_cast<T *>(QApplication::activeModalWidget());
            screen && screen->isVisible() && screen->isActiveWindow()) {
            // QCOMPARE and QVERIFY inside `act` return only from `act`, not from the test
            // function. The failure is therefore looked up afterwards, and the screen is closed if
            // it is still open.
            act(screen);
            if (QTest::currentTestFailed() && screen->isVisible())
                screen->done(QDialog::Rejected);
            return;
        }
        // Not ready yet, or a modal screen of another type is on top: looks again in 10 ms. There
        // is no limit on the attempts, so a screen that never appears keeps the polling alive as
        // long as events are processed.
        whenShown<T>(act);
    });
}

// Sends Enter straight to the given widget, whether or not it has the focus. Tests that care about
// focus check hasFocus() separately.
void pressEnter(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

// The fixture of every test here. Despite the name nobody is signed in after open(): loginAccepted
// stays false until SignInDialog::signIn() succeeds.
struct SignedInSession
{
    TestDatabase t;
    ScriptedDialogs dialogs;
    // Declared last so that it is destroyed first, while the test database and the scripted
    // dialogs still exist. It is null until open() has run.
    std::unique_ptr<DataModule> dm;

    // Creates the data module even when the test database is unusable, but opens it only on a
    // valid one. Callers wrap this in QVERIFY, so a failed setup ends the test before anything
    // else touches `dm`.
    bool open()
    {
        dm = std::make_unique<DataModule>(t.settings());
        return t.isValid() && dm->open(nullptr);
    }
};
} // namespace

// QtTest runs the private slots in the order they are declared, and a slot named with the suffix
// _data supplies the rows for the slot of the same name. A new test has to be declared here, or it
// is never run.
class TestSignInScreens : public QObject
{
    Q_OBJECT
private slots:
    void signInWithPrefilledFallbackAndChoose();
    void refusedSignInKeepsWorkingMode();
    void enterMovesFromUserToPassword();
    void passwordTypedAfterEnterReplacesTheStandIn();
    void hostAddressScreen();
    void panelsAskForAnAdministrator_data();
    void panelsAskForAnAdministrator();
    void sqlPanelNamesTheAdministratorInTheTrail();
    void selectionCannotBeLeftWithoutChoice();
    void selectionWithoutInstitutionsLetsUserEnd();
    void selectionWithoutInstitutionsOffersOne();
    void selectionOffersNoInstitutionScreenToAnOperator();
    void terminalSettingsScreen();
    void terminalSettingsActOnHighlightedRow_data();
    void terminalSettingsActOnHighlightedRow();
    void terminalSettingsTypedFamilyNotListed();
    void institutionScreen();
    void backupFolderNeverCutShort();
};

// Follows a whole successful sign-in: the user screen, then the institution choice. No PERSONEL
// row is added here, and the boxes come up filled with the fallback sign-in;
// refusedSignInKeepsWorkingMode() adds a user and expects an empty name box.
void TestSignInScreens::signInWithPrefilledFallbackAndChoose()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(s.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Merkez')"_s));
    QVERIFY(s.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (2.0, 'Şube')"_s));

    // Set inside the callback and checked after signIn() returns, so a wrong prefill is reported
    // without stopping the rest of the sign-in.
    bool prefilled = false;
    whenShown<SignInDialog>([&](SignInDialog *logo) {
        auto *user = logo->findChild<QLineEdit *>(u"userNameEdit"_s);
        auto *password = logo->findChild<QLineEdit *>(u"passwordEdit"_s);
        prefilled = user->text() == u"KIRAZLI"_s && !password->text().isEmpty()
                    && password->echoMode() == QLineEdit::Password;
        // Armed before Enter is pressed below. The timer simply keeps polling until the choice
        // screen has become the active modal window.
        whenShown<InstitutionChoiceDialog>([](InstitutionChoiceDialog *choice) {
            auto *grid = choice->findChild<QTableWidget *>(u"institutionGrid"_s);
            QCOMPARE(grid->rowCount(), 2);
            // The code was inserted as 2.0 and must be shown as "2". The same short form is
            // expected in the session's activeInstitutionCode after the choice.
            QCOMPARE(grid->item(1, 0)->text(), u"2"_s);
            QCOMPARE(grid->columnWidth(0), 62);
            QVERIFY(grid->isColumnHidden(2));
            grid->setCurrentCell(1, 1);
            pressEnter(grid); // Enter chooses like a double-click
        });
        password->setFocus();
        pressEnter(password);
    });
    QVERIFY(SignInDialog::signIn(*s.dm, s.dialogs, nullptr));
    QVERIFY(prefilled);
    QCOMPARE(s.dm->session().loginAccepted, true);
    QCOMPARE(s.dm->session().userDisplayName, u"Admin"_s);
    QCOMPARE(s.dm->session().activeInstitutionCode, u"2"_s);
    QVERIFY(s.dialogs.texts().isEmpty());
}

// A wrong password refuses the sign-in, yet the working mode picked on the screen is still saved:
// KOOPERATIF.TEL1 goes from "Online" to "Ofline". Nothing in the script closes the screen after
// the OK click, so signIn() has to return by itself after this single refused attempt.
void TestSignInScreens::refusedSignInKeepsWorkingMode()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(s.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, TEL1) VALUES (1, 'Online')"_s));
    QVERIFY(s.t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI, PAROLA) VALUES (1, 'ali', ?)"_s,
                     {PasswordHash::hash(u"gizli"_s)}));
    whenShown<SignInDialog>([](SignInDialog *logo) {
        QCOMPARE(logo->findChild<QLineEdit *>(u"userNameEdit"_s)->text(), QString());
        logo->findChild<QComboBox *>(u"workingModeCombo"_s)->setCurrentText(u"Ofline"_s);
        QTest::keyClicks(logo->findChild<QLineEdit *>(u"userNameEdit"_s), u"ali"_s);
        QTest::keyClicks(logo->findChild<QLineEdit *>(u"passwordEdit"_s), u"yanlis"_s);
        logo->findChild<QPushButton *>(u"okButton"_s)->click();
    });
    QVERIFY(!SignInDialog::signIn(*s.dm, s.dialogs, nullptr));
    QCOMPARE(s.dm->session().loginAccepted, false);
    QCOMPARE(s.t.scalar(u"SELECT TEL1 FROM KOOPERATIF"_s).toString(), u"Ofline"_s);
}

// Enter in the name box must only move the focus, not submit: the screen is still visible
// afterwards and the password box has the focus. The screen is shown without a modal loop here, so
// the test acts on it directly and needs no whenShown().
void TestSignInScreens::enterMovesFromUserToPassword()
{
    SignedInSession s;
    QVERIFY(s.open());
    SignInDialog logo(*s.dm, s.dialogs);
    logo.show();
    logo.activateWindow();
    // hasFocus() below can be true only in the active window, so waiting for mere exposure would
    // not be enough.
    QVERIFY(QTest::qWaitForWindowActive(&logo));
    QCOMPARE(logo.windowTitle(), u"Velindo Tuvalet Personel Takip Programı"_s);
    auto *user = logo.findChild<QLineEdit *>(u"userNameEdit"_s);
    user->setFocus();
    pressEnter(user);
    QVERIFY(logo.findChild<QLineEdit *>(u"passwordEdit"_s)->hasFocus());
    QVERIFY(logo.isVisible());
    // Without a SQL screen its panel is disabled.
    QVERIFY(!logo.findChild<QLabel *>(u"sqlPanel"_s)->isEnabled());
    logo.findChild<QPushButton *>(u"cancelButton"_s)->click();
    QVERIFY(!logo.isVisible());
    QCOMPARE(s.dm->session().loginAccepted, false);
}

void TestSignInScreens::passwordTypedAfterEnterReplacesTheStandIn()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(s.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Merkez')"_s));
    whenShown<SignInDialog>([](SignInDialog *logo) {
        auto *user = logo->findChild<QLineEdit *>(u"userNameEdit"_s);
        auto *password = logo->findChild<QLineEdit *>(u"passwordEdit"_s);
        // Enter is pressed without choosing a cell first, so this also needs the screen to open
        // with its only row already current. The final check expects that row's code, "1".
        whenShown<InstitutionChoiceDialog>([](InstitutionChoiceDialog *choice) {
            pressEnter(choice->findChild<QTableWidget *>(u"institutionGrid"_s));
        });
        // Focus moves only in the active window; on a slow machine it may not be active yet.
        QVERIFY(QTest::qWaitForWindowActive(logo));
        user->setFocus();
        pressEnter(user);
        QVERIFY(password->hasFocus());
        // As after Tab, the box's text is selected, so typing replaces the stand-in.
        QCOMPARE(password->selectedText(), password->text());
        QTest::keyClicks(password, u"KIRAZLI"_s);
        QCOMPARE(password->text(), u"KIRAZLI"_s);
        pressEnter(password);
    });
    QVERIFY(SignInDialog::signIn(*s.dm, s.dialogs, nullptr));
    QCOMPARE(s.dm->session().activeInstitutionCode, u"1"_s);
}

// Two institutions exist and only the one with code 2 has an address. The screen must show that
// address, save the new one without its surrounding spaces (" SRV01 " becomes "SRV01") and leave
// REGISTER of institution 5 null.
void TestSignInScreens::hostAddressScreen()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(s.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, REGISTER) VALUES (2, 'ESKI')"_s));
    QVERIFY(s.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU) VALUES (5)"_s));
    HostAddressDialog screen(*s.dm, s.dialogs);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(screen.windowTitle(), u"Ana Makina Bağlantısı"_s);
    auto *address = screen.findChild<QLineEdit *>(u"hostAddressEdit"_s);
    QCOMPARE(address->text(), u"ESKI"_s);
    address->setText(u" SRV01 "_s);
    screen.findChild<QPushButton *>(u"saveButton"_s)->click();
    QCOMPARE(s.t.scalar(u"SELECT REGISTER FROM KOOPERATIF WHERE BLGLKODU = 2"_s).toString(),
             u"SRV01"_s);
    QVERIFY(s.t.scalar(u"SELECT REGISTER FROM KOOPERATIF WHERE BLGLKODU = 5"_s).isNull());
    QVERIFY(s.dialogs.texts().isEmpty());
}

// The panels open their screens before anybody signed in: only for an administrator, whose
// name the screen is given for the audit trail. Each row: the panel, what is typed into the two
// boxes (none for a cancelled box) and the name let through (empty: refused).
void TestSignInScreens::panelsAskForAnAdministrator_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("always"); // FallbackLoginAlways
    QTest::addColumn<QString>("administrator");
    // These are the object names of the two panel labels; the test passes them to findChild(), so
    // they must match the names set in SignInDialog.
    const QString sql = u"sqlPanel"_s, terminal = u"terminalSettingsPanel"_s;
    QTest::newRow("sql, administrator")
        << sql << QStringList{u"yon"_s, u"gizli"_s} << QString() << u"yon"_s;
    QTest::newRow("sql, plain-stored administrator")
        << sql << QStringList{u"eski"_s, u"düz"_s} << QString() << u"eski"_s;
    QTest::newRow("sql, operator")
        << sql << QStringList{u"op"_s, u"gizli"_s} << QString() << QString();
    QTest::newRow("sql, wrong password")
        << sql << QStringList{u"yon"_s, u"yanlış"_s} << QString() << QString();
    // What opened it before: the module password, known to operators.
    QTest::newRow("sql, module password")
        << sql << QStringList{QString(), u"35723572"_s} << QString() << QString();
    // This row and the next type the same pair. The sample users include an administrator, so the
    // fallback is refused until FallbackLoginAlways is set to "1"; then it is let through, under a
    // name with a suffix that marks it as the fallback.
    QTest::newRow("sql, fallback beside an administrator")
        << sql << QStringList{u"KIRAZLI"_s, u"KIRAZLI"_s} << QString() << QString();
    QTest::newRow("sql, fallback by its setting")
        << sql << QStringList{u"KIRAZLI"_s, u"KIRAZLI"_s} << u"1"_s << u"KIRAZLI (yedek giriş)"_s;
    // Only the name is queued, so the password box gets no answer and counts as cancelled. The
    // opener must not run, and no refusal text may appear either.
    QTest::newRow("sql, cancelled") << sql << QStringList{u"yon"_s} << QString() << QString();
    QTest::newRow("terminal settings, administrator")
        << terminal << QStringList{u"yon"_s, u"gizli"_s} << QString() << u"yon"_s;
    QTest::newRow("terminal settings, operator")
        << terminal << QStringList{u"op"_s, u"gizli"_s} << QString() << QString();
    QTest::newRow("terminal settings, module password")
        << terminal << QStringList{QString(), u"35723572"_s} << QString() << QString();
}

void TestSignInScreens::panelsAskForAnAdministrator()
{
    QFETCH(QString, panel);
    QFETCH(QStringList, typed);
    QFETCH(QString, always);
    QFETCH(QString, administrator);
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(addSampleUsers(s.t));
    // Written after open() but before the sign-in screen is built, so the row with the setting
    // passes only if the value is looked up from then on.
    if (!always.isEmpty())
        s.t.settings().setValue(u"FallbackLoginAlways"_s, always);
    SignInDialog logo(*s.dm, s.dialogs);
    QStringList opened;
    // Both openers only record the name they are given, in one shared list. That shows whether a
    // panel let somebody through, and under which name, without opening the real screens.
    logo.setTerminalSettingsOpener([&](QWidget *, const QString &who) { opened << who; });
    logo.setSqlScreenOpener([&](QWidget *, const QString &who) { opened << who; });
    logo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&logo));
    // Queued before the double-click, because the name and password are asked for while the click
    // is being handled, and the results are checked straight after it.
    for (const QString &text : typed)
        s.dialogs.answerInput(text);
    QTest::mouseDClick(logo.findChild<QLabel *>(panel), Qt::LeftButton);
    QCOMPARE(opened, administrator.isEmpty() ? QStringList() : QStringList{administrator});
    const QList<ScriptedDialogs::Shown> &shown = s.dialogs.shown();
    // Both boxes are expected even in the cancelled row. Checking the size first also keeps the
    // two index reads below within the list.
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown[0].masked, false); // the name
    QCOMPARE(shown[1].masked, true);  // the password
    const bool refusedShown = s.dialogs.texts().contains(SignInDialog::refusedAdministratorText());
    // The refusal text belongs only to a complete but rejected entry. The operator rows have two
    // answers and no name let through, so it must appear; the cancelled row has one answer and the
    // administrator rows have a name, so it must not.
    QCOMPARE(refusedShown, administrator.isEmpty() && typed.size() == 2);
    QVERIFY(!s.dialogs.programEnded());
    QVERIFY(logo.isVisible()); // back at the sign-in either way
    QVERIFY(!s.dm->session().loginAccepted);
}

// The program's own sign-in, its "Sql" panel and the SQL screen behind it: the statement run
// there is recorded under the administrator who opened it.
void TestSignInScreens::sqlPanelNamesTheAdministratorInTheTrail()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(addSampleUsers(s.t));
    QVERIFY(s.t.exec(u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIAD) VALUES (1, 'Eski')"_s));
    // Uses the program's own wiring instead of recording openers, so the path from the panel to
    // the SQL screen is the real one.
    auto window = MainWindowWiring::create(*s.dm, s.dialogs);
    bool ran = false;
    whenShown<SignInDialog>([&](SignInDialog *logo) {
        // Armed before the double-click below, which does not return until the SQL screen has been
        // closed by its cancel button. Only then does the outer callback reject the sign-in.
        whenShown<SqlDialog>([&](SqlDialog *screen) {
            screen->findChild<QPlainTextEdit *>(u"sqlEdit"_s)
                ->setPlainText(u"UPDATE ISLEM SET ILGILIKISIAD = 'Yeni'"_s);
            // The spy has to exist before the button is clicked; a signal sent earlier would not
            // be counted.
            QSignalSpy finished(&screen->runner(), &SqlRunner::finished);
            screen->findChild<QPushButton *>(u"runButton"_s)->click();
            // Waits up to 60 seconds while events keep running. `ran` becomes true only if the
            // signal arrived and its first argument, taken as the success flag, is true.
            ran = finished.wait(60000) && finished.first().first().toBool();
            screen->findChild<QPushButton *>(u"cancelButton"_s)->click();
        });
        s.dialogs.answerInput(u"yon"_s);
        s.dialogs.answerInput(u"gizli"_s);
        QTest::mouseDClick(logo->findChild<QLabel *>(u"sqlPanel"_s), Qt::LeftButton);
        logo->reject();
    });
    // The sign-in was rejected, so start() reports false. The statement must have run and been
    // recorded all the same, since the panel works before any sign-in.
    QVERIFY(!window->start());
    QVERIFY2(ran, qPrintable(s.dialogs.texts().join(u'\n')));
    QCOMPARE(s.t.scalar(u"SELECT ILGILIKISIAD FROM ISLEM"_s).toString(), u"Yeni"_s);
    QCOMPARE(s.t.scalar(u"SELECT KULLANICI FROM DEGISIKLIKKAYDI"_s).toString(), u"yon"_s);
}

// With at least one institution defined, closing the window is refused with a message and only a
// choice ends the screen. selectionWithoutInstitutionsLetsUserEnd() covers the empty list, where
// leaving is possible after a question.
void TestSignInScreens::selectionCannotBeLeftWithoutChoice()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(s.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (3.0, 'Fabrika')"_s));
    InstitutionChoiceDialog choice(*s.dm, s.dialogs);
    choice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&choice));
    QCOMPARE(choice.windowTitle(), u"Kurum Seçimi "_s);
    QVERIFY(!choice.close());
    QVERIFY(choice.isVisible());
    QCOMPARE(s.dialogs.texts(), QStringList{u"Lütfen Yemekhane Seçimi Yapınız"_s});
    auto *grid = choice.findChild<QTableWidget *>(u"institutionGrid"_s);
    // visualItemRect() gives viewport coordinates, so the mouse events go to the viewport and not
    // to the grid itself.
    const QPoint cell = grid->visualItemRect(grid->item(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(s.dm->session().activeInstitutionCode, u"3"_s);
    QCOMPARE(choice.result(), int(QDialog::Accepted));
}

// With no institution to choose, leaving asks a question first. The answers are used in the order
// queued: No keeps the screen open, Yes ends it, so the question is shown twice and choose()
// returns false with no institution set.
void TestSignInScreens::selectionWithoutInstitutionsLetsUserEnd()
{
    SignedInSession s;
    QVERIFY(s.open());
    s.dialogs.answerYesNo(false);
    s.dialogs.answerYesNo(true);
    whenShown<InstitutionChoiceDialog>([](InstitutionChoiceDialog *choice) {
        choice->reject(); // answered No: stays
        QVERIFY(choice->isVisible());
        choice->reject(); // answered Yes: ends
    });
    QVERIFY(!InstitutionChoiceDialog::choose(*s.dm, s.dialogs, nullptr));
    QCOMPARE(s.dialogs.texts().size(), 2);
    QVERIFY(s.dm->session().activeInstitutionCode.isEmpty());
}

void TestSignInScreens::selectionWithoutInstitutionsOffersOne()
{
    SignedInSession s;
    QVERIFY(s.open());
    InstitutionChoiceDialog choice(*s.dm, s.dialogs);
    choice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&choice));
    auto *define = choice.findChild<QPushButton *>(u"defineInstitutionButton"_s);
    QVERIFY(define->isVisible());
    // The empty list says what to do, and Enter does it.
    auto *hint = choice.findChild<QLabel *>(u"emptyInstitutionsHint"_s);
    QVERIFY(hint && hint->isVisible());
    QVERIFY(hint->text().contains(u"\"Kurum Tanımla\""_s));
    QVERIFY(define->isDefault());
    // Compares focusWidget() instead of asking hasFocus(), because this test waits only for the
    // window to be exposed, not for it to be active.
    QCOMPARE(choice.focusWidget(), static_cast<QWidget *>(define));
    // Armed before the click on `define`, which returns once the institution screen is closed. The
    // title is typed and the screen left without pressing save, so the new row in the grid shows
    // that leaving saves a pending edit.
    whenShown<InstitutionDialog>([](InstitutionDialog *screen) {
        screen->findChild<RecordCommandBar *>()->newButton()->click();
        screen->findChild<QLineEdit *>(u"titleEdit"_s)->setText(u"İlk Kurum"_s);
        screen->findChild<RecordCommandBar *>()->exitButton()->click();
    });
    define->click();
    auto *grid = choice.findChild<QTableWidget *>(u"institutionGrid"_s);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 1)->text(), u"İlk Kurum"_s); // the edit was kept on leaving
    QVERIFY(!define->isVisible());
    QVERIFY(!hint->isVisible());
}

void TestSignInScreens::selectionOffersNoInstitutionScreenToAnOperator()
{
    SignedInSession s;
    QVERIFY(s.open());
    // The role is set before the screen is built. An operator gets the empty list without the
    // button, and the hint has its own wording for operators.
    s.dm->session().userRole = UserRole::Operator;
    InstitutionChoiceDialog choice(*s.dm, s.dialogs);
    choice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&choice));
    QVERIFY(!choice.findChild<QPushButton *>(u"defineInstitutionButton"_s)->isVisible());
    QCOMPARE(choice.findChild<QLabel *>(u"emptyInstitutionsHint"_s)->text(),
             InstitutionChoiceDialog::emptyHintForOperators());
}

namespace {
// Reads the displayed text through the model, so it works for whatever kind of view the screen
// uses. A cell outside the model gives an empty string, which makes a comparison fail instead of
// crashing.
QString gridText(QAbstractItemView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}
} // namespace

// Starts from an empty table and goes through one terminal's life: create, save, move away, test,
// delete. Each step relies on the current record left by the one before, so the order matters.
void TestSignInScreens::terminalSettingsScreen()
{
    SignedInSession s;
    QVERIFY(s.open());
    TerminalSettingsDialog screen(s.dm->database(), s.t.settings(), s.dialogs,
                                  TerminalFactories::network(s.t.settings()));
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(screen.windowTitle(), u"Cihaz Bağlantı Ayarları"_s);
    auto *bar = screen.findChild<RecordCommandBar *>();
    auto *grid = screen.findChild<QAbstractItemView *>(u"terminalGrid"_s);
    QCOMPARE(grid->model()->rowCount(), 0);

    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    bar->newButton()->click();
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(gridText(grid, 0, 0), u"1"_s);
    QVERIFY(screen.findChild<QLineEdit *>(u"deviceNameEdit"_s)->hasFocus());
    screen.findChild<QLineEdit *>(u"deviceNameEdit"_s)->setText(u"Kapı 1"_s);
    screen.findChild<QComboBox *>(u"familyCombo"_s)->setCurrentText(u"SMACKBIO"_s);
    screen.findChild<QLineEdit *>(u"ipAddressEdit"_s)->setText(u"127.255.255.254"_s);
    bar->saveButton()->click();
    QCOMPARE(s.dialogs.texts(), QStringList{u"Bilgileri Kayıt Edildi"_s});
    // No port was entered; 5005 is the value the save fills in.
    // terminalSettingsTypedFamilyNotListed() expects the same for a stored row that has no port.
    QCOMPARE(s.t.scalar(u"SELECT IPPORT FROM BAGLANTI"_s).toString(), u"5005"_s);
    QCOMPARE(gridText(grid, 0, 2), u"Kapı 1"_s);

    // A second row; moving back keeps an unsaved edit of the second.
    bar->newButton()->click();
    QCOMPARE(grid->model()->rowCount(), 2);
    screen.findChild<QLineEdit *>(u"deviceNameEdit"_s)->setText(u"Kapı 2"_s);
    bar->firstButton()->click();
    QCOMPARE(screen.findChild<QLineEdit *>(u"deviceNameEdit"_s)->text(), u"Kapı 1"_s);
    QCOMPARE(s.t.scalar(u"SELECT CIHAZADI FROM BAGLANTI WHERE SIRA = 2"_s).toString(), u"Kapı 2"_s);

    auto *test = screen.findChild<QPushButton *>(u"testButton"_s);
    // The messages are read right after the click, so the click must return only when the attempt
    // is over. The address is a loopback one where the connection is expected to fail, and the
    // button must have its normal caption back.
    test->click();
    auto *messages = screen.findChild<QTextEdit *>(u"messageEdit"_s);
    QVERIFY(messages->toPlainText().contains(u"Disconnect Bağlantı Kurulamadı"_s));
    QVERIFY(messages->toHtml().contains(u"#ff0000"_s));
    QCOMPARE(test->text(), u"Bağlantıyı Test Et"_s);

    // The move to the first record made terminal 1 current, so that is the one deleted and SIRA 2
    // is what remains.
    s.dialogs.answerYesNo(true);
    bar->deleteButton()->click();
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(s.t.scalar(u"SELECT SIRA FROM BAGLANTI"_s).toInt(), 2);
}

void TestSignInScreens::terminalSettingsActOnHighlightedRow_data()
{
    // The rows are named after the button captions, and the value selects the branch in the test.
    // Whatever is not delete, save or test falls into the last branch, so a new command needs a
    // branch of its own there.
    QTest::addColumn<QString>("command");
    QTest::newRow("Sil") << u"delete"_s;
    QTest::newRow("Kaydet") << u"save"_s;
    QTest::newRow("Bağlantıyı Test Et") << u"test"_s;
    QTest::newRow("Yöneticiyi Kaldır") << u"removeAdmin"_s;
}

// Arrow keys in the grid move the current record: the boxes and every command follow the
// highlighted row, and the grid shows what a command has saved.
void TestSignInScreens::terminalSettingsActOnHighlightedRow()
{
    QFETCH(QString, command);
    SignedInSession s;
    QVERIFY(s.open());
    for (int sira = 1; sira <= 3; ++sira)
        QVERIFY(s.t.exec(u"INSERT INTO BAGLANTI (SIRA, MAKINENO, CIHAZADI, IPADRES, PASSWORD) "
                         u"VALUES (?, ?, ?, '127.255.255.254', 'GOLDENKEY')"_s,
                         {sira, sira, u"Kapı %1"_s.arg(sira)}));
    TerminalSettingsDialog screen(s.dm->database(), s.t.settings(), s.dialogs,
                                  TerminalFactories::network(s.t.settings()));
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto *grid = screen.findChild<QAbstractItemView *>(u"terminalGrid"_s);
    auto *name = screen.findChild<QLineEdit *>(u"deviceNameEdit"_s);
    QCOMPARE(name->text(), u"Kapı 1"_s);
    grid->setFocus();
    // Two steps down lead from row 0 to row 2, the record with SIRA 3. The name box must follow
    // from "Kapı 1" to "Kapı 3" with no click on a cell.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(name->text(), u"Kapı 3"_s);

    auto *bar = screen.findChild<RecordCommandBar *>();
    if (command == u"delete"_s) {
        s.dialogs.answerYesNo(true);
        bar->deleteButton()->click();
        QCOMPARE(s.t.scalar(u"SELECT COUNT(*) FROM BAGLANTI"_s).toInt(), 2);
        // The count alone would not tell which record went. A highest SIRA of 2 shows it was the
        // third; had the first been deleted, the maximum would still be 3.
        QCOMPARE(s.t.scalar(u"SELECT MAX(SIRA) FROM BAGLANTI"_s).toInt(), 2);
        QCOMPARE(grid->model()->rowCount(), 2);
        return;
    }
    // The edit is left unsaved on purpose. All three remaining commands must write it to the
    // highlighted record: the connection test and the removal of the administrator save first,
    // just as the save button does.
    name->setText(u"Yeni Kapı"_s);
    if (command == u"save"_s) {
        bar->saveButton()->click();
    } else if (command == u"test"_s) {
        screen.findChild<QPushButton *>(u"testButton"_s)->click();
    } else {
        // This command asks for a password, so the answer is queued before the click.
        s.dialogs.answerInput(u"35723572"_s);
        screen.findChild<QPushButton *>(u"removeAdminButton"_s)->click();
    }
    QCOMPARE(s.t.scalar(u"SELECT CIHAZADI FROM BAGLANTI WHERE SIRA = 3"_s).toString(),
             u"Yeni Kapı"_s);
    QCOMPARE(s.t.scalar(u"SELECT CIHAZADI FROM BAGLANTI WHERE SIRA = 1"_s).toString(), u"Kapı 1"_s);
    // Grid rows count from 0, so row 2 is SIRA 3. The new name must appear there and row 0 must
    // stay unchanged, with the highlight still on row 2.
    QCOMPARE(gridText(grid, 2, 2), u"Yeni Kapı"_s);
    QCOMPARE(gridText(grid, 0, 2), u"Kapı 1"_s);
    QCOMPARE(grid->currentIndex().row(), 2);
}

void TestSignInScreens::terminalSettingsTypedFamilyNotListed()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(s.t.exec(u"INSERT INTO BAGLANTI (SIRA, PASSWORD) VALUES (1, 'ZKSOFTWARE')"_s));
    TerminalSettingsDialog screen(s.dm->database(), s.t.settings(), s.dialogs,
                                  TerminalFactories::network(s.t.settings()));
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto *family = screen.findChild<QComboBox *>(u"familyCombo"_s);
    family->setFocus();
    // Selects the stored family first, so that typing replaces it instead of adding to it.
    family->lineEdit()->selectAll();
    QTest::keyClicks(family, u"GOLDENKEY"_s);
    QTest::keyClick(family, Qt::Key_Return);
    // An editable QComboBox normally appends the text to its list when Enter is pressed. The count
    // shows that this is switched off, while the typed text stays current and is saved to the
    // PASSWORD column.
    QCOMPARE(family->count(), 2); // still only the two offered codes
    QCOMPARE(family->currentText(), u"GOLDENKEY"_s);
    screen.findChild<RecordCommandBar *>()->saveButton()->click();
    QCOMPARE(s.t.scalar(u"SELECT PASSWORD FROM BAGLANTI"_s).toString(), u"GOLDENKEY"_s);
    QCOMPARE(s.t.scalar(u"SELECT IPPORT FROM BAGLANTI"_s).toString(), u"5005"_s);
}

// Runs the institution screen through create, save, two refused saves and delete, all on one open
// screen. Messages are cleared before each refusal so that the counts cover only the step being
// checked.
void TestSignInScreens::institutionScreen()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(s.t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Merkez')"_s));
    InstitutionDialog screen(*s.dm, s.dialogs);
    const QString logoFile = s.t.folder() + u"/logo.bmp"_s;
    QImage logo(8, 6, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(logoFile, "BMP"));
    // Stands in for the file dialog, which would otherwise block the test, and returns the bitmap
    // just written.
    screen.setLogoFilePicker([&](QWidget *) { return logoFile; });
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(screen.windowTitle(), u"Kurum Tanım"_s);
    auto *bar = screen.findChild<RecordCommandBar *>();
    auto *title = screen.findChild<QLineEdit *>(u"titleEdit"_s);
    QCOMPARE(title->text(), u"Merkez"_s);

    bar->newButton()->click();
    QCOMPARE(s.dialogs.texts(), QStringList{u"Yeni Database Yaratıldı."_s});
    QCOMPARE(screen.findChild<QLineEdit *>(u"codeEdit"_s)->text(), u"2"_s);
    QCOMPARE(screen.findChild<QLineEdit *>(u"databaseEdit"_s)->text(),
             InstitutionService::odaValueFor(s.t.folder(), 2));
    QVERIFY(title->hasFocus());
    // A new institution is more than a table row: it gets the next code, 2, and a database file of
    // its own in the data folder.
    QVERIFY(QFile::exists(s.t.folder() + u"/Dernamo2.GDB"_s));

    title->setText(u"Şube"_s);
    screen.findChild<QLineEdit *>(u"emailPasswordEdit"_s)->setText(u"smtp-parola"_s);
    screen.findChild<QPushButton *>(u"addLogoButton"_s)->click();
    QVERIFY(!screen.findChild<QLabel *>(u"logoView"_s)->pixmap().isNull());
    bar->saveButton()->click();
    QSqlQuery row(s.t.db());
    // Reads the row back from the database instead of trusting the boxes. The column names do not
    // match the captions: what the e-mail password box held is stored in FAX.
    QVERIFY(row.exec(u"SELECT UNVANI, FAX, LOGO FROM KOOPERATIF WHERE BLGLKODU = 2"_s));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), u"Şube"_s);
    QCOMPARE(row.value(1).toString(), u"smtp-parola"_s);
    // LOGO holds the image file as Base64 text, so it is decoded before loading. Getting 8 by 6
    // pixels back shows that the picture survived the round trip.
    const QImage stored = QImage::fromData(QByteArray::fromBase64(row.value(2).toByteArray()));
    QCOMPARE(stored.size(), QSize(8, 6));

    // A date that is no date is refused with a message, and nothing is written.
    s.dialogs.clear();
    // The box named for the tax office takes a date, stored in VERGIDAIRE. February has no 31st
    // day, so a check of the digits' pattern alone would let this one through.
    screen.findChild<QLineEdit *>(u"taxOfficeEdit"_s)->setText(u"31.02.2020"_s);
    bar->saveButton()->click();
    QCOMPARE(s.dialogs.texts().size(), 1);
    QVERIFY(s.t.scalar(u"SELECT VERGIDAIRE FROM KOOPERATIF WHERE BLGLKODU = 2"_s).isNull());

    // A valid date again, so that the next refusal can come only from the title.
    screen.findChild<QLineEdit *>(u"taxOfficeEdit"_s)->setText(u"01.03.2020"_s);
    // A letter the database's character set lacks: a Turkish message, the edit stays on screen.
    s.dialogs.clear();
    title->setText(u"Şube Ж"_s);
    bar->saveButton()->click();
    QCOMPARE(s.dialogs.texts().size(), 1);
    QVERIFY(s.dialogs.texts()[0].startsWith(u"Kayıt yapılamadı: metinde"_s));
    QCOMPARE(title->text(), u"Şube Ж"_s);
    QCOMPARE(s.t.scalar(u"SELECT UNVANI FROM KOOPERATIF WHERE BLGLKODU = 2"_s).toString(),
             u"Şube"_s);
    // Puts back a title the database can store before the delete. After the confirmed delete the
    // screen must fall back to the remaining institution, "Merkez".
    title->setText(u"Şube"_s);
    s.dialogs.answerYesNo(true);
    bar->deleteButton()->click();
    QCOMPARE(s.t.scalar(u"SELECT COUNT(*) FROM KOOPERATIF"_s).toInt(), 1);
    QCOMPARE(title->text(), u"Merkez"_s);
}

// "Yedek Alma Yolu" keeps 30 characters: a longer path, typed, pasted or chosen, is refused
// with the limit named, never saved cut short into a folder nobody chose.
void TestSignInScreens::backupFolderNeverCutShort()
{
    SignedInSession s;
    QVERIFY(s.open());
    QVERIFY(s.t.exec(
        u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL3) VALUES (1, 'Merkez', '/yok')"_s));
    InstitutionDialog screen(*s.dm, s.dialogs);
    // Both are captured by reference: `chosen` is what the picker returns next, and `startedIn` is
    // the folder it was last asked to start in. Each step below sets the first and checks the
    // second.
    QString chosen;
    QString startedIn;
    screen.setBackupFolderPicker([&](QWidget *, const QString &start) {
        startedIn = start;
        return chosen;
    });
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto *bar = screen.findChild<RecordCommandBar *>();
    auto *folder = screen.findChild<QLineEdit *>(u"backupFolderEdit"_s);
    auto *pick = screen.findChild<QPushButton *>(u"backupFolderButton"_s);
    QVERIFY(pick);
    QCOMPARE(folder->accessibleName(), u"Yedek Alma Yolu"_s);

    const QString longPath = u"/srv/yedekler/velindo/fabrika-merkez"_s; // 36 characters
    folder->setText(longPath);
    // QLineEdit cuts text in setText() when a maximum length is set, so this fails if the limit is
    // ever put on the box instead of being checked on saving.
    QCOMPARE(folder->text(), longPath); // not cut while typed or pasted
    bar->saveButton()->click();
    QCOMPARE(s.dialogs.texts(), QStringList{u"Yedek Alma Yolu en fazla 30 karakter olabilir."_s});
    // The refused save must leave the old folder in TEL3, neither the long path nor its first 30
    // characters.
    QCOMPARE(s.t.scalar(u"SELECT TEL3 FROM KOOPERATIF"_s).toString(), u"/yok"_s);

    // The folder dialog starts in the data folder when the box names no folder that exists.
    s.dialogs.clear();
    // The box still holds the long path from above, so this covers both a start folder that cannot
    // be used and a chosen folder that is too long. The refusal comes at the choice itself, before
    // any save.
    chosen = longPath;
    pick->click();
    QCOMPARE(startedIn, s.dm->settings().dataFolder());
    QCOMPARE(s.dialogs.texts().size(), 1);
    QVERIFY(s.dialogs.texts().first().contains(u"en fazla 30 karakter"_s));
    QCOMPARE(folder->text(), longPath); // what was there stays

    s.dialogs.clear();
    chosen = u"/tmp"_s;
    pick->click();
    QVERIFY(s.dialogs.texts().isEmpty());
    QCOMPARE(folder->text(), u"/tmp"_s);
    // Picked a second time only to see where the dialog starts. `chosen` is still "/tmp", so the
    // box keeps its value for the save that follows.
    pick->click();
    QCOMPARE(startedIn, u"/tmp"_s); // then in the folder the box names
    bar->saveButton()->click();
    QCOMPARE(s.t.scalar(u"SELECT TEL3 FROM KOOPERATIF"_s).toString(), u"/tmp"_s);
}

// Supplies main() with the application object the widgets need and runs the slots of the class.
// The moc file is included after it because a class with Q_OBJECT that is defined in a .cpp file
// needs its generated code compiled in the same unit.
QTEST_MAIN(TestSignInScreens)
#include "tst_signinscreens.moc"
