// Terminals that wake the window's passage work: a presentation is judged by a tick the
// terminal asked for, with the polling timer stopped; a terminal that sends notices without
// pause (and has nothing behind them) makes a bounded number of ticks and holds up no other
// terminal; a terminal that sends none is still read by the timer.
#include "DataModule.h"
#include "EmulatorHost.h"
#include "FixedClock.h"
#include "LiveWindowFixture.h"
#include "MainWindow.h"
#include "PassageWorkWait.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "WakeGate.h"

#include <QStatusBar>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTerminalWake : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void presentationWakesTheWork_data();
    void presentationWakesTheWork();
    void floodingTerminalStarvesNoOther();
    void terminalWithoutNoticesIsReadByTheTimer();
    void longNoticeIsSaidInTheStatusBar();

private:
    // The database with persons 21 to 26 and one registry row per emulated terminal, all of
    // `family` ("zk" or "smackbio"); `faults` apply to terminal 1 from before the start.
    void setUp(const QString &family, int terminals, const EmulatorFaults &faults = {});
    std::unique_ptr<MainWindow> startedWindow();
    bool present(int terminal, int user);
    QString recordedUsers();
    int count(const QString &table);

    const QDateTime m_start{QDate(2024, 3, 7), QTime(9, 30)};
    FixedClock m_clock{m_start};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EmulatorHost> m_emulator;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
    int m_presented = 0;
};

void TestTerminalWake::setUp(const QString &family, int terminals, const EmulatorFaults &faults)
{
    m_clock.set(m_start);
    m_presented = 0;
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_emulator = std::make_unique<EmulatorHost>();
    QList<EmulatedTerminalConfig> configs;
    for (int i = 1; i <= terminals; ++i)
        configs.append({u"t%1"_s.arg(i), family, QHostAddress::LocalHost, 0});
    QVERIFY(m_emulator->start(configs, QString()));
    m_emulator->setFaults(0, faults);
    QVERIFY(LiveWindowFixture::seedPersons(*m_db));
    const QString password = family == u"zk"_s ? u"ZKSOFTWARE"_s : u"SMACKBIO"_s;
    for (int i = 1; i <= terminals; ++i)
        QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO,"
                           " PASSWORD, DURUMU) VALUES (?, ?, '127.0.0.1', ?, 'Parmak İzi"
                           " Okuyucu', ?, 'Giriş')"_s,
                           {i, u"Turnike %1"_s.arg(i), QString::number(m_emulator->port(i - 1)),
                            password}));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
    m_dialogs.clear();
}

void TestTerminalWake::cleanup()
{
    m_dm.reset();
    m_emulator.reset();
    m_db.reset();
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestTerminalWake::startedWindow()
{
    auto window = LiveWindowFixture::startedWindow(*m_dm, m_dialogs, m_clock);
    // Only a terminal's wake-up asks for a tick from here on.
    if (window)
        window->pollTimer().stop();
    return window;
}

bool TestTerminalWake::present(int terminal, int user)
{
    PresentRequest request;
    request.user = QString::number(user);
    request.setTime(m_start.addSecs(-60 + ++m_presented));
    return m_emulator->present(terminal - 1, request);
}

QString TestTerminalWake::recordedUsers()
{
    return LiveWindowFixture::recordedUsers(*m_db);
}

int TestTerminalWake::count(const QString &table)
{
    return m_db->scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toInt();
}

void TestTerminalWake::presentationWakesTheWork_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("ZKTeco") << u"zk"_s;
    QTest::newRow("SmackBio") << u"smackbio"_s;
}

// With the timer stopped, every tick is one a terminal asked for: each presentation is judged,
// with its feedback, and each by a tick of its own.
void TestTerminalWake::presentationWakesTheWork()
{
    QFETCH(QString, family);
    setUp(family, 1);
    auto window = startedWindow();
    QVERIFY(window);
    QSignalSpy ended(window.get(), &MainWindow::passageWorkEnded);
    QSignalSpy timer(&window->pollTimer(), &QTimer::timeout);
    QVERIFY(present(1, 21));
    QTRY_VERIFY_WITH_TIMEOUT(m_emulator->signalLines(0).size() == 1, PassageWorkWait::kBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), PassageWorkWait::kBoundMs);
    QVERIFY(present(1, 22));
    QTRY_VERIFY_WITH_TIMEOUT(m_emulator->signalLines(0).size() == 2, PassageWorkWait::kBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() >= 2, PassageWorkWait::kBoundMs);
    QCOMPARE(timer.size(), 0);
    QCOMPARE(recordedUsers(), u"21 22"_s);
    for (const QString &line : m_emulator->signalLines(0))
        QVERIFY2(line.startsWith(u"opened "_s), qPrintable(line));
    QCOMPARE(count(u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL"_s), 0);
    // The last clear is noted by the next tick.
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(count(u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

// Terminal 2 sends 10,000 notices a second with nothing behind them. Terminal 1's presentations
// are judged all the same, none lost, and terminal 2 makes at most one tick per gap.
void TestTerminalWake::floodingTerminalStarvesNoOther()
{
    setUp(u"zk"_s, 2);
    auto window = startedWindow();
    QVERIFY(window);
    EmulatorFaults flood;
    flood.noticeFlood = 10'000;
    m_emulator->setFaults(1, flood);
    QSignalSpy ended(window.get(), &MainWindow::passageWorkEnded);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int user = 21; user <= 25; ++user) {
        QVERIFY(present(1, user));
        QTRY_VERIFY_WITH_TIMEOUT(m_emulator->signalLines(0).size() == user - 20,
                                 PassageWorkWait::kBoundMs);
    }
    QTest::qWait(200); // the flood goes on a while with nothing to read
    const qint64 ms = elapsed.elapsed();
    const int ticks = int(ended.size());
    m_emulator->setFaults(1, {});
    QVERIFY2(ticks <= ms / WakeGate::kGapMs + 1 + 5,
             qPrintable(u"%1 ticks in %2 ms"_s.arg(ticks).arg(ms)));
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(recordedUsers(), u"21 22 23 24 25"_s);
    QCOMPARE(m_emulator->signalLines(1).size(), 0);
    QCOMPARE(count(u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

// A terminal of old sends no notice: nothing wakes the work for it, and the timer's tick reads
// its record as before.
void TestTerminalWake::terminalWithoutNoticesIsReadByTheTimer()
{
    EmulatorFaults old;
    old.noNotices = true;
    setUp(u"zk"_s, 1, old);
    auto window = startedWindow();
    QVERIFY(window);
    QSignalSpy ended(window.get(), &MainWindow::passageWorkEnded);
    QVERIFY(present(1, 21));
    QTest::qWait(4 * WakeGate::kGapMs);
    QCOMPARE(ended.size(), 0);
    QCOMPARE(count(u"ISLEM"_s), 0);
    window->pollTimer().setInterval(50);
    window->pollTimer().start();
    QTRY_VERIFY_WITH_TIMEOUT(m_emulator->signalLines(0).size() == 1, PassageWorkWait::kBoundMs);
    window->pollTimer().stop();
    QCOMPARE(recordedUsers(), u"21"_s);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

// A notice far longer than allowed is dropped: said once in the status bar, in no box that would
// stop the polling, and the record behind it is read by the next tick.
void TestTerminalWake::longNoticeIsSaidInTheStatusBar()
{
    EmulatorFaults longNotices;
    longNotices.noticePadBytes = 4096;
    setUp(u"zk"_s, 1, longNotices);
    auto window = startedWindow();
    QVERIFY(window);
    QVERIFY(present(1, 21));
    QVERIFY(present(1, 22));
    QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().contains(u"bayttan uzun"_s),
                             PassageWorkWait::kBoundMs);
    QVERIFY2(window->statusBar()->currentMessage().startsWith(u"1. terminal: "_s),
             qPrintable(window->statusBar()->currentMessage()));
    QCOMPARE(count(u"ISLEM"_s), 0);
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(recordedUsers(), u"21 22"_s);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

QTEST_MAIN(TestTerminalWake)
#include "tst_terminalwake.moc"
