// The main window with its real parts against the terminal emulator, run as its own process.
#include "CommandMap.h"
#include "DataModule.h"
#include "FixedClock.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "PassageTableModel.h"
#include "PassageWorkWait.h"
#include "PasswordHash.h"
#include "ScriptedDialogs.h"
#include "TerminalGridModel.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Built from the VELINDO_TEST_BINARY_DIR environment variable. If that is unset, the path starts
// at "/tools", the program is not found there, and init() fails with the path in its message.
QString emulatorProgram()
{
    return qEnvironmentVariable("VELINDO_TEST_BINARY_DIR")
           + u"/tools/terminal-emulator/terminal-emulator"_s;
}

} // namespace

// The emulator is used in two ways: init() leaves one process running as the terminal, and
// short-lived calls of the same program reach it through m_address to present a user or cause a
// restart. The tests drive the window's passage work through PassageWorkWait and then compare its
// models, its boxes, the session or the log.
class TestMainWindowLive : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void passageAtTerminalComesOnTop_data();
    void passageAtTerminalComesOnTop();
    void signInChooseInstitutionAndSeePassage();
    void terminalGridTellsEachLinkAsItIs();
    void writesWhatTheServiceWrites_data();
    void writesWhatTheServiceWrites();

private:
    // True only when the emulator's command ended with exit code 0.
    bool present(const QString &user, int inOut);
    QStringList boxes(MainWindow &window) const;
    // The window signed in and the institution 1 chosen, as after the sign-in's "Tamam".
    std::unique_ptr<MainWindow> signedInWindow(ScriptedDialogs &dialogs);

    // Declared before m_dm, which is built from its settings, so that even without cleanup() the
    // data module would be destroyed first.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    QProcess m_emulator;
    // Host and port of the running emulator, known only once it has reported its port in init().
    QString m_address;
    // The passages happen on a chosen day, so that no run straddles midnight.
    const QDateTime m_start{QDate(2024, 3, 7), QTime(9, 30)};
    // The window gets a pointer to this clock, so what present() sets here is the time the window
    // works with. It must stay below m_start, which initialises it.
    FixedClock m_clock{m_start};
};

// The order matters: the database's folder holds the emulator's state file, the emulator's port
// goes into the BAGLANTI row, and the rows are in place before the data module opens.
void TestMainWindowLive::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    // Port 0 lets the system pick a free port, so that runs side by side do not collide. The real
    // one has to be read from the emulator's first line.
    m_emulator.start(emulatorProgram(),
                     {u"serve"_s, u"--family"_s, u"zk"_s, u"--listen"_s, u"127.0.0.1:0"_s,
                      u"--state"_s, m_db->folder() + u"/emulator.json"_s});
    QVERIFY2(m_emulator.waitForStarted(10000), qPrintable(emulatorProgram()));
    // waitForReadyRead() may return with only part of a line, hence the loop. It also ends when
    // the process exits, and the check of the words below then fails instead of waiting on.
    while (!m_emulator.canReadLine() && m_emulator.state() == QProcess::Running)
        m_emulator.waitForReadyRead(10000);
    // "listening 127.0.0.1:0 port N zk"
    const QStringList words = QString::fromUtf8(m_emulator.readLine()).split(u' ');
    // The size is checked first, because at(3) below needs four words.
    QVERIFY(words.size() >= 4 && words.at(0) == u"listening"_s);
    const QString port = words.at(3);
    m_address = u"127.0.0.1:"_s + port;

    m_clock.set(m_start);
    const QDate today = m_clock.today();
    // KARTNO 25 is the user the tests present at the terminal, and SIRA 1 is what the HAKEDIS row
    // refers to as KARTID.
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (1, 25, 'Ayşe', "
                       "'Yılmaz')"_s));
    // Covers the whole day, so that the chosen time of 09:30 falls inside it. HAKEDIS names it by
    // the same 'Gün'.
    QVERIFY(m_db->exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, "
                       "TUTAR2, TUTAR3) VALUES (1, 'Gün', '00:00', '23:59:59', 1, 1, 1, 1)"_s));
    // Valid from 6 to 8 March 2024 around the chosen 7 March. MIKTAR 2 is the "2" the tests expect
    // in the allowance box.
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, "
                       "BASSAAT, BITSAAT) VALUES (1, 1, ?, ?, 'Gün', 2, '00:00', '23:59:59')"_s,
                       {today.addDays(-1), today.addDays(1)}));
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD, "
                       "DURUMU, BAUDRATE) VALUES (1, 'Turnike 1', '127.0.0.1', ?, "
                       "'Parmak İzi Okuyucu', 'ZKSOFTWARE', 'Giriş', 115200)"_s,
                       {port}));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
}

void TestMainWindowLive::cleanup()
{
    // The emulator goes first, since its state file lies in the database's folder. Waiting for its
    // end matters because the same QProcess is started again for the next test, and it refuses a
    // start while still running.
    m_emulator.kill();
    m_emulator.waitForFinished(5000);
    // The data module has the database open, so it is released before the database.
    m_dm.reset();
    m_db.reset();
}

// Each identification a second after the one before, and the program's clock at that moment.
bool TestMainWindowLive::present(const QString &user, int inOut)
{
    m_clock.set(m_clock.now().addSecs(1));
    // The same second goes to the emulator and the window's clock: the first identification of a
    // test is at 09:30:01, the second at 09:30:02.
    const QString at = m_clock.now().toString(u"dd.MM.yyyy HH:mm:ss"_s);
    // execute() blocks until the command has ended, so the terminal has been given the
    // identification before the caller asks for a tick. A program that cannot start or that
    // crashes gives a negative result and so counts as failed.
    return QProcess::execute(emulatorProgram(),
                             {u"present"_s, u"--to"_s, m_address, u"--user"_s, user, u"--inout"_s,
                              QString::number(inOut), u"--at"_s, at})
           == 0;
}

std::unique_ptr<MainWindow> TestMainWindowLive::signedInWindow(ScriptedDialogs &dialogs)
{
    // The callback takes the place of the sign-in screens and fills in the session directly. It
    // captures this fixture, and the window keeps using m_dm and m_clock, so the window must be
    // gone before cleanup(); the tests hold it in a local variable.
    return MainWindowWiring::create(
        *m_dm, dialogs,
        [this](QWidget *) {
            m_dm->session().loginAccepted = true;
            m_dm->session().activeInstitutionCode = u"1"_s;
        },
        &m_clock);
}

QStringList TestMainWindowLive::boxes(MainWindow &window) const
{
    // The order is allowance, used, remaining: after one passage out of two the result is "2",
    // "1", "1".
    QStringList texts;
    for (const char16_t *name : {u"allowanceEdit", u"usedEdit", u"remainingEdit"})
        texts << window.findChild<QLineEdit *>(QString::fromUtf16(name))->text();
    return texts;
}

void TestMainWindowLive::passageAtTerminalComesOnTop_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("online: the timer's tick") << u"Online"_s;
    // "Ofline" with one f is the spelling stored in the database and compared below.
    QTest::newRow("offline: only the button") << u"Ofline"_s;
}

void TestMainWindowLive::passageAtTerminalComesOnTop()
{
    QFETCH(QString, mode);
    // The mode is stored in the TEL1 column of institution 1, the one signedInWindow() makes
    // active. It must be there before the window starts.
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', "
                       "?)"_s,
                       {mode}));
    ScriptedDialogs dialogs;
    auto window = signedInWindow(dialogs);
    QVERIFY(window->start());
    QCOMPARE(m_dm->session().terminalFamily, TerminalFamily::ZkTeco);
    // The screens that exist are reachable from the menu.
    const QList<CommandMap::Command> &commands = CommandMap::commands();
    // Walked by index, because commandAction() takes the command's position in this list.
    for (int i = 0; i < commands.size(); ++i) {
        const auto screen = commands.at(i).screen;
        if (screen == CommandMap::Screen::TerminalSettings
            || screen == CommandMap::Screen::Institution
            || screen == CommandMap::Screen::BulkAllowance
            || screen == CommandMap::Screen::AccountDefinitions
            || screen == CommandMap::Screen::CompanyDefinitions
            || screen == CommandMap::Screen::DepartmentDefinitions
            || screen == CommandMap::Screen::SectionDefinitions
            || screen == CommandMap::Screen::GroupDefinitions
            || screen == CommandMap::Screen::ManualPassage
            || screen == CommandMap::Screen::TransferModule
            || screen == CommandMap::Screen::SpreadsheetImport
            || screen == CommandMap::Screen::ProgramUsers || screen == CommandMap::Screen::SqlScreen
            || screen == CommandMap::Screen::Backup || screen == CommandMap::Screen::IndexRepair)
            QVERIFY2(window->commandAction(i)->isEnabled(), qPrintable(commands.at(i).text));
    }
    // The bulk allowance opens from its command as a modal screen and leaves without writing.
    QString opened;
    // Set up before the trigger, because a modal screen keeps trigger() from returning. The timer
    // fires inside the screen's own event loop and closes it from there. If no modal screen came
    // up, the caption stays empty and the comparison below fails.
    QTimer::singleShot(0, window.get(), [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            modal->findChild<QPushButton *>(u"closeButton"_s)->click();
        }
    });
    for (int i = 0; i < commands.size(); ++i) {
        if (commands.at(i).screen == CommandMap::Screen::BulkAllowance)
            window->commandAction(i)->trigger();
    }
    QCOMPARE(opened, u"Toplu Tuvalet Hakkı Ver"_s);
    // Each definition screen and the manual passages open from their command and leave by
    // "Çıkış".
    const QList<std::pair<CommandMap::Screen, QString>>
        definitions{{CommandMap::Screen::AccountDefinitions, u"Hesap Tipi Tanım"_s},
                    {CommandMap::Screen::CompanyDefinitions, u"Şirket Tanım"_s},
                    {CommandMap::Screen::DepartmentDefinitions, u"Departman Tanım"_s},
                    {CommandMap::Screen::SectionDefinitions, u"Bölüm Tanımı"_s},
                    {CommandMap::Screen::GroupDefinitions, u"Grup Tanım"_s},
                    {CommandMap::Screen::ManualPassage, u"Tuvalet Hareket Giriş İşlemi"_s}};
    for (const auto &[screen, caption] : definitions) {
        // Otherwise the caption of the screen before could stand in for one that never opened.
        opened.clear();
        QTimer::singleShot(0, window.get(), [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle();
                modal->findChild<QPushButton *>(u"exitButton"_s)->click();
            }
        });
        for (int i = 0; i < commands.size(); ++i) {
            if (commands.at(i).screen == screen)
                window->commandAction(i)->trigger();
        }
        QCOMPARE(opened, caption);
    }
    // Opening and leaving the group screen has added no row.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM GRUPTANIM"_s).toInt(), 0);
    QCOMPARE(m_dm->session().terminalFamily, TerminalFamily::ZkTeco);
    TerminalGridModel *terminals = window->terminalModel();
    QCOMPARE(terminals->data(terminals->index(0, TerminalGridModel::Durumu)).toString(),
             u"Bağlandı"_s);

    QVERIFY(present(u"25"_s, 0));
    // The tick runs in both modes. Offline it must leave the passage list empty, and only the
    // click on the button brings the record in.
    QVERIFY(PassageWorkWait::tick(*window));
    PassageTableModel *passages = window->passageModel();
    auto *download = window->findChild<QPushButton *>(u"downloadButton"_s);
    if (mode == u"Ofline"_s) {
        QCOMPARE(passages->rowCount(), 0);
        QVERIFY(PassageWorkWait::after(*window, [download] { download->click(); }));
    }
    QCOMPARE(passages->rowCount(), 1);
    QCOMPARE(passages->text(0, PassageTableModel::IlgiliKisiAd), u"Ayşe Yılmaz"_s);
    QCOMPARE(passages->text(0, PassageTableModel::Aciklama), u"Giriş İzni Verildi Teşekkürler"_s);
    // Allowance 2, one passage used, one left.
    QCOMPARE(boxes(*window), (QStringList{u"2"_s, u"1"_s, u"1"_s}));
    // The grid's columns are wide enough for what the passage brought.
    auto *grid = window->findChild<QTableView *>(u"passageGrid"_s);
    QVERIFY(grid);
    // The column must be at least as wide as the size hint of the name in the first row.
    QVERIFY(grid->columnWidth(PassageTableModel::IlgiliKisiAd)
            >= grid->sizeHintForIndex(passages->index(0, PassageTableModel::IlgiliKisiAd)).width());

    QVERIFY(present(u"25"_s, 0));
    QVERIFY(present(u"25"_s, 0));
    if (mode == u"Ofline"_s)
        QVERIFY(PassageWorkWait::after(*window, [download] { download->click(); }));
    else
        QVERIFY(PassageWorkWait::tick(*window));
    // The second passage uses up the allowance and the third goes beyond it. The newest passage is
    // in row 0, so the refusal is read there.
    QCOMPARE(passages->rowCount(), 3);
    QCOMPARE(passages->text(0, PassageTableModel::Aciklama), u"Giriş Reddedildi"_s);
    // The refused passage is counted as used too: 2 allowed less 3 used gives -1.
    QCOMPARE(boxes(*window), (QStringList{u"2"_s, u"3"_s, u"-1"_s}));
    // No message was expected on the way. If one was shown, its text becomes the failure message.
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
}

void TestMainWindowLive::signInChooseInstitutionAndSeePassage()
{
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', "
                       "'Online')"_s));
    // The table holds the hash, while the plain password is typed into the sign-in screen below.
    QVERIFY(m_db->exec(u"INSERT INTO PERSONEL (SIRA, AD, SOYAD, KULLANICI, PAROLA) VALUES "
                       "(1, 'Gülşen', 'Çağlar', 'operatör', ?)"_s,
                       {PasswordHash::hash(u"gizli"_s)}));
    // The real sign-in and institution screens are modal: answer them as a person would.
    bool signedIn = false;
    bool chose = false;
    QTimer operatorAtDesk;
    // Looks for a modal screen every 50 ms, since the two screens come up one after the other
    // while start() is still running.
    operatorAtDesk.setInterval(50);
    connect(&operatorAtDesk, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The flag keeps a later timeout from filling in the screen again while the queued click
        // is still waiting.
        if (auto *user = modal->findChild<QLineEdit *>(u"userNameEdit"_s); user && !signedIn) {
            signedIn = true;
            user->setText(u"operatör"_s);
            modal->findChild<QLineEdit *>(u"passwordEdit"_s)->setText(u"gizli"_s);
            // Queued: the click opens the next modal screen, and a timer is not called again
            // while its own call is still running.
            QMetaObject::invokeMethod(modal->findChild<QPushButton *>(u"okButton"_s),
                                      &QPushButton::click, Qt::QueuedConnection);
        } else if (auto *grid = modal->findChild<QTableView *>(u"institutionGrid"_s);
                   grid && !chose) {
            chose = true;
            grid->setFocus();
            // The first row has to be current before the Return key arrives, since that key
            // chooses the institution.
            grid->setCurrentIndex(grid->model()->index(0, 0));
            QMetaObject::invokeMethod(
                grid, [grid] { QTest::keyClick(grid, Qt::Key_Return); }, Qt::QueuedConnection);
        }
    });
    operatorAtDesk.start();
    ScriptedDialogs dialogs;
    // With an empty callback in place of signedInWindow()'s, the window shows its own sign-in and
    // institution screens.
    auto window = MainWindowWiring::create(*m_dm, dialogs, {}, &m_clock);
    QVERIFY(window->start());
    operatorAtDesk.stop();
    // Shows that both screens really appeared and were answered, not that the start went past
    // them.
    QVERIFY(signedIn && chose);
    QCOMPARE(m_dm->session().loginAccepted, true);
    QCOMPARE(m_dm->session().userDisplayName, u"Gülşen Çağlar"_s);
    QCOMPARE(m_dm->session().activeInstitutionCode, u"1"_s);
    QCOMPARE(m_dm->session().terminalFamily, TerminalFamily::ZkTeco);

    QVERIFY(present(u"25"_s, 0));
    QVERIFY(PassageWorkWait::tick(*window));
    PassageTableModel *passages = window->passageModel();
    QCOMPARE(passages->rowCount(), 1);
    QCOMPARE(passages->text(0, PassageTableModel::IlgiliKisiAd), u"Ayşe Yılmaz"_s);
    QCOMPARE(passages->text(0, PassageTableModel::Aciklama), u"Giriş İzni Verildi Teşekkürler"_s);
    QCOMPARE(boxes(*window), (QStringList{u"2"_s, u"1"_s, u"1"_s}));
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
}

void TestMainWindowLive::terminalGridTellsEachLinkAsItIs()
{
    // A second terminal that is not there, marked "Bağlandı" by an earlier run.
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', "
                       "'Online')"_s));
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD, "
                       "DURUMU, ACIKLAMA) VALUES (2, 'Turnike 2', '127.0.0.1', '1', "
                       "'Parmak İzi Okuyucu', 'ZKSOFTWARE', 'Giriş', 'Bağlandı')"_s));
    // And one on a slot the ZKTeco cycle never reads: said, not left looking idle.
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD, "
                       "DURUMU) VALUES (6, 'Turnike 6', '127.0.0.1', '1', "
                       "'Parmak İzi Okuyucu', 'MAGICPASS', 'Giriş')"_s));
    ScriptedDialogs dialogs;
    auto window = signedInWindow(dialogs);
    QVERIFY(window->start());
    TerminalGridModel *terminals = window->terminalModel();
    // Takes the row in the grid, not the SIRA: the terminals with SIRA 1, 2 and 6 are in rows 0, 1
    // and 2.
    const auto state = [terminals](int row) {
        return terminals->data(terminals->index(row, TerminalGridModel::Durumu)).toString();
    };
    QCOMPARE(state(0), u"Bağlandı"_s);
    // The 'Bağlandı' stored in the row's ACIKLAMA has given way to what the start really found.
    QCOMPARE(state(1), u"Bağlantı Yok"_s);
    QCOMPARE(state(2), u"Okunmuyor"_s);

    // The first terminal restarts: the tick that finds its link gone says so.
    QCOMPARE(QProcess::execute(emulatorProgram(),
                               {u"faults"_s, u"--to"_s, m_address, u"--restart"_s, u"1"_s}),
             0);
    // Presented after the restart and before the next tick, so the record has to wait on the
    // terminal until the link is back.
    QVERIFY(present(u"25"_s, 0));
    // Every state the first row shows on the way: the worker may find the link gone and
    // connect it again within one tick.
    QStringList shown;
    connect(terminals, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from) {
        if (from.row() == 0)
            shown << state(0);
    });
    QVERIFY(PassageWorkWait::tick(*window));
    // Only the first state shown is judged, because a quick reconnection may already have put
    // "Bağlandı" after it.
    QVERIFY2(!shown.isEmpty() && shown.first() != u"Bağlandı"_s, qPrintable(shown.join(u", "_s)));
    // It is connected again within a few ticks and its passage is recorded.
    for (int i = 0; i < 200 && state(0) != u"Bağlandı"_s; ++i) {
        QTest::qWait(5);
        QVERIFY(PassageWorkWait::tick(*window));
    }
    QCOMPARE(state(0), u"Bağlandı"_s);
    // The tick that restored the link need not have read the record as well, so one more tick is
    // run before counting.
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(window->passageModel()->rowCount(), 1);
    QVERIFY(state(1) != u"Bağlandı"_s);
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
}

void TestMainWindowLive::writesWhatTheServiceWrites_data()
{
    QTest::addColumn<QString>("logPassages"); // the setting LogPassages
    QTest::addColumn<bool>("passageWritten");
    // A null string is written for the setting here, and no passage line is expected in the log.
    QTest::newRow("passages off by default") << QString() << false;
    QTest::newRow("LogPassages=1") << u"1"_s << true;
}

void TestMainWindowLive::writesWhatTheServiceWrites()
{
    QFETCH(QString, logPassages);
    QFETCH(bool, passageWritten);
    // systemd sets this variable for a process whose output goes to its journal. It is removed
    // before the window is created, because the test reads the log from a file.
    qunsetenv("JOURNAL_STREAM");
    // Written before the window is created, so that the setting is there from its start.
    m_db->settings().setValue(u"LogPassages"_s, logPassages);
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', "
                       "'Online')"_s));
    ScriptedDialogs dialogs;
    auto window = signedInWindow(dialogs);
    QVERIFY(window->start());
    QVERIFY(present(u"25"_s, 0));
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(window->passageModel()->rowCount(), 1);
    // The terminal restarts: the tick that finds its link gone warns, always.
    QCOMPARE(QProcess::execute(emulatorProgram(),
                               {u"faults"_s, u"--to"_s, m_address, u"--restart"_s, u"1"_s}),
             0);
    QVERIFY(PassageWorkWait::tick(*window));
    // It is connected again within a few ticks.
    const auto linked = [&window] {
        TerminalGridModel *terminals = window->terminalModel();
        return terminals->data(terminals->index(0, TerminalGridModel::Durumu)) == u"Bağlandı"_s;
    };
    for (int i = 0; i < 200 && !linked(); ++i) {
        QTest::qWait(5);
        QVERIFY(PassageWorkWait::tick(*window));
    }
    QVERIFY(linked());
    QFile file(m_db->folder() + u"/velindo.log"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    QVERIFY2(log.contains(u"<6>Terminaller bu masada yoklanıyor."_s), qPrintable(log));
    // Only the beginning is compared, as the wording after the colon is left open. This is the
    // warning about the lost link; the next check finds the line for a link that stands.
    QVERIFY2(log.contains(u"<4>1. terminal (ZKSOFTWARE): "_s), qPrintable(log));
    QVERIFY2(log.contains(u"<6>1. terminal (ZKSOFTWARE): Bağlandı"_s), qPrintable(log));
    // The --serve line of the passage: its number, date, time, kind, user, name, verdict.
    const QString passage = u"<6>1\t07.03.2024\t"_s;
    // Works in both directions: with LogPassages=1 the line must be there, and in the default row
    // its presence is the failure.
    QVERIFY2(log.contains(passage) == passageWritten, qPrintable(log));
    if (passageWritten)
        QVERIFY2(log.contains(u"\tGiriş\t25\tAyşe Yılmaz\tGiriş İzni Verildi Teşekkürler\n"_s),
                 qPrintable(log));
}

// In a build with Qt Widgets this macro creates the QApplication that the window and the modal
// screens need.
QTEST_MAIN(TestMainWindowLive)
#include "tst_mainwindow_live.moc"
