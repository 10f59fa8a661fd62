// A desk's screens borrow terminals from the service that polls them, as real processes on one
// local database file: the service lets go of exactly the terminal asked for and takes it back
// when the screen closes, when the desk is killed, and also after the holder itself died and
// another service took over; a terminal added, mended or deleted on a desk reaches the running
// service; the offline download of a desk without the terminals runs in the service.
#include "DataModule.h"
#include "EmulatorHost.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "PassageLease.h"
#include "ProgramProcesses.h"
#include "Progress.h"
#include "ScriptedDialogs.h"
#include "TerminalGridModel.h"
#include "TerminalHealthModel.h"
#include "TerminalLoanDesk.h"
#include "TestDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// The tests wait for these texts in the service's output to know whether it holds the terminals or
// stands by, so they must follow the service's wording exactly.
const auto kHolding = u"<6>Terminaller bu serviste yoklanıyor."_s;
const auto kWaiting = u"Terminalleri başka bir süreç yokluyor"_s;
const auto kLent = u"127.0.0.2"_s; // the second terminal's address
// A few ticks of the service, in which a terminal it polls would have been read.
constexpr int kSomeTicksMs = 3 * 1500;

// A small separate program that borrows a terminal and keeps it, so that a desk can be killed
// without killing the test.
QString loanDeskProgram()
{
    return qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/tests/app/screens/loan_desk"_s;
}
} // namespace

// Qt Test calls init() and cleanup() around each test and each data row, so every case gets a
// database, an emulator and a folder of its own.
class TestTerminalLoans : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void serviceLendsExactlyTheTerminalAskedFor_data();
    void serviceLendsExactlyTheTerminalAskedFor();
    void holderDiesWhileDeskHasTerminal();
    void holderThatNeverAnswersIsWaitedForBounded();
    void screenOfWatchingWindowGetsItsTerminal();
    void healthPageOfWatchingWindowReadsClocks();
    void registryChangesReachTheService_data();
    void registryChangesReachTheService();
    void downloadOfWatchingDeskRunsInService();

private:
    void addTerminal(int sira, const QString &address, quint16 port);
    bool present(int terminal, const QString &user);
    int recorded(const QString &user);
    bool startService(Service &service, const QString &waitFor = kHolding);
    static void stop(Service &service);
    std::unique_ptr<TerminalLoanDesk> desk();
    // A window on the test's file, signed in, once it says the service holds the terminals.
    std::unique_ptr<MainWindow> watchingWindow(DataModule &dm, ScriptedDialogs &dialogs);
    static void runCommandOf(MainWindow &window, CommandMap::Screen screen);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EmulatorHost> m_emulator;
    int m_presented = 0;
};

// Sets up what a passage needs to be recorded and registers the first terminal only. The second is
// already running in the emulator, and a test that wants it known to the service adds its row.
void TestTerminalLoans::init()
{
    m_presented = 0;
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_emulator = std::make_unique<EmulatorHost>();
    QVERIFY(m_emulator->start({{u"first"_s, u"zk"_s, QHostAddress(u"127.0.0.1"_s), 0},
                               {u"second"_s, u"zk"_s, QHostAddress(kLent), 0}},
                              m_dir->filePath(u"state.json"_s)));
    QVERIFY(m_db->exec(
        u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Merkez', 'Online')"_s));
    // The span covers the whole day, so the tests do not depend on the hour at which they run.
    QVERIFY(m_db->exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1,"
                       " TUTAR2, TUTAR3) VALUES (1, 'Gün', '00:00', '23:59:59', 1, 1, 1, 1)"_s));
    // The range from yesterday to tomorrow keeps the rows valid when a test runs past midnight.
    // Numbers 21 to 30 let a test give each passage a user of its own and count it alone.
    const QDate today = QDate::currentDate();
    for (int i = 21; i <= 30; ++i) {
        QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (?, ?, 'Ayşe',"
                           " 'Yılmaz')"_s,
                           {i, i}));
        QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR,"
                           " BASSAAT, BITSAAT) VALUES (?, ?, ?, ?, 'Gün', 1000, '00:00',"
                           " '23:59:59')"_s,
                           {i, i, today.addDays(-1), today.addDays(1)}));
    }
    addTerminal(1, u"127.0.0.1"_s, m_emulator->port(0));
}

void TestTerminalLoans::cleanup()
{
    // The emulator was given a state file in m_dir, so it goes first and the folder last.
    m_emulator.reset();
    m_db.reset();
    m_dir.reset();
}

void TestTerminalLoans::addTerminal(int sira, const QString &address, quint16 port)
{
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD,"
                       " DURUMU) VALUES (?, ?, ?, ?, 'Parmak İzi Okuyucu', 'ZKSOFTWARE', 'Giriş')"_s,
                       {sira, u"Turnike %1"_s.arg(sira), address, QString::number(port)}));
}

bool TestTerminalLoans::present(int terminal, const QString &user)
{
    PresentRequest request;
    // The first call gives a time 198 seconds ago and the second 196. The times stay in the past
    // for the first 99 calls of a test, far more than one makes.
    request.user = user;
    // Seconds apart, within the last minutes: each is a passage of its own.
    request.setTime(QDateTime::currentDateTime().addSecs(-200 + 2 * ++m_presented));
    return m_emulator->present(terminal, request);
}

// Counts in the database and not in the service's output, so a passage counts once the service has
// committed it.
int TestTerminalLoans::recorded(const QString &user)
{
    return m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE PARMAKIZINO = ?"_s, {user}).toInt();
}

// Returns only when the service has printed the text, so the caller knows which state it reached.
// A second service beside a holder has to be awaited with kWaiting, since kHolding would not come.
bool TestTerminalLoans::startService(Service &service, const QString &waitFor)
{
    service.start(m_db->settingsFile());
    return service.waitFor(waitFor);
}

// SIGTERM asks for an orderly end, and exit code 0 shows that the service handled it; a process
// killed by the signal would not pass.
void TestTerminalLoans::stop(Service &service)
{
    ::kill(pid_t(service.pid()), SIGTERM);
    QVERIFY(service.process->waitForFinished(20000));
    QCOMPARE(service.process->exitCode(), 0);
}

std::unique_ptr<TerminalLoanDesk> TestTerminalLoans::desk()
{
    // The hook asks for the connection at each call. It reaches through this test object, so a
    // desk must be gone before cleanup() drops the database.
    TerminalLoanDesk::Hooks hooks;
    hooks.db = [this] { return m_db->db(); };
    return std::make_unique<TerminalLoanDesk>(hooks);
}

// The two ways in which a loan ends: the desk gives the terminal back, or it dies and can tell no
// one.
void TestTerminalLoans::serviceLendsExactlyTheTerminalAskedFor_data()
{
    QTest::addColumn<bool>("deskKilled");
    QTest::newRow("screen closes") << false;
    QTest::newRow("desk killed") << true;
}

void TestTerminalLoans::serviceLendsExactlyTheTerminalAskedFor()
{
    QFETCH(bool, deskKilled);
    addTerminal(2, kLent, m_emulator->port(1));
    Service service;
    QVERIFY2(startService(service), qPrintable(service.log));
    QVERIFY(present(0, u"21"_s));
    QVERIFY(present(1, u"22"_s));
    // Both passages arrive before the loan, which shows that the service really polled the second
    // terminal and that a later silence is due to the loan.
    QTRY_VERIFY_WITH_TIMEOUT(recorded(u"21"_s) == 1 && recorded(u"22"_s) == 1, 30000);

    std::unique_ptr<TerminalLoanDesk> screen;
    QProcess killedDesk;
    if (deskKilled) {
        killedDesk.start(loanDeskProgram(), {m_db->settingsFile(), kLent});
        QVERIFY(killedDesk.waitForStarted());
        // Output can arrive in pieces, so this waits for a complete line. It also stops when the
        // helper has ended, and then the comparison below fails on an empty text.
        while (!killedDesk.canReadLine() && killedDesk.state() == QProcess::Running)
            killedDesk.waitForReadyRead(30000);
        const QString said = QString::fromUtf8(killedDesk.readLine()).trimmed();
        QCOMPARE(said, u"borrowed "_s + kLent);
    } else {
        screen = desk();
        QString reason;
        QVERIFY2(screen->borrow(kLent, &reason), qPrintable(reason));
    }
    // The service confirmed it let the terminal go; the other one it goes on polling.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALISTEGI WHERE ONAY IS NOT NULL"_s).toInt(),
             1);
    QVERIFY(present(0, u"23"_s));
    QVERIFY(present(1, u"24"_s));
    // 23 arriving shows that the service still ticks. Only then does the further wait of 4500 ms
    // mean something for 24, which a polling service would have read by then.
    QTRY_VERIFY_WITH_TIMEOUT(recorded(u"23"_s) == 1, 30000);
    QTest::qWait(kSomeTicksMs);
    QCOMPARE(recorded(u"24"_s), 0);
    QCOMPARE(m_emulator->signalLines(1).size(), 1); // 22's answer only

    QElapsedTimer back;
    back.start();
    // SIGKILL leaves the desk no chance to give anything back, so the service has to find out by
    // itself that the terminal is free.
    if (deskKilled) {
        ::kill(pid_t(killedDesk.processId()), SIGKILL);
        QVERIFY(killedDesk.waitForFinished(10000));
    } else {
        screen->giveBackAll();
    }
    // 24 was presented during the loan and stayed in the terminal; it is recorded only once the
    // service polls there again. The time taken is logged, while only the 60 seconds are enforced.
    QTRY_VERIFY_WITH_TIMEOUT(recorded(u"24"_s) == 1, 60000);
    qInfo("terminal back in the service %lld ms after the %s (lease %lld ms)", back.elapsed(),
          deskKilled ? "desk was killed" : "screen closed", PassageLease::kLeaseMs);
    // The request must be gone in both cases, also when the desk that made it was killed.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALISTEGI"_s).toInt(), 0);
    QCOMPARE(m_emulator->signalLines(1).size(), 2);
    stop(service);
}

void TestTerminalLoans::holderDiesWhileDeskHasTerminal()
{
    addTerminal(2, kLent, m_emulator->port(1));
    Service first, second;
    QVERIFY2(startService(first), qPrintable(first.log));
    // The second service starts only after the first holds the terminals, so which one waits is
    // not left to chance.
    QVERIFY2(startService(second, kWaiting), qPrintable(second.log));
    auto screen = desk();
    QString reason;
    QVERIFY2(screen->borrow(kLent, &reason), qPrintable(reason));

    // The length of the output so far is kept, so that the wait below looks only at what the
    // second service prints after the kill.
    const qsizetype from = second.read().size();
    ::kill(pid_t(first.pid()), SIGKILL);
    QVERIFY(first.process->waitForFinished(10000));
    QVERIFY2(second.waitFor(kHolding, 30000, from), qPrintable(second.log));
    // The next holder polls the other terminal and leaves the desk's alone.
    QVERIFY(present(0, u"21"_s));
    QVERIFY(present(1, u"22"_s));
    QTRY_VERIFY_WITH_TIMEOUT(recorded(u"21"_s) == 1, 30000);
    QTest::qWait(kSomeTicksMs);
    QCOMPARE(recorded(u"22"_s), 0);
    // No answer was sent at the lent terminal, so the new holder did not even connect to read it.
    QCOMPARE(m_emulator->signalLines(1).size(), 0);

    QElapsedTimer back;
    back.start();
    // The loan was agreed with the dead holder, yet giving it back has to work with its successor.
    screen->giveBackAll();
    QTRY_VERIFY_WITH_TIMEOUT(recorded(u"22"_s) == 1, 60000);
    qInfo("terminal back in the next holder %lld ms after the screen closed", back.elapsed());
    stop(second);
}

void TestTerminalLoans::holderThatNeverAnswersIsWaitedForBounded()
{
    // A live holder that does not let the terminal go (an older version, a holder stuck in a
    // long tick): the screen does not connect beside it, and says why.
    addTerminal(2, kLent, m_emulator->port(1));
    // A lease held by the test itself: it is claimed and renewed like a live service's, but
    // nothing here answers a request.
    PassageLease holder([this] { return m_db->db(); }, PassageLease::Role::Service, u"1"_s);
    QVERIFY(holder.claim());
    QTimer renewing;
    // Renewal runs from the event loop. A wait that kept events from running would let the lease
    // lapse, and the test would no longer show a live holder.
    connect(&renewing, &QTimer::timeout, this, [&holder] { holder.claim(); });
    renewing.start(500);
    auto screen = desk();
    QString reason;
    // The window that shows a wait keeps the events going; here the holder renews from them.
    const Progress shown([](const ProgressStep &) { QCoreApplication::processEvents(); });
    QVERIFY(!screen->borrow(kLent, &reason, shown));
    QVERIFY2(reason.startsWith(u"Terminal 127.0.0.2, terminalleri yoklayan süreçten (servis, "_s)
                 && reason.contains(u"15 saniye içinde bırakıldığı bildirilmedi"_s),
             qPrintable(reason));
    // The failed request is withdrawn, so that a holder does not let the terminal go later for a
    // screen that has given up.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALISTEGI"_s).toInt(), 0);
    QVERIFY(!screen->hasBorrowed());
}

void TestTerminalLoans::screenOfWatchingWindowGetsItsTerminal()
{
    // The settings screen's connection test goes to port 4370: the second terminal is moved to
    // an address of its own in 127/8 there, so that it meets no other test's.
    const quint32 r = QRandomGenerator::global()->generate();
    // Example: r = 0x12345678 gives 127.52.86.120. The mask 0xfe keeps the last part even and at
    // most 254, and qMax lifts 0 to 1, so neither 0 nor 255 ends the address.
    const QString address
        = u"127.%1.%2.%3"_s.arg((r >> 16) & 0xff).arg((r >> 8) & 0xff).arg(qMax(1u, r & 0xfe));
    // Takes the place of the emulator from init(), since the second terminal has to listen on
    // 4370. It gets a state file of its own, so nothing carries over.
    m_emulator = std::make_unique<EmulatorHost>();
    QVERIFY(m_emulator->start({{u"first"_s, u"zk"_s, QHostAddress(u"127.0.0.1"_s), 0},
                               {u"second"_s, u"zk"_s, QHostAddress(address), 4370}},
                              m_dir->filePath(u"state-4370.json"_s)));
    // The row from init() names a port of the replaced emulator.
    QVERIFY(m_db->exec(u"DELETE FROM BAGLANTI"_s));
    // The settings screen tests its current row, the first one.
    addTerminal(1, address, 4370);
    // The rows are the other way round from the emulator: row 1 is its terminal 1 and row 2 its
    // terminal 0, which the calls of present() below rely on.
    addTerminal(2, u"127.0.0.1"_s, m_emulator->port(0));
    Service service;
    QVERIFY2(startService(service), qPrintable(service.log));

    // A window on the same file, signed in: it watches, the service polls.
    DataModule dm(m_db->settings());
    ScriptedDialogs dialogs;
    auto window = watchingWindow(dm, dialogs);
    QVERIFY(window);

    QString messages;
    // -1 marks a value that was never taken. Starting from 0, the check that nothing was recorded
    // would pass even if the steps below had not run.
    int recordedWhileTested = -1, otherRecorded = -1;
    // Queued before the screen opens, because runCommandOf() returns only when it has closed; the
    // steps run in the screen's own event loop.
    QTimer::singleShot(0, this, [&] {
        QWidget *screen = QApplication::activeModalWidget();
        QVERIFY(screen);
        screen->findChild<QPushButton *>(u"testButton"_s)->click();
        messages = screen->findChild<QTextEdit *>()->toPlainText();
        // 21 on the terminal the screen has, 22 on the other one.
        QVERIFY(present(1, u"21"_s));
        QVERIFY(present(0, u"22"_s));
        QTRY_VERIFY_WITH_TIMEOUT(recorded(u"22"_s) == 1, 30000);
        otherRecorded = recorded(u"22"_s);
        QTest::qWait(kSomeTicksMs);
        recordedWhileTested = recorded(u"21"_s);
        screen->findChild<QPushButton *>(u"testButton"_s)->click();
        screen->close();
    });
    runCommandOf(*window, CommandMap::Screen::TerminalSettings);
    QVERIFY2(messages.contains(u"Bağlantı Kuruldu"_s), qPrintable(messages));
    QCOMPARE(otherRecorded, 1);
    QCOMPARE(recordedWhileTested, 0);
    // The passage made during the test of the connection was not lost: the service fetches it
    // after the screen has closed.
    QTRY_VERIFY_WITH_TIMEOUT(recorded(u"21"_s) == 1, 30000);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALISTEGI"_s).toInt(), 0);
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
    window.reset();
    stop(service);
}

// Gives null if the database does not open, the window does not start or the label does not name a
// service in time, so a caller has to check the result before using it.
std::unique_ptr<MainWindow> TestTerminalLoans::watchingWindow(DataModule &dm,
                                                              ScriptedDialogs &dialogs)
{
    QString error;
    if (!dm.open(&error))
        return nullptr;
    auto window = MainWindowWiring::create(dm, dialogs, [&dm](QWidget *) {
        dm.session().loginAccepted = true;
        dm.session().activeInstitutionCode = u"1"_s;
    });
    if (!window->start())
        return nullptr;
    auto *holder = window->statusBar()->findChild<QLabel *>(u"terminalHolderLabel"_s);
    QElapsedTimer waited;
    waited.start();
    // qWait() keeps events running, without which the label could not change. The wait ends after
    // about 10 seconds.
    while (!holder->text().startsWith(u"Turnikeler: servis, "_s) && waited.elapsed() < 10000)
        QTest::qWait(50);
    // The move has to be written out: inside a conditional expression a local is not moved by
    // itself, and a unique_ptr cannot be copied.
    return holder->text().startsWith(u"Turnikeler: servis, "_s) ? std::move(window) : nullptr;
}

// Finds the command by its screen, so the tests do not depend on the order of the list. For a
// modal screen the call returns only after it has closed.
void TestTerminalLoans::runCommandOf(MainWindow &window, CommandMap::Screen screen)
{
    const auto &commands = CommandMap::commands();
    for (int i = 0; i < commands.size(); ++i) {
        if (commands.at(i).screen == screen)
            window.runCommand(i);
    }
}

void TestTerminalLoans::healthPageOfWatchingWindowReadsClocks()
{
    // The page reads every terminal's clock, through controls of the desk's own: it borrows
    // each from the service, and the service polls them again once it closed.
    addTerminal(2, kLent, m_emulator->port(1));
    // Only the second clock is put ahead, so the two rows must differ, which shows that each was
    // read from its own terminal.
    EmulatorFaults ahead;
    ahead.clockOffsetSecs = 3600;
    m_emulator->setFaults(1, ahead);
    Service service;
    QVERIFY2(startService(service), qPrintable(service.log));
    DataModule dm(m_db->settings());
    ScriptedDialogs dialogs;
    const auto window = watchingWindow(dm, dialogs);
    QVERIFY(window);
    QStringList drifts;
    int lentWhileOpen = -1;
    // The page borrows the terminals before it shows: it is answered once it is up.
    QTimer watcher;
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, this, [&] {
        QWidget *page = QApplication::activeModalWidget();
        if (!page || page->objectName() != u"terminalHealthDialog"_s)
            return;
        watcher.stop();
        // Counted while the page is open: requests with ONAY filled are those the service has
        // confirmed, and both terminals must be among them.
        lentWhileOpen = m_db->scalar(u"SELECT COUNT(*) FROM TERMINALISTEGI WHERE ONAY IS NOT"
                                     " NULL"_s)
                            .toInt();
        auto *table = page->findChild<QTableView *>(u"terminalHealthTable"_s);
        for (int row = 0; row < table->model()->rowCount(); ++row)
            drifts << table->model()->index(row, TerminalHealthModel::SaatFarki).data().toString();
        page->findChild<QPushButton *>(u"closeButton"_s)->click();
    });
    watcher.start();
    runCommandOf(*window, CommandMap::Screen::TerminalHealth);
    QCOMPARE(lentWhileOpen, 2);
    QCOMPARE(drifts, (QStringList{u"yok"_s, u"3.600 sn ileri"_s}));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALISTEGI"_s).toInt(), 0);
    // Presented after the page has closed. Both being recorded shows that the service has each
    // terminal back.
    QVERIFY(present(0, u"21"_s));
    QVERIFY(present(1, u"22"_s));
    QTRY_VERIFY_WITH_TIMEOUT(recorded(u"21"_s) == 1 && recorded(u"22"_s) == 1, 30000);
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
}

void TestTerminalLoans::registryChangesReachTheService_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("added") << u"added"_s;
    QTest::newRow("address mended") << u"mended"_s;
    QTest::newRow("deleted") << u"deleted"_s;
}

void TestTerminalLoans::registryChangesReachTheService()
{
    QFETCH(QString, change);
    // This row has to exist before the service starts, so that the later change reaches a service
    // already running with the old value.
    if (change == u"mended"_s)
        addTerminal(2, kLent, 1); // nothing listens there
    if (change == u"deleted"_s)
        addTerminal(2, kLent, m_emulator->port(1));
    Service service;
    QVERIFY2(startService(service), qPrintable(service.log));
    // Reads the number of terminals that the service keeps with its lease, which tells when it has
    // taken up a changed list.
    const auto terminalsInLease = [this] {
        return m_db->scalar(u"SELECT TERMINALSAYISI FROM TERMINALKIRASI"_s).toInt();
    };
    QElapsedTimer changed;
    if (change == u"deleted"_s) {
        QVERIFY(present(1, u"22"_s));
        QTRY_VERIFY_WITH_TIMEOUT(recorded(u"22"_s) == 1, 30000);
        QVERIFY(m_db->exec(u"DELETE FROM BAGLANTI WHERE SIRA = 2"_s));
        changed.start();
        // The test waits for the service to drop the terminal before presenting 23; until then a
        // tick could still rightly read it.
        QTRY_VERIFY_WITH_TIMEOUT(terminalsInLease() == 1, 30000);
        qInfo("terminal dropped %lld ms after its row was deleted", changed.elapsed());
        QVERIFY(present(1, u"23"_s));
        QTest::qWait(kSomeTicksMs);
        QCOMPARE(recorded(u"23"_s), 0);
    } else {
        // Presented while the service cannot reach the terminal. After the change this same
        // passage has to arrive, so it was kept in the terminal and not lost.
        QVERIFY(present(1, u"22"_s));
        QTest::qWait(kSomeTicksMs);
        QCOMPARE(recorded(u"22"_s), 0);
        if (change == u"added"_s)
            addTerminal(2, kLent, m_emulator->port(1));
        else
            QVERIFY(m_db->exec(u"UPDATE BAGLANTI SET IPPORT = ? WHERE SIRA = 2"_s,
                               {QString::number(m_emulator->port(1))}));
        // Started after the row has changed, so the logged time covers only what the service needs
        // to notice and poll.
        changed.start();
        QTRY_VERIFY_WITH_TIMEOUT(recorded(u"22"_s) == 1, 60000);
        qInfo("terminal %s: polled %lld ms after the change (lease %lld ms)", qPrintable(change),
              changed.elapsed(), PassageLease::kLeaseMs);
        QTRY_COMPARE_WITH_TIMEOUT(terminalsInLease(), 2, 10000);
    }
    // The other terminal went on all along.
    QVERIFY(present(0, u"25"_s));
    QTRY_VERIFY_WITH_TIMEOUT(recorded(u"25"_s) == 1, 30000);
    stop(service);
}

void TestTerminalLoans::downloadOfWatchingDeskRunsInService()
{
    // Changed before the service starts, so it finds the institution offline from its first tick.
    QVERIFY(m_db->exec(u"UPDATE KOOPERATIF SET TEL1 = 'Ofline'"_s));
    Service service;
    QVERIFY2(startService(service), qPrintable(service.log));
    QVERIFY(present(0, u"21"_s));
    QVERIFY(present(0, u"22"_s));
    QTest::qWait(kSomeTicksMs);
    QCOMPARE(recorded(u"21"_s), 0); // an offline institution's ticks read nothing
    auto watching = desk();
    QString error;
    // An empty result means failure, with the reason in error; otherwise it holds the text for the
    // user.
    const std::optional<QString> result = watching->download(&error);
    QVERIFY2(result, qPrintable(error));
    QCOMPARE(*result, u"Terminallerden veriler alındı: 2 geçiş kaydedildi."_s);
    // Checked without waiting: when download() returns, the service must have recorded both
    // passages already.
    QCOMPARE(recorded(u"21"_s), 1);
    QCOMPARE(recorded(u"22"_s), 1);
    // The request for the download has to be cleared away like that for a loan.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALISTEGI"_s).toInt(), 0);
    stop(service);
}

QTEST_MAIN(TestTerminalLoans)
#include "tst_terminalloans.moc"
