// The main window's passage work on its thread, with the window's real parts against an emulated
// ZKTeco terminal on loopback: the window goes on while a terminal stalls, an open screen leaves
// the polling running, the timer's ticks record every passage once and in order, and a
// window closed during a tick ends it cleanly.
#include "DataModule.h"
#include "EmulatorHost.h"
#include "FixedClock.h"
#include "InsideNowModel.h"
#include "LiveWindowFixture.h"
#include "MainWindow.h"
#include "PassageTableModel.h"
#include "PassageWorkWait.h"
#include "ScriptedDialogs.h"
#include "TerminalGridModel.h"
#include "TerminalReconnector.h"
#include "TestDatabase.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QtTest>

Q_DECLARE_METATYPE(CommandMap::Screen)

using namespace Qt::StringLiterals;

class TestPassageWork : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowGoesOnWhileTerminalStalls();
    void screensLeavePollingRunning_data();
    void screensLeavePollingRunning();
    void terminalScreenBorrowsFromThisDesk();
    void timerTicksRecordEveryPassageOnceInOrder();
    void windowClosedDuringTickEndsIt();
    void passagesOfOneTickAreShownTogether();

private:
    std::unique_ptr<MainWindow> startedWindow();
    // Every answer a quarter of the request timeout late: slow, within the bound.
    void answerSlowly();
    bool present(int user, int second);
    QString recordedUsers();
    int count(const QString &table);
    static int commandOf(CommandMap::Screen screen);

    const QDateTime m_start{QDate(2024, 3, 7), QTime(9, 30)};
    FixedClock m_clock{m_start};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EmulatorHost> m_emulator;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
};

void TestPassageWork::init()
{
    m_clock.set(m_start);
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_emulator = std::make_unique<EmulatorHost>();
    QVERIFY(m_emulator->start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}},
                              m_dir->filePath(u"state.json"_s)));
    QVERIFY(LiveWindowFixture::seedPersons(*m_db));
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD,"
                       " DURUMU) VALUES (1, 'Turnike 1', '127.0.0.1', ?, 'Parmak İzi Okuyucu',"
                       " 'ZKSOFTWARE', 'Giriş')"_s,
                       {QString::number(m_emulator->port())}));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
    m_dialogs.clear();
}

void TestPassageWork::cleanup()
{
    m_dm.reset();
    m_emulator.reset();
    m_db.reset();
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestPassageWork::startedWindow()
{
    return LiveWindowFixture::startedWindow(*m_dm, m_dialogs, m_clock);
}

void TestPassageWork::answerSlowly()
{
    EmulatorFaults slow;
    slow.delayMs = m_db->settings().terminalRequestTimeoutMs() / 4;
    m_emulator->setFaults(0, slow);
}

bool TestPassageWork::present(int user, int second)
{
    PresentRequest request;
    request.user = QString::number(user);
    request.setTime(m_start.addSecs(-60 + second));
    return m_emulator->present(0, request);
}

QString TestPassageWork::recordedUsers()
{
    return LiveWindowFixture::recordedUsers(*m_db);
}

int TestPassageWork::count(const QString &table)
{
    return m_db->scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toInt();
}

int TestPassageWork::commandOf(CommandMap::Screen screen)
{
    const QList<CommandMap::Command> &commands = CommandMap::commands();
    for (int i = 0; i < commands.size(); ++i) {
        if (commands.at(i).screen == screen)
            return i;
    }
    return -1;
}

void TestPassageWork::windowGoesOnWhileTerminalStalls()
{
    auto window = startedWindow();
    QVERIFY(window);
    TerminalGridModel *grid = window->terminalModel();
    QCOMPARE(grid->data(grid->index(0, TerminalGridModel::Durumu)).toString(), u"Bağlandı"_s);
    // Every answer comes later than the request timeout allows: the tick waits out its bound.
    EmulatorFaults stalled;
    stalled.delayMs = 3 * m_db->settings().terminalRequestTimeoutMs();
    m_emulator->setFaults(0, stalled);
    QVERIFY(present(21, 1));

    QStringList happened;
    QSignalSpy ended(window.get(), &MainWindow::passageWorkEnded);
    connect(window.get(), &MainWindow::passageWorkEnded, this,
            [&happened] { happened << u"tick ended"_s; });
    window->pollTick();
    QTimer::singleShot(0, this, [&happened] { happened << u"window's timer"_s; });
    QVERIFY(ended.wait(PassageWorkWait::kBoundMs));
    QCOMPARE(happened, (QStringList{u"window's timer"_s, u"tick ended"_s}));
    // The tick found the link gone, and nothing was recorded or lost: the record waits on the
    // terminal for a tick that reaches it.
    QVERIFY(grid->data(grid->index(0, TerminalGridModel::Durumu)).toString() != u"Bağlandı"_s);
    QCOMPARE(count(u"ISLEM"_s), 0);
    // Tried again once its wait is over, it is connected and the record arrives.
    m_emulator->setFaults(0, {});
    // The attempt started while it stalled must end first, on its own thread.
    for (int i = 0; i < 1000 && count(u"ISLEM"_s) == 0; ++i) {
        QTest::qWait(10);
        m_clock.set(m_clock.now().addSecs(TerminalReconnector::kLongestRetryMs / 1000));
        QVERIFY(PassageWorkWait::tick(*window));
    }
    QCOMPARE(recordedUsers(), u"21"_s);
    QCOMPARE(window->passageModel()->rowCount(), 1);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

void TestPassageWork::screensLeavePollingRunning_data()
{
    QTest::addColumn<CommandMap::Screen>("screen");
    QTest::newRow("Toplu Tuvalet Hakkı Ver") << CommandMap::Screen::BulkAllowance;
    QTest::newRow("Tuvalet Hareket Giriş") << CommandMap::Screen::ManualPassage;
    QTest::newRow("Personel Geçiş Raporları") << CommandMap::Screen::PassageReports;
    QTest::newRow("Sql Ekranı") << CommandMap::Screen::SqlScreen;
    // A terminal screen that has not opened a terminal borrows none.
    QTest::newRow("Cihazdaki Tüm Bilgileri Sil") << CommandMap::Screen::DeviceClear;
}

void TestPassageWork::screensLeavePollingRunning()
{
    // Identifications presented while a screen stayed open used to get no answer until it
    // closed, and then the turnstile opened for whoever stood there. Now each is judged by the
    // next tick. The screen stays open VELINDO_SCREEN_OPEN_MS (30000 for the long run).
    QFETCH(CommandMap::Screen, screen);
    const int openMs = qEnvironmentVariableIntValue("VELINDO_SCREEN_OPEN_MS") > 0
                           ? qEnvironmentVariableIntValue("VELINDO_SCREEN_OPEN_MS")
                           : 4 * 1500;
    auto window = startedWindow();
    QVERIFY(window);
    int presented = 0, second = 0, judgedLate = 0;
    window->setScreen(screen, [&](QWidget *) {
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < openMs) {
            const int before = count(u"ISLEM"_s);
            QSignalSpy ended(window.get(), &MainWindow::passageWorkEnded);
            QVERIFY(present(21 + presented % 6, ++second));
            ++presented;
            // The tick under way may have read the terminal before the identification came;
            // the one after it reads it.
            while (ended.size() < 2 && count(u"ISLEM"_s) == before)
                QVERIFY(ended.wait(PassageWorkWait::kBoundMs));
            if (count(u"ISLEM"_s) != before + 1)
                ++judgedLate;
        }
    });
    window->pollTimer().start();
    window->runCommand(commandOf(screen));
    QVERIFY(presented >= 2);
    qInfo("%d identifications while the screen stayed open %d ms, %d judged later than the next"
          " tick",
          presented, openMs, judgedLate);
    QCOMPARE(judgedLate, 0);
    QCOMPARE(count(u"ISLEM"_s), presented);
    // Every one got its answer at the turnstile while the screen was open.
    QCOMPARE(m_emulator->signalLines(0).size(), presented);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

void TestPassageWork::terminalScreenBorrowsFromThisDesk()
{
    // The settings screen's connection test goes to port 4370: the terminal gets an address of
    // its own in 127/8, so that it meets no other test's.
    const quint32 r = QRandomGenerator::global()->generate();
    const QHostAddress address(
        u"127.%1.%2.%3"_s.arg((r >> 16) & 0xff).arg((r >> 8) & 0xff).arg(qMax(1u, r & 0xfe)));
    m_emulator = std::make_unique<EmulatorHost>();
    QVERIFY(m_emulator->start({{u"zk"_s, u"zk"_s, address, 4370}},
                              m_dir->filePath(u"state-4370.json"_s)));
    QVERIFY(m_db->exec(u"UPDATE BAGLANTI SET IPADRES = ?, IPPORT = '4370'"_s, {address.toString()}));
    auto window = startedWindow();
    QVERIFY(window);
    TerminalGridModel *grid = window->terminalModel();
    const auto state = [grid] {
        return grid->data(grid->index(0, TerminalGridModel::Durumu)).toString();
    };
    QCOMPARE(state(), u"Bağlandı"_s);
    window->pollTimer().start();

    QString stateWhileTested, messages;
    int recordedWhileTested = -1;
    QTimer::singleShot(0, this, [&] {
        QWidget *screen = QApplication::activeModalWidget();
        QVERIFY(screen);
        screen->findChild<QPushButton *>(u"testButton"_s)->click();
        messages = screen->findChild<QTextEdit *>()->toPlainText();
        // The timer's ticks go on; the terminal the screen has is left alone.
        QVERIFY(present(21, 1));
        QSignalSpy ended(window.get(), &MainWindow::passageWorkEnded);
        while (ended.size() < 3)
            QVERIFY(ended.wait(PassageWorkWait::kBoundMs));
        recordedWhileTested = count(u"ISLEM"_s);
        stateWhileTested = state();
        screen->findChild<QPushButton *>(u"testButton"_s)->click();
        screen->close();
    });
    window->runCommand(commandOf(CommandMap::Screen::TerminalSettings));
    QVERIFY2(messages.contains(u"Bağlantı Kuruldu"_s), qPrintable(messages));
    QCOMPARE(stateWhileTested, u"Ekranda kullanılıyor"_s);
    QCOMPARE(recordedWhileTested, 0);
    // Back with this desk's worker at once, and read by the next tick.
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(state(), u"Bağlandı"_s);
    QCOMPARE(recordedUsers(), u"21"_s);
    QCOMPARE(count(u"TERMINALISTEGI"_s), 0);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

void TestPassageWork::timerTicksRecordEveryPassageOnceInOrder()
{
    auto window = startedWindow();
    QVERIFY(window);
    // Ticks asked for faster than the slowed terminal lets them end: the ones asked meanwhile
    // are dropped, never stacked.
    EmulatorFaults slow;
    slow.delayMs = 20;
    m_emulator->setFaults(0, slow);
    QSignalSpy recordedRows(window->passageModel(), &QAbstractItemModel::rowsInserted);
    for (int user = 21; user <= 23; ++user)
        QVERIFY(present(user, user));
    window->pollTimer().setInterval(1);
    QTRY_VERIFY_WITH_TIMEOUT(count(u"ISLEM"_s) >= 3, PassageWorkWait::kBoundMs);
    for (int user = 24; user <= 26; ++user)
        QVERIFY(present(user, user));
    QTRY_VERIFY_WITH_TIMEOUT(window->passageModel()->rowCount() == 6, PassageWorkWait::kBoundMs);
    window->pollTimer().stop();
    QVERIFY(PassageWorkWait::tick(*window));

    QCOMPARE(recordedUsers(), u"21 22 23 24 25 26"_s);
    QCOMPARE(window->passageModel()->rowCount(), 6);
    QCOMPARE(window->passageModel()->text(0, PassageTableModel::Aciklama),
             u"Giriş İzni Verildi Teşekkürler"_s);
    QCOMPARE(m_emulator->signalLines(0),
             QStringList(6, u"opened SignalState(1,0) SignalCode(0) SignalState(1,1)"_s));
    QCOMPARE(count(u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QVERIFY(!recordedRows.isEmpty());
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

void TestPassageWork::windowClosedDuringTickEndsIt()
{
    auto window = startedWindow();
    QVERIFY(window);
    answerSlowly();
    QVERIFY(present(21, 1));
    QVERIFY(present(22, 2));
    QSignalSpy ended(window.get(), &MainWindow::passageWorkEnded);
    window->pollTick();
    window->close();
    // The tick in flight ends before the window does: what it read is recorded, once.
    window.reset();
    QCOMPARE(ended.size(), 0);
    QCOMPARE(recordedUsers(), u"21 22"_s);
    QCOMPARE(count(u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QCOMPARE(m_emulator->signalLines(0).size(), 2);

    // The next start finds nothing left to record.
    m_emulator->setFaults(0, {});
    window = startedWindow();
    QVERIFY(window);
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(recordedUsers(), u"21 22"_s);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

void TestPassageWork::passagesOfOneTickAreShownTogether()
{
    auto window = startedWindow();
    QVERIFY(window);
    for (int user = 21; user <= 25; ++user)
        QVERIFY(present(user, user));
    QSignalSpy inserted(window->passageModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy insideRead(window->insideModel(), &InsideNowModel::refreshed);
    QSignalSpy ended(window.get(), &MainWindow::passageWorkEnded);
    window->pollTimer().stop();
    window->pollTick();
    // The window's thread is kept from its events until the worker has recorded all five: by
    // then the worker has told every passage, and the window has shown none.
    QElapsedTimer held;
    held.start();
    while (count(u"ISLEM"_s) < 5 && held.elapsed() < PassageWorkWait::kBoundMs)
        QThread::msleep(20);
    QCOMPARE(inserted.size(), 0);
    QVERIFY(ended.wait(PassageWorkWait::kBoundMs));
    // One read of what is new, however many passages the tick brought; the newest on top.
    QCOMPARE(recordedUsers(), u"21 22 23 24 25"_s);
    QCOMPARE(inserted.size(), 1);
    // The persons inside are read on the worker's connection and shown when they arrive.
    QTRY_COMPARE(insideRead.size(), 1);
    QCOMPARE(window->insideModel()->rowCount(), 5);
    QCOMPARE(window->passageModel()->rowCount(), 5);
    QCOMPARE(window->passageModel()->text(0, PassageTableModel::ParmakIziNo), u"25"_s);
    QVERIFY2(m_dialogs.shown().isEmpty(), qPrintable(m_dialogs.texts().join(u'\n')));
}

QTEST_MAIN(TestPassageWork)
#include "tst_passagework.moc"
