// `velindo --serve` as real processes: services on several desks of one database served by
// Firebird's own server, with emulated terminals of each family (the emulator as a process); the holder killed and taken
// over; a window beside a service; the starts a service must refuse.
#include "DataModule.h"
#include "EmulatorControl.h"
#include "FirebirdServer.h"
#include "LoginService.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "PassageLease.h"
#include "PassageTableModel.h"
#include "PollerFixture.h"
#include "ProgramProcesses.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <array>
#include <csignal>
#include <deque>
#include <span>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PollerFixture::Kind)

namespace {
const auto kHolding = u"<6>Terminaller bu serviste yoklanıyor."_s;
const auto kWaiting = u"Terminalleri başka bir süreç yokluyor"_s;

QString emulatorProgram()
{
    return qEnvironmentVariable("VELINDO_TEST_BINARY_DIR")
           + u"/tools/terminal-emulator/terminal-emulator"_s;
}

} // namespace

class TestService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cannotStart_data();
    void cannotStart();
    void takeoverAfterKillLosesAndDoublesNothing_data();
    void takeoverAfterKillLosesAndDoublesNothing();
    void windowWaitsBesideTheService();
    void watchingWindowsShowTheServicePassages_data();
    void watchingWindowsShowTheServicePassages();
    void serviceOfAnotherInstitutionIsRefused();
    void twoDesksOnTheHostDoubleNothing();
    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();

private:
    void seedHost(PollerFixture::Kind kind);
    std::unique_ptr<TestDatabase> makeDesk(const QStringList &more = {});
    bool present(const QString &user, QDateTime at);
    int passages();
    // Every presented user@time recorded once, none lost, none doubled.
    void checkExactlyOnce(const QStringList &wanted);
    // Waits until the host holds `count` passages.
    bool waitForPassages(int count, int timeoutMs = 30000);

    // A window on `desk`, signed in to the host with the fallback user.
    std::unique_ptr<MainWindow> windowOnHost(TestDatabase &desk, DataModule &dm,
                                             ScriptedDialogs &dialogs);

    std::unique_ptr<FirebirdServer> m_server;
    std::unique_ptr<QProcess> m_emulator;
    QString m_emulatorAddress; // "127.0.0.1:port"
    std::unique_ptr<TestDatabase> m_host;
    std::vector<std::unique_ptr<TestDatabase>> m_desks;
    QTemporaryDir m_state;
    bool m_local = false; // the host's database is a local file, not served
    int m_cases = 0;
};

void TestService::initTestCase()
{
    QVERIFY(QFileInfo::exists(velindoProgram()));
}

void TestService::init()
{
    const QByteArray test = QTest::currentTestFunction();
    if (test == "cannotStart")
        return;
    PollerFixture::Kind kind = PollerFixture::Kind::Zk;
    m_local = false;
    if (test == "takeoverAfterKillLosesAndDoublesNothing"
        || test == "watchingWindowsShowTheServicePassages") {
        QFETCH(PollerFixture::Kind, kind_);
        QFETCH(bool, local);
        kind = kind_;
        m_local = local;
    }
    if (m_local) {
        seedHost(kind);
        return;
    }
    SKIP_WITHOUT_FIREBIRD_SERVER();
    if (!m_server) {
        m_server = std::make_unique<FirebirdServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorText()));
    }
    seedHost(kind);
}

void TestService::cleanup()
{
    m_desks.clear();
    m_host.reset();
    if (m_emulator) {
        m_emulator->kill();
        m_emulator->waitForFinished(5000);
    }
    m_emulator.reset();
}

void TestService::seedHost(PollerFixture::Kind kind)
{
    const QString family = kind == PollerFixture::Kind::SmackBio ? u"smackbio"_s : u"zk"_s;
    m_emulator = std::make_unique<QProcess>();
    m_emulator->start(emulatorProgram(),
                      {u"serve"_s, u"--family"_s, family, u"--listen"_s, u"127.0.0.1:0"_s,
                       u"--state"_s, m_state.filePath(u"%1.json"_s.arg(++m_cases))});
    QVERIFY2(m_emulator->waitForStarted(10000), qPrintable(emulatorProgram()));
    while (!m_emulator->canReadLine() && m_emulator->state() == QProcess::Running)
        m_emulator->waitForReadyRead(10000);
    // "listening 127.0.0.1:0 port N zk"
    const QStringList words = QString::fromUtf8(m_emulator->readLine()).split(u' ');
    QVERIFY(words.size() >= 4 && words.at(0) == u"listening"_s);
    const QString port = words.at(3);
    m_emulatorAddress = u"127.0.0.1:"_s + port;
    m_host = std::make_unique<TestDatabase>();
    QVERIFY2(m_host->isValid(), qPrintable(m_host->errorText()));
    // On a local file this process stays attached beside the services, each on its own engine.
    if (!m_local)
        QVERIFY(m_host->attachThrough(m_server->port(), QString::fromLatin1(FirebirdServer::kUser),
                                      QString::fromLatin1(FirebirdServer::kPassword)));
    TestDatabase &h = *m_host;
    const QDate today = QDate::currentDate();
    QVERIFY(h.exec(
        u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Merkez', 'Online')"_s));
    QVERIFY(h.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, TUTAR2, "
                   "TUTAR3) VALUES (1, 'Gün', '00:00', '23:59:59', 1, 1, 1, 1)"_s));
    for (int i = 1; i <= 20; ++i) {
        QVERIFY(h.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (?, ?, 'Ayşe',"
                       " 'Yılmaz')"_s,
                       {i, 24 + i}));
        QVERIFY(h.exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR,"
                       " BASSAAT, BITSAAT) VALUES (?, ?, ?, ?, 'Gün', 1000, '00:00', '23:59:59')"_s,
                       {i, i, today.addDays(-1), today.addDays(1)}));
    }
    QVERIFY(
        h.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD, DURUMU,"
               " BAUDRATE) VALUES (1, 'Turnike 1', '127.0.0.1', ?, ?, ?, 'Giriş / Çıkış', 115200)"_s,
               {port,
                kind == PollerFixture::Kind::CardReader ? u"Kart Okuyucu"_s
                                                        : u"Parmak İzi Okuyucu"_s,
                kind == PollerFixture::Kind::SmackBio ? u"SMACKBIO"_s : u"ZKSOFTWARE"_s}));
}

// A desk: a local file whose first institution row names the server, its settings pointing at
// the host's database there. Each service runs on a desk of its own, as on its own machine.
std::unique_ptr<TestDatabase> TestService::makeDesk(const QStringList &more)
{
    auto desk = std::make_unique<TestDatabase>();
    if (!desk->isValid()
        || !desk->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, REGISTER) VALUES (1, 'Yerel', ?)"_s,
                       {m_server->address()}))
        return nullptr;
    for (const QString &statement : more) {
        if (!desk->exec(statement))
            return nullptr;
    }
    m_server->pointAt(desk->settings(), m_host->path());
    // The desk's program opens the file with an engine of its own.
    desk->db().close();
    return desk;
}

bool TestService::present(const QString &user, QDateTime at)
{
    // As the emulator's own "present" command does, with room for a loaded machine.
    TerminalTimeouts timeouts;
    timeouts.connectMs = 10000;
    timeouts.requestMs = 20000;
    EmulatorControl control(timeouts);
    QString host;
    quint16 port = 0;
    return parseHostPort(m_emulatorAddress, host, port) && control.open(host, port)
           && control.present({{u"user"_s, user},
                               {u"inout"_s, 0},
                               {u"at"_s, at.toString(u"dd.MM.yyyy HH:mm:ss"_s)}});
}

int TestService::passages()
{
    return m_host->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt();
}

bool TestService::waitForPassages(int count, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (passages() < count && waited.elapsed() < timeoutMs)
        QTest::qWait(100);
    return passages() == count;
}

void TestService::checkExactlyOnce(const QStringList &wanted)
{
    QStringList got = m_host
                          ->scalar(u"SELECT LIST(P, ' ') FROM (SELECT PARMAKIZINO || '@' ||"
                                   " SUBSTRING(CAST(COALESCE(GELISSAAT, CIKISSAAT) AS VARCHAR(20))"
                                   " FROM 1 FOR 5) AS P FROM ISLEM)"_s)
                          .toString()
                          .split(u' ', Qt::SkipEmptyParts);
    int lost = 0;
    for (const QString &passage : wanted)
        lost += got.removeOne(passage) ? 0 : 1;
    qInfo("presented %d: %d lost, %d doubled", int(wanted.size()), lost, int(got.size()));
    if (lost > 0)
        qInfo() << "left over:" << got;
    QCOMPARE(lost, 0);
    QCOMPARE(got.size(), 0);
}

void TestService::cannotStart_data()
{
    QTest::addColumn<QString>("databasePath");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no database") << u"YOK.GDB"_s << QStringList{}
                                 << u"<3>Veritabanı dosyası bulunamadı"_s;
    QTest::newRow("another machine's database")
        << u"192.0.2.1:/var/lib/velindo/DERNAMO.GDB"_s << QStringList{}
        << u"başka bir makinedeki veritabanını gösteriyor"_s;
    QTest::newRow("no such institution") << QString() << QStringList{u"--institution"_s, u"7"_s}
                                         << u"<3>Bu kodla bir kurum yok: 7"_s;
    QTest::newRow("not a database")
        << u"BOZUK.GDB"_s << QStringList{} << u"<3>Veritabanı açılamadı"_s;
    QTest::newRow("host with no server") << QString() << QStringList{u"--host"_s} << u"<3>"_s;
}

void TestService::cannotStart()
{
    QFETCH(QString, databasePath);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TestDatabase desk;
    QVERIFY(desk.isValid());
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close(); // nobody listens there
    QVERIFY(
        desk.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, REGISTER) VALUES (1, 'Yerel', ?)"_s,
                  {u"127.0.0.1/%1"_s.arg(port)}));
    if (databasePath == u"BOZUK.GDB"_s) {
        QFile garbage(desk.folder() + u"/BOZUK.GDB"_s);
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(8192, 'x')) == 8192);
    }
    if (!databasePath.isEmpty())
        desk.settings().setValue(u"DatabasePath"_s, databasePath.contains(u':')
                                                        ? databasePath
                                                        : desk.folder() + u'/' + databasePath);
    desk.settings().sync();
    desk.db().close();
    Service service;
    service.start(desk.settingsFile(), arguments);
    QVERIFY(service.process->waitForFinished(60000));
    QCOMPARE(service.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process->exitCode(), 1);
    QVERIFY2(service.read().contains(message), qPrintable(service.log));
}

void TestService::takeoverAfterKillLosesAndDoublesNothing_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind_");
    QTest::addColumn<bool>("wholeLease");
    QTest::addColumn<bool>("local");
    // The services run on one machine here; as on two machines, the standby waits the whole
    // lease, unless it may see that the holder's process ended.
    QTest::newRow("ZKTeco") << PollerFixture::Kind::Zk << true << false;
    QTest::newRow("SmackBio") << PollerFixture::Kind::SmackBio << true << false;
    QTest::newRow("card reader") << PollerFixture::Kind::CardReader << true << false;
    QTest::newRow("ZKTeco, ended process seen") << PollerFixture::Kind::Zk << false << false;
    // One local file shared by the services, the program's window and this process.
    QTest::newRow("local file, ZKTeco") << PollerFixture::Kind::Zk << true << true;
    QTest::newRow("local file, SmackBio") << PollerFixture::Kind::SmackBio << true << true;
    QTest::newRow("local file, card reader") << PollerFixture::Kind::CardReader << true << true;
}

void TestService::takeoverAfterKillLosesAndDoublesNothing()
{
    // Two services always run, one holding the lease and one waiting; each round presents
    // identifications, kills the holder with SIGKILL and starts a new waiting one. More rounds:
    // VELINDO_SERVICE_KILLS (scripts/proofs --only takeover).
    QFETCH(bool, wholeLease);
    const int kills = qMax(1, qEnvironmentVariableIntValue("VELINDO_SERVICE_KILLS"));
    qputenv("VELINDO_LEASE_WAIT_FULL", wholeLease ? "1" : "0");
    const auto unset = qScopeGuard([] { qunsetenv("VELINDO_LEASE_WAIT_FULL"); });
    std::deque<Service> services;
    auto startOne = [this, &services] {
        if (m_local) {
            services.emplace_back();
            services.back().start(m_host->settingsFile());
            return;
        }
        auto desk = makeDesk();
        QVERIFY(desk);
        services.emplace_back();
        services.back().start(desk->settingsFile(), {u"--host"_s});
        m_desks.push_back(std::move(desk));
    };
    // The window, not signed in, keeps the file open all along and never polls.
    std::unique_ptr<Window> window;
    if (m_local)
        window = std::make_unique<Window>(m_host->settingsFile());
    startOne();
    QVERIFY2(services.front().waitFor(kHolding), qPrintable(services.front().log));
    startOne();
    QVERIFY2(services.back().waitFor(kWaiting), qPrintable(services.back().log));

    QStringList wanted;
    // Card readers keep minutes: 20 persons a few seconds apart never share one.
    QDateTime at = QDateTime::currentDateTime().addSecs(-20 * kills - 100);
    int presented = 0;
    const auto presentNext = [&] {
        at = at.addSecs(4);
        const QString user = QString::number(25 + presented++ % 20);
        QVERIFY(present(user, at));
        wanted << user + u'@' + at.time().toString(u"hh:mm"_s);
    };
    qint64 slowestTakeoverMs = 0;
    for (int round = 0; round < kills; ++round) {
        for (int i = 0; i < 3; ++i)
            presentNext();
        QVERIFY2(waitForPassages(int(wanted.size())), qPrintable(services.front().read()));
        // One more presented just before the kill: recorded by whichever holds it.
        presentNext();
        Service &standby = services[1];
        const qsizetype from = standby.read().size();
        QElapsedTimer sinceKill;
        sinceKill.start();
        ::kill(pid_t(services.front().pid()), SIGKILL);
        QVERIFY(services.front().process->waitForFinished(10000));
        QVERIFY2(standby.waitFor(kHolding, 30000, from), qPrintable(standby.log));
        slowestTakeoverMs = qMax(slowestTakeoverMs, sinceKill.elapsed());
        services.pop_front();
        startOne();
        QVERIFY2(services.back().waitFor(kWaiting), qPrintable(services.back().log));
    }
    QVERIFY2(waitForPassages(int(wanted.size())), qPrintable(services.front().read()));
    // What a tick more would record (nothing) is waited for too.
    QTest::qWait(2 * 1500);
    qInfo("%d kills, slowest takeover %lld ms (lease %lld ms + one tick)", kills, slowestTakeoverMs,
          PassageLease::kLeaseMs);
    checkExactlyOnce(wanted);
    if (window)
        QVERIFY2(window->isRunning(), qPrintable(window->output()));
    for (Service &s : services) {
        ::kill(pid_t(s.pid()), SIGTERM);
        QVERIFY(s.process->waitForFinished(20000));
        QCOMPARE(s.process->exitCode(), 0);
    }
}

void TestService::windowWaitsBesideTheService()
{
    Service service;
    auto serviceDesk = makeDesk();
    service.start(serviceDesk->settingsFile(), {u"--host"_s});
    QVERIFY2(service.waitFor(kHolding), qPrintable(service.log));

    // A window signed in to the host on another desk: it does not poll, and says who does.
    auto windowDesk = makeDesk();
    DataModule dm(windowDesk->settings());
    ScriptedDialogs dialogs;
    const auto window = windowOnHost(*windowDesk, dm, dialogs);
    QVERIFY(window);
    auto *holder = window->statusBar()->findChild<QLabel *>(u"terminalHolderLabel"_s);
    QVERIFY(holder);
    QTRY_VERIFY_WITH_TIMEOUT(holder->text().startsWith(u"Turnikeler: servis, "_s), 10000);

    QStringList wanted;
    QDateTime at = QDateTime::currentDateTime().addSecs(-300);
    for (int i = 0; i < 4; ++i) {
        at = at.addSecs(1);
        QVERIFY(present(QString::number(25 + i), at));
        wanted << QString::number(25 + i) + u'@' + at.time().toString(u"hh:mm"_s);
        QTest::qWait(700);
    }
    QVERIFY2(waitForPassages(4), qPrintable(service.read()));
    QTest::qWait(3000);
    checkExactlyOnce(wanted);
    // One journal line per passage, as information.
    QVERIFY2(service.read().contains(QRegularExpression(u"<6>\\d+\\t\\d\\d\\.\\d\\d\\."_s)),
             qPrintable(service.log));

    // The service stops cleanly: the window takes the terminals at once, the lease given up.
    ::kill(pid_t(service.pid()), SIGTERM);
    QVERIFY(service.process->waitForFinished(20000));
    QCOMPARE(service.process->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(holder->text(), u"Turnikeler: bu masa"_s, 10000);
    at = at.addSecs(1);
    QVERIFY(present(u"30"_s, at));
    wanted << u"30@"_s + at.time().toString(u"hh:mm"_s);
    QVERIFY(waitForPassages(5, 15000));
    checkExactlyOnce(wanted);
}

namespace {
// The SIRAKOD of every row a window's passage grid holds, in order.
QList<qint64> shownPassages(MainWindow &window)
{
    QList<qint64> shown;
    const PassageTableModel &model = *window.passageModel();
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.value(row, PassageTableModel::Sirakod).toLongLong();
    std::sort(shown.begin(), shown.end());
    return shown;
}
} // namespace

void TestService::watchingWindowsShowTheServicePassages_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind_");
    QTest::addColumn<bool>("local");
    QTest::newRow("host server") << PollerFixture::Kind::Zk << false;
    // The service, both windows and this process on one local file, each an engine of its own.
    QTest::newRow("local file") << PollerFixture::Kind::Zk << true;
}

void TestService::watchingWindowsShowTheServicePassages()
{
    Service service;
    std::unique_ptr<TestDatabase> serviceDesk;
    if (m_local) {
        service.start(m_host->settingsFile());
    } else {
        serviceDesk = makeDesk();
        service.start(serviceDesk->settingsFile(), {u"--host"_s});
    }
    QVERIFY2(service.waitFor(kHolding), qPrintable(service.log));
    // A service left stopped by a failure is killed.
    const auto killService = [&service] {
        if (service.pid() <= 0)
            return;
        ::kill(pid_t(service.pid()), SIGKILL);
        ::kill(pid_t(service.pid()), SIGCONT);
        service.process->waitForFinished(10000);
    };
    auto stopped = qScopeGuard(killService);

    // Two desks watch the service record.
    struct Desk
    {
        std::unique_ptr<TestDatabase> files;
        std::unique_ptr<DataModule> dm;
        ScriptedDialogs dialogs;
        std::unique_ptr<MainWindow> window;
        QLabel *holder = nullptr;
    };
    std::array<Desk, 2> desks;
    for (Desk &desk : desks) {
        if (!m_local) {
            desk.files = makeDesk();
            QVERIFY(desk.files);
        }
        TestDatabase &files = m_local ? *m_host : *desk.files;
        desk.dm = std::make_unique<DataModule>(files.settings());
        desk.window = windowOnHost(files, *desk.dm, desk.dialogs);
        QVERIFY(desk.window);
        desk.holder = desk.window->statusBar()->findChild<QLabel *>(u"terminalHolderLabel"_s);
        QTRY_VERIFY_WITH_TIMEOUT(desk.holder->text().startsWith(u"Turnikeler: servis, "_s), 10000);
        QCOMPARE(desk.holder->accessibleName(), desk.holder->text());
    }
    const auto recorded = [this] {
        QList<qint64> rows;
        for (const QString &n : m_host->scalar(u"SELECT LIST(SIRAKOD) FROM ISLEM"_s)
                                    .toString()
                                    .split(u',', Qt::SkipEmptyParts))
            rows << n.toLongLong();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const auto showEveryPassageOnce = [&] {
        const QList<qint64> wanted = recorded();
        for (Desk &desk : desks) {
            QTRY_COMPARE_WITH_TIMEOUT(shownPassages(*desk.window), wanted, 10000);
            // The newest is the current row, whose details, photo and allowance follow it.
            auto *grid = desk.window->findChild<QTableView *>(u"passageGrid"_s);
            QCOMPARE(grid->currentIndex().row(), 0);
            QCOMPARE(desk.window->passageModel()->value(0, PassageTableModel::Sirakod).toLongLong(),
                     wanted.last());
        }
    };

    QDateTime at = QDateTime::currentDateTime().addSecs(-300);
    for (int i = 0; i < 4; ++i) {
        at = at.addSecs(1);
        QVERIFY(present(QString::number(25 + i), at));
        QVERIFY2(waitForPassages(i + 1), qPrintable(service.read()));
        showEveryPassageOnce();
    }

    // A manual passage of another desk, whose transaction began before the service's last
    // passage, takes that passage's number and commits after it was shown.
    auto closeOther = qScopeGuard([] { QSqlDatabase::removeDatabase(u"other desk"_s); });
    QSqlDatabase other = QSqlDatabase::cloneDatabase(m_host->db(), u"other desk"_s);
    QVERIFY2(other.open(), qPrintable(other.lastError().text()));
    QVERIFY(other.transaction());
    at = at.addSecs(1);
    QVERIFY(present(u"29"_s, at));
    QVERIFY2(waitForPassages(5), qPrintable(service.read()));
    showEveryPassageOnce();
    QSqlQuery manual(other);
    QVERIFY2(manual.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIAD) VALUES"
                         " ((SELECT MAX(SIRAKOD) + 1 FROM ISLEM), CURRENT_DATE, 'Giriş', 'El')"_s),
             qPrintable(manual.lastError().text()));
    manual.finish();
    QVERIFY(other.commit());
    other.close();
    QCOMPARE(recorded().size(), 6);
    QCOMPARE(recorded().at(5), recorded().at(4));
    showEveryPassageOnce();

    // The service stops answering: both desks say so, then one takes the terminals once it is
    // gone. (A process stopped on a local file keeps its locks there, which holds every other
    // process on the file until it is killed: there it is killed at once.)
    if (!m_local)
        QCOMPARE(::kill(pid_t(service.pid()), SIGSTOP), 0);
    for (Desk &desk : m_local ? std::span<Desk>() : std::span<Desk>(desks)) {
        QTRY_VERIFY_WITH_TIMEOUT(desk.holder->text().contains(u" — yanıt vermiyor ("_s), 10000);
        QVERIFY(desk.holder->text().startsWith(u"Turnikeler: servis, "_s));
        QCOMPARE(desk.holder->accessibleName(), desk.holder->text());
    }
    killService();
    QCOMPARE(service.process->state(), QProcess::NotRunning);
    QTRY_VERIFY_WITH_TIMEOUT(desks[0].holder->text() == u"Turnikeler: bu masa"_s
                                 || desks[1].holder->text() == u"Turnikeler: bu masa"_s,
                             20000);
    for (Desk &desk : desks)
        QVERIFY2(desk.dialogs.shown().isEmpty(), qPrintable(desk.dialogs.texts().join(u'\n')));
}

std::unique_ptr<MainWindow> TestService::windowOnHost(TestDatabase &desk, DataModule &dm,
                                                      ScriptedDialogs &dialogs)
{
    Q_UNUSED(desk);
    QString error;
    if (!dm.open(&error)) {
        qWarning().noquote() << error;
        return nullptr;
    }
    auto window = MainWindowWiring::create(dm, dialogs, [&dm, &dialogs](QWidget *) {
        LoginService login(dm, dialogs);
        if (login.signIn({QString(), u"KIRAZLI"_s, u"KIRAZLI"_s, false})
            == LoginService::Outcome::Accepted)
            dm.session().activeInstitutionCode = u"1"_s;
    });
    if (!window->start())
        return nullptr;
    return window;
}

void TestService::twoDesksOnTheHostDoubleNothing()
{
    // Two desks signed in to one host both ran the passage work, and one in a hundred or so
    // passages was recorded by both. Now one of them holds the terminals.
    auto firstDesk = makeDesk(), secondDesk = makeDesk();
    DataModule firstDm(firstDesk->settings()), secondDm(secondDesk->settings());
    ScriptedDialogs firstDialogs, secondDialogs;
    const auto first = windowOnHost(*firstDesk, firstDm, firstDialogs);
    const auto second = windowOnHost(*secondDesk, secondDm, secondDialogs);
    QVERIFY(first && second);
    QCOMPARE(secondDm.database().hostName(), u"127.0.0.1"_s);
    auto *firstHolder = first->statusBar()->findChild<QLabel *>(u"terminalHolderLabel"_s);
    auto *secondHolder = second->statusBar()->findChild<QLabel *>(u"terminalHolderLabel"_s);
    QTRY_VERIFY_WITH_TIMEOUT(secondHolder->text().startsWith(u"Turnikeler: masa, "_s), 10000);
    QCOMPARE(firstHolder->text(), u"Turnikeler: bu masa"_s);

    QStringList wanted;
    QDateTime at = QDateTime::currentDateTime().addSecs(-400);
    for (int i = 0; i < 30; ++i) {
        at = at.addSecs(4);
        const QString user = QString::number(25 + i % 20);
        QVERIFY(present(user, at));
        wanted << user + u'@' + at.time().toString(u"hh:mm"_s);
        QTest::qWait(i % 3 == 0 ? 700 : 150);
    }
    QVERIFY(waitForPassages(int(wanted.size())));
    QTest::qWait(3000);
    checkExactlyOnce(wanted);
    QVERIFY2(firstDialogs.shown().isEmpty() && secondDialogs.shown().isEmpty(),
             qPrintable((firstDialogs.texts() + secondDialogs.texts()).join(u'\n')));
}

void TestService::serviceOfAnotherInstitutionIsRefused()
{
    Service first;
    auto firstDesk = makeDesk();
    first.start(firstDesk->settingsFile(), {u"--host"_s});
    QVERIFY2(first.waitFor(kHolding), qPrintable(first.log));
    auto secondDesk = makeDesk({u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (2, 'Şube')"_s});
    QVERIFY(secondDesk);
    Service second;
    second.start(secondDesk->settingsFile(), {u"--host"_s, u"--institution"_s, u"2"_s});
    QVERIFY(second.process->waitForFinished(30000));
    QCOMPARE(second.process->exitCode(), 1);
    QVERIFY2(second.read().contains(u"<3>Bu veritabanının terminallerini başka bir kurum (1)"_s),
             qPrintable(second.log));
    QCOMPARE(first.process->state(), QProcess::Running);
    ::kill(pid_t(first.pid()), SIGTERM);
    QVERIFY(first.process->waitForFinished(20000));
}

void TestService::stopsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestService::stopsCleanlyOnSignal()
{
    QFETCH(int, signal);
    Service service;
    auto desk = makeDesk();
    service.start(desk->settingsFile(), {u"--host"_s});
    QVERIFY2(service.waitFor(kHolding), qPrintable(service.log));
    QVERIFY(present(u"25"_s, QDateTime::currentDateTime().addSecs(-60)));
    QVERIFY(waitForPassages(1));
    ::kill(pid_t(service.pid()), signal);
    QVERIFY(service.process->waitForFinished(20000));
    QCOMPARE(service.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process->exitCode(), 0);
    QVERIFY2(service.read().endsWith(u"<6>Servis durdu.\n"_s), qPrintable(service.log));
    // The lease was given up: the next one takes it at once.
    const auto lease = PassageLease::read(m_host->db());
    QVERIFY(lease);
    QVERIFY(lease->released());
}

QTEST_MAIN(TestService)
#include "tst_service.moc"
