// The database on a host machine, served by Firebird's own server: the sign-in's host path, the
// main window polling into the host's database, a second desk on the same database, --poll-once
// --host, the hosts the sign-in must fall back from, and a server that dies or falls silent.
#include "DataModule.h"
#include "DatabaseLossGuard.h"
#include "EmulatorHost.h"
#include "FirebirdServer.h"
#include "FixedClock.h"
#include "HostStatementWatchdog.h"
#include "InsideNowModel.h"
#include "LoginService.h"
#include "MainWindow.h"
#include "MainWindowData.h"
#include "MainWindowWiring.h"
#include "PassagePoller.h"
#include "PassageTableModel.h"
#include "PassageWorkWait.h"
#include "PasswordHash.h"
#include "PollerFixture.h"
#include "ScriptedDialogs.h"
#include "SoundDatabaseCopy.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"
#include "TestDatabase.h"
#include "UnitOfWork.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Makes the enum a Qt meta type, so that it can be a column of test data for addColumn and QFETCH.
Q_DECLARE_METATYPE(PollerFixture::Kind)

namespace {
// The day everything hangs on: the fixed clock, the presented records and the entitlement that
// must cover them.
const QDate kDay(2024, 3, 7);

// The build directory comes from the environment. When the variable is unset the path leads
// nowhere, the process does not start and runProgram() reports -1.
QString programPath()
{
    return qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s;
}

// Port 0 lets the system choose a free port. Once the probe is gone nobody listens there, so a
// connection is refused at once instead of waiting for a timeout.
int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

// How long the event loop goes without a turn: told by the tests, not judged (bench_window
// judges times).
class LoopWatch
{
public:
    LoopWatch()
    {
        m_probe.setInterval(10);
        QObject::connect(&m_probe, &QTimer::timeout, &m_probe,
                         [this] { m_longestMs = std::max(m_longestMs, m_sinceTurn.restart()); });
    }
    void start()
    {
        m_sinceTurn.start();
        m_probe.start();
    }
    // A wait of the test's own (a tick to its end) restarts the count.
    void resume() { m_probe.start(); }
    qint64 stop()
    {
        m_probe.stop();
        return m_longestMs;
    }

private:
    QTimer m_probe;
    QElapsedTimer m_sinceTurn;
    qint64 m_longestMs = 0;
};

// What a finished program left behind. The code is -1 when it did not start or did not end in
// time, -2 when it crashed, and otherwise its own exit code.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The program as a second process, with `settings`.
Run runProgram(const QStringList &arguments, const QString &settings)
{
    QProcess process;
    process.start(programPath(), arguments + QStringList{u"--settings"_s, settings});
    Run run;
    // Also false when the program could not be started. The untouched Run, with code -1, then
    // makes the caller's comparison fail.
    if (!process.waitForFinished(120000))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
} // namespace

class TestHostServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowPollsIntoHostAndSecondDeskSeesIt();
    void pollOnceThroughHost_data();
    void pollOnceThroughHost();
    void signInFallsBackFromBadHost_data();
    void signInFallsBackFromBadHost();
    void soundCopyOfDatabaseServerHoldsOpen();
    void serverKilledMidRunLosesNothing_data() { terminalKinds(); }
    void serverKilledMidRunLosesNothing();
    void serverKilledBetweenJournalAndPassage_data() { terminalKinds(); }
    void serverKilledBetweenJournalAndPassage();
    void pollOnceOnStoppedServer();
    void serverStoppedMidTickLosesNothing();
    void windowReadMeetsStoppedServerFirst();
    void windowBetweenPassagesOnStoppedServer();
    void longStatementOnAnsweringServerRuns();

private:
    // The main window of a desk signed in to the host as the operator of the host's PERSONEL.
    std::unique_ptr<MainWindow> windowOnHost(DataModule &dm, ScriptedDialogs &dialogs,
                                             const Clock &clock);
    // A desk's window on the host with the statement bound `boundMs`, after one passage.
    struct DeskWindow
    {
        explicit DeskWindow(AppSettings &settings)
            : dm(settings)
        {
        }
        DataModule dm;
        ScriptedDialogs dialogs;
        FixedClock clock{QDateTime(kDay, QTime(9, 30))};
        std::unique_ptr<MainWindow> window;
    };
    std::unique_ptr<DeskWindow> deskAfterOnePassage(int boundMs);
    // Passages in the host's database, "user@time" in order.
    QString hostPassages();
    // Compares the host's passages with `wanted` and says how many were lost and doubled.
    void checkExactlyOnce(const QStringList &wanted);
    bool present(const QString &user, int inOut, QTime at);
    int onTerminal();
    // Records the terminal still holds, read by a connection of the test's own.
    int recordsOnTerminal();
    static void terminalKinds();
    // A desk: a local file whose first institution row names `hostAddress`, with settings
    // pointing at the host's database on the server.
    std::unique_ptr<TestDatabase> makeDesk(const QString &hostAddress);
    int count(TestDatabase &db, const QString &table);
    // Attachments of process `pid` on the server (the test's own left out), as Firebird counts
    // them: a transaction lives in its attachment, so none outlives it.
    int attachmentsOf(qint64 pid);
    // A short statement bound for the desk, so that a silent server is given up on quickly.
    void boundStatements(int ms);

    // The kind of terminal for the current test, chosen in init(). It decides the emulator's
    // family, the BAGLANTI row and the protocol used for counting records.
    PollerFixture::Kind m_kind = PollerFixture::Kind::Zk;
    // Raised for every test, so each emulator gets a state file of its own in m_emulatorState and
    // does not inherit records from the test before.
    int m_cases = 0;
    std::unique_ptr<FirebirdServer> m_server;
    std::unique_ptr<EmulatorHost> m_emulator;
    std::unique_ptr<TestDatabase> m_host; // its own connection goes through the server
    std::unique_ptr<TestDatabase> m_desk;
    QTemporaryDir m_emulatorState;
};

void TestHostServer::initTestCase()
{
    // When this skips, Qt Test leaves out all test functions of the class, so they may take
    // m_server for granted.
    SKIP_WITHOUT_FIREBIRD_SERVER();
    m_server = std::make_unique<FirebirdServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorText()));
}

void TestHostServer::init()
{
    m_kind = PollerFixture::Kind::Zk;
    const QByteArray test = QTest::currentTestFunction();
    // Only the serverKilled tests have a "kind" column, and QFETCH on a missing column is fatal. A
    // new test that runs per terminal kind needs this name prefix too, or it would silently run on
    // ZK alone.
    if (test.startsWith("serverKilled")) {
        QFETCH(PollerFixture::Kind, kind);
        m_kind = kind;
    }
    // The card reader shares the zk emulator; it differs only in the BAGLANTI row written below.
    const QString family = m_kind == PollerFixture::Kind::SmackBio ? u"smackbio"_s : u"zk"_s;
    m_emulator = std::make_unique<EmulatorHost>();
    QString error;
    // Port 0 again leaves the choice to the system. The port actually taken is read back with
    // port() when the terminal's row is written.
    QVERIFY2(m_emulator->start({{family, family, QHostAddress::LocalHost, 0}},
                               m_emulatorState.filePath(u"%1.json"_s.arg(++m_cases)), &error),
             qPrintable(error));
    m_host = std::make_unique<TestDatabase>();
    QVERIFY2(m_host->isValid(), qPrintable(m_host->errorText()));
    // From here on the test's own statements pass through the server as well, so they work on the
    // same file alongside the desks and lose their connection when the server is killed.
    QVERIFY(m_host->attachThrough(m_server->port(), QString::fromLatin1(FirebirdServer::kUser),
                                  QString::fromLatin1(FirebirdServer::kPassword)));
    TestDatabase &h = *m_host;
    QVERIFY(h.exec(
        u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Merkez', 'Online')"_s));
    // Card number 25 is the user in every presented record, and the name returns in the line
    // printed by --poll-once.
    QVERIFY(
        h.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (1, 25, 'Ayşe', 'Yılmaz')"_s));
    // The meal spans the whole day and the entitlement below runs from the day before kDay to the
    // day after. Its amount of 5 stays above the four passages that a test makes at most.
    QVERIFY(h.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, TUTAR2, "
                   "TUTAR3) VALUES (1, 'Gün', '00:00', '23:59:59', 1, 1, 1, 1)"_s));
    QVERIFY(h.exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, BASSAAT, "
                   "BITSAAT) VALUES (1, 1, ?, ?, 'Gün', 5, '00:00', '23:59:59')"_s,
                   {kDay.addDays(-1), kDay.addDays(1)}));
    // The card reader and the ZK fingerprint reader both carry ZKSOFTWARE in PASSWORD and are told
    // apart by PORTNO. SmackBio is told apart by PASSWORD.
    QVERIFY(
        h.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD, "
               "DURUMU, BAUDRATE) VALUES (1, 'Turnike 1', '127.0.0.1', ?, ?, ?, 'Giriş / Çıkış', "
               "115200)"_s,
               {QString::number(m_emulator->port()),
                m_kind == PollerFixture::Kind::CardReader ? u"Kart Okuyucu"_s
                                                          : u"Parmak İzi Okuyucu"_s,
                m_kind == PollerFixture::Kind::SmackBio ? u"SMACKBIO"_s : u"ZKSOFTWARE"_s}));
    // The operator is entered in the host's file only. Signing in under this name therefore shows
    // that the host's users were asked.
    QVERIFY(h.exec(u"INSERT INTO PERSONEL (SIRA, AD, SOYAD, KULLANICI, PAROLA) VALUES "
                   "(1, 'Gülşen', 'Çağlar', 'operatör', ?)"_s,
                   {PasswordHash::hash(u"gizli"_s)}));
    m_desk = makeDesk(m_server->address());
    QVERIFY(m_desk);
}

void TestHostServer::cleanup()
{
    // The connections go before the emulator, and the server keeps running for the next test.
    m_desk.reset();
    m_host.reset();
    m_emulator.reset();
}

// Needs m_host to exist already, because the desk's settings are pointed at its path. Returns null
// when the file could not be made or the institution row was refused, so callers check the result.
std::unique_ptr<TestDatabase> TestHostServer::makeDesk(const QString &hostAddress)
{
    auto desk = std::make_unique<TestDatabase>();
    if (!desk->isValid()
        || !desk->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, REGISTER) VALUES (1, 'Yerel', ?)"_s,
                       {hostAddress}))
        return nullptr;
    m_server->pointAt(desk->settings(), m_host->path());
    return desk;
}

// Puts a record on the only terminal, dated kDay. An inOut of 0 is recorded as Giriş and 1 as
// Çıkış.
bool TestHostServer::present(const QString &user, int inOut, QTime at)
{
    PresentRequest r;
    r.user = user;
    r.inOut = inOut;
    r.setTime(QDateTime(kDay, at));
    return m_emulator->present(0, r);
}

void TestHostServer::terminalKinds()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::newRow("ZKTeco") << PollerFixture::Kind::Zk;
    QTest::newRow("SmackBio") << PollerFixture::Kind::SmackBio;
    QTest::newRow("card reader") << PollerFixture::Kind::CardReader;
}

// The card reader falls into the ZK branch, matching the emulator family chosen in init().
int TestHostServer::recordsOnTerminal()
{
    return m_kind == PollerFixture::Kind::SmackBio
               ? PollerCheck::smackBioRecordsAt(m_emulator->port())
               : PollerCheck::zkRecordsAt(m_emulator->port());
}

int TestHostServer::onTerminal()
{
    return m_emulator->signalLines(0).size();
}

int TestHostServer::count(TestDatabase &db, const QString &table)
{
    return db.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toInt();
}

// Opens the desk's local file first; the move to the host happens in the sign-in callback. The
// window keeps using dm, dialogs and clock, so the caller must declare them before the window and
// let them outlive it. Null means that the database did not open or the window did not start.
std::unique_ptr<MainWindow> TestHostServer::windowOnHost(DataModule &dm, ScriptedDialogs &dialogs,
                                                         const Clock &clock)
{
    QString error;
    if (!dm.open(&error)) {
        qWarning().noquote() << error;
        return nullptr;
    }
    auto window = MainWindowWiring::create(
        dm, dialogs,
        [&dm, &dialogs](QWidget *) {
            LoginService login(dm, dialogs);
            // The institution is chosen only after an accepted sign-in; a refused one leaves the
            // session without it.
            if (login.signIn({QString(), u"operatör"_s, u"gizli"_s, false})
                == LoginService::Outcome::Accepted)
                dm.session().activeInstitutionCode = u"1"_s;
        },
        &clock);
    if (!window->start())
        return nullptr;
    return window;
}

// An entry fills GELISSAAT and an exit CIKISSAAT, so COALESCE takes whichever is there. An entry
// at 9:31 and an exit at 9:32 give "25@09:31:00.0000 25@09:32:00.0000", and an empty table gives
// an empty string.
QString TestHostServer::hostPassages()
{
    return m_host
        ->scalar(u"SELECT LIST(P, ' ') FROM (SELECT PARMAKIZINO || '@' ||"
                 " COALESCE(GELISSAAT, CIKISSAAT) AS P FROM ISLEM ORDER BY SIRAKOD)"_s)
        .toString();
}

void TestHostServer::windowPollsIntoHostAndSecondDeskSeesIt()
{
    DataModule dm(m_desk->settings());
    ScriptedDialogs dialogs;
    FixedClock clock(QDateTime(kDay, QTime(9, 30)));
    const std::unique_ptr<MainWindow> window = windowOnHost(dm, dialogs, clock);
    QVERIFY(window);
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
    // The names run against intuition: "client" is a desk working on the host, "server" one
    // working on its own file, as the fallback test expects.
    QCOMPARE(dm.session().connectionMode, u"client"_s);
    // The user is the host's: the desk's own file has no program user at all.
    QCOMPARE(dm.session().userDisplayName, u"Gülşen Çağlar"_s);

    QVERIFY(present(u"25"_s, 0, QTime(9, 31)));
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(window->passageModel()->rowCount(), 1);
    QCOMPARE(window->passageModel()->text(0, PassageTableModel::Aciklama),
             u"Giriş İzni Verildi Teşekkürler"_s);
    // The passage must be in the host's file and not in the desk's, though the same program has
    // had both open.
    QCOMPARE(count(*m_host, u"ISLEM"_s), 1);
    QCOMPARE(count(*m_desk, u"ISLEM"_s), 0);

    // A second desk, a program of its own, works on the same database while this one is
    // attached: its passage is numbered after this desk's, and this desk reads it.
    std::unique_ptr<TestDatabase> second = makeDesk(m_server->address());
    QVERIFY(second);
    second->db().close(); // the program opens the desk's own file
    QVERIFY(present(u"25"_s, 1, QTime(9, 35)));
    const Run run = runProgram({u"--poll-once"_s, u"--host"_s}, second->settingsFile());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith(u"2\t07.03.2024\t09:35:00\tÇıkış\t25\tAyşe Yılmaz"_s),
             qPrintable(run.out));
    // Read through the window's own connection, which shows that a passage committed by the other
    // program reaches a desk that stayed attached throughout.
    QSqlQuery seen(dm.database());
    QVERIFY(seen.exec(u"SELECT LIST(ISLEMTIPI, ' ') FROM (SELECT ISLEMTIPI FROM ISLEM ORDER BY "
                      "SIRAKOD)"_s)
            && seen.next());
    QCOMPARE(seen.value(0).toString(), u"Giriş Çıkış"_s);
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
}

void TestHostServer::pollOnceThroughHost_data()
{
    QTest::addColumn<QString>("registered"); // KOOPERATIF.REGISTER; "server" for the real one
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("host answers") << u"server"_s << 0 << QString();
    // A closed port is refused quickly, so this row covers an absent host without a long wait. The
    // host that accepts and stays silent is tried in the fallback test.
    QTest::newRow("host cannot be reached")
        << u"127.0.0.1/%1"_s.arg(closedPort()) << 1 << LoginService::unreachableHostText();
    QTest::newRow("no host named") << QString() << 1 << u"REGISTER"_s;
}

void TestHostServer::pollOnceThroughHost()
{
    QFETCH(QString, registered);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    if (registered != u"server"_s)
        QVERIFY(m_desk->exec(u"UPDATE KOOPERATIF SET REGISTER = ?"_s, {registered}));
    QVERIFY(present(u"25"_s, 0, QTime(9, 31)));
    m_desk->db().close();
    const Run run = runProgram({u"--poll-once"_s, u"--host"_s}, m_desk->settingsFile());
    QVERIFY(m_desk->db().open());
    QCOMPARE(run.code, exitCode);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // Never polled into the local file: the record waits on the terminal for the host.
    QCOMPARE(count(*m_desk, u"ISLEM"_s), 0);
    QCOMPARE(count(*m_desk, u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QCOMPARE(count(*m_host, u"ISLEM"_s), exitCode == 0 ? 1 : 0);
    QCOMPARE(onTerminal(), exitCode == 0 ? 1 : 0); // the turnstile was told only when recorded
}

void TestHostServer::signInFallsBackFromBadHost_data()
{
    // The fault says which part of the way to the host is broken; the reason is a piece of the
    // text that the box must then contain.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("accepts and never answers") << u"silent"_s << u"yanıt vermedi"_s;
    QTest::newRow("wrong server password") << u"password"_s << u"parolası yanlış"_s;
    QTest::newRow("not a database") << u"garbage"_s << u"veritabanı değil"_s;
    QTest::newRow("no such file") << u"missing"_s << u"dosyası yok"_s;
}

void TestHostServer::signInFallsBackFromBadHost()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // A reference to the desk's own settings, so each branch changes exactly what the DataModule
    // below is built from.
    AppSettings &settings = m_desk->settings();
    QTcpServer silent; // the kernel accepts for it; nobody ever answers
    if (fault == u"silent"_s) {
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QVERIFY(m_desk->exec(u"UPDATE KOOPERATIF SET REGISTER = ?"_s,
                             {u"127.0.0.1/%1"_s.arg(silent.serverPort())}));
    } else if (fault == u"password"_s) {
        settings.setValue(u"ServerPassword"_s, u"yanlış"_s);
    } else if (fault == u"garbage"_s) {
        const QString path = m_host->folder() + u"/BOZUK.GDB"_s;
        QFile file(path);
        // The file exists and has content but no database header, so this case differs from the
        // missing file in the last branch.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(8192, 'x')) == 8192);
        file.close();
        settings.setValue(u"ServerDatabasePath"_s, path);
    } else {
        settings.setValue(u"ServerDatabasePath"_s, m_host->folder() + u"/YOK.GDB"_s);
    }
    // The changed values are written out before the DataModule is built on these settings.
    settings.sync();

    DataModule dm(settings);
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    ScriptedDialogs dialogs;
    LoginService login(dm, dialogs);
    QCOMPARE(login.signIn({QString(), u"KIRAZLI"_s, u"KIRAZLI"_s, false}),
             LoginService::Outcome::Accepted);
    // One box that says what went wrong, and the session goes on on the local file.
    const QStringList texts = dialogs.texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(LoginService::unreachableHostText()), qPrintable(texts[0]));
    QVERIFY2(texts[0].contains(reason), qPrintable(texts[0]));
    // The box quotes a reason for the failure, so it is checked that the server's password does
    // not slip into it.
    QVERIFY(!texts[0].contains(QLatin1StringView(FirebirdServer::kPassword)));
    QCOMPARE(dm.session().connectionMode, u"server"_s);
    QVERIFY(dm.database().isOpen());
    // An empty host name together with the desk's path shows that the connection was put back
    // completely, with nothing left over from the attempt on the host.
    QCOMPARE(dm.database().hostName(), QString());
    QCOMPARE(dm.database().databaseName(), m_desk->path());
}

void TestHostServer::soundCopyOfDatabaseServerHoldsOpen()
{
    // The host's file is held by the server (this test's own attachment and the desk's); the
    // copy is made through the desk's connection while the other one keeps writing.
    DataModule dm(m_desk->settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    // Moves the open module from the local file to the host without a sign-in, as no operator is
    // needed here.
    QVERIFY2(LoginService::switchToRegisteredHost(dm, &error), qPrintable(error));
    // Together with the card from init() this makes two rows before the copy; the third is
    // inserted after it. The copy must therefore count 2.
    QVERIFY(m_host->exec(u"INSERT INTO KART (SIRA, KARTNO, ADI) VALUES (2, 26, 'Ali')"_s));
    const QString target = m_host->folder() + u"/Dernamo2.GDB"_s;
    QVERIFY2(SoundDatabaseCopy::copy(dm.database(), m_host->path(), target, &error),
             qPrintable(error));
    QVERIFY(m_host->exec(u"INSERT INTO KART (SIRA, KARTNO, ADI) VALUES (3, 27, 'Can')"_s));
    // The live database left backup mode, and the copy opens with the rows of its moment.
    QCOMPARE(m_host->scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 0);
    {
        // The inner block ends the lives of the connection object and its query before
        // removeDatabase(), which would otherwise warn that the connection is still in use.
        QSqlDatabase copy = QSqlDatabase::addDatabase(u"QIBASE"_s, u"copy"_s);
        // No host name is set, so the copy is opened as a file of its own and not through the
        // test's server.
        copy.setDatabaseName(target);
        copy.setUserName(QString::fromLatin1(FirebirdServer::kUser));
        QVERIFY2(copy.open(), qPrintable(copy.lastError().text()));
        QSqlQuery rows(copy);
        QVERIFY(rows.exec(u"SELECT COUNT(*) FROM KART"_s) && rows.next());
        QCOMPARE(rows.value(0).toInt(), 2);
    }
    QSqlDatabase::removeDatabase(u"copy"_s);
}

// Takes each wanted passage out of the recorded ones once: what is not found was lost, what
// remains was doubled or never presented. For wanted A B C and recorded A A C, B is lost and one A
// is left over, so the line reads presented 3, recorded 3, 1 lost, 1 doubled.
void TestHostServer::checkExactlyOnce(const QStringList &wanted)
{
    QStringList got = hostPassages().split(u' ', Qt::SkipEmptyParts);
    int lost = 0;
    for (const QString &passage : wanted)
        lost += got.removeOne(passage) ? 0 : 1;
    // Printed before the comparisons, so the numbers are in the log even when one of them ends the
    // function.
    qInfo("presented %d, recorded %d: %d lost, %d doubled", int(wanted.size()),
          int(wanted.size()) - lost + int(got.size()), lost, int(got.size()));
    // Also compares the order, which the two counts below would not notice.
    QCOMPARE(hostPassages(), wanted.join(u' '));
    QCOMPARE(lost, 0);
    QCOMPARE(got.size(), 0);
}

void TestHostServer::serverKilledMidRunLosesNothing()
{
    DataModule dm(m_desk->settings());
    ScriptedDialogs dialogs;
    FixedClock clock(QDateTime(kDay, QTime(9, 30)));
    const std::unique_ptr<MainWindow> window = windowOnHost(dm, dialogs, clock);
    QVERIFY(window);
    const auto tick = [&window] { QVERIFY(PassageWorkWait::tick(*window)); };
    QVERIFY(present(u"25"_s, 0, QTime(9, 31)));
    tick();
    QCOMPARE(window->passageModel()->rowCount(), 1);
    const int toldBefore = onTerminal();

    m_server->kill();
    const QStringList during{u"25 1 09:32:00"_s, u"25 0 09:33:00"_s, u"25 1 09:34:00"_s};
    for (const QString &record : during) {
        const QStringList p = record.split(u' ');
        QVERIFY(present(p[0], p[1].toInt(), QTime::fromString(p[2], u"hh:mm:ss"_s)));
        for (int i = 0; i < 4; ++i)
            tick();
    }
    // Said once, however many ticks met the lost server, and the records wait on the terminal.
    QCOMPARE(dialogs.shown().size(), 1);
    QVERIFY2(dialogs.texts()[0].contains(u"Veritabanı bağlantısı koptu"_s),
             qPrintable(dialogs.texts()[0]));
    QVERIFY(!dialogs.texts()[0].contains(QLatin1StringView(FirebirdServer::kPassword)));
    QVERIFY(window->statusBar()->currentMessage().contains(u"bağlantısı yok"_s));
    QCOMPARE(recordsOnTerminal(), 3);
    QCOMPARE(onTerminal(), toldBefore); // nobody let through while nothing could be recorded

    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
    m_host->db().close();
    QVERIFY(m_host->db().open());
    // Back by itself: the bound only keeps a fault from looping for ever.
    for (int i = 0; i < 100 && window->passageModel()->rowCount() < 4; ++i)
        tick();

    checkExactlyOnce({u"25@09:31:00.0000"_s, u"25@09:32:00.0000"_s, u"25@09:33:00.0000"_s,
                      u"25@09:34:00.0000"_s});
    QCOMPARE(window->passageModel()->rowCount(), 4);
    QCOMPARE(recordsOnTerminal(), 0);
    // The last clear is noted by the next tick.
    tick();
    QCOMPARE(count(*m_host, u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QCOMPARE(count(*m_desk, u"ISLEM"_s), 0);
    QVERIFY(window->statusBar()->currentMessage().contains(u"yeniden bağlanıldı"_s));
    QCOMPARE(dialogs.shown().size(), 1);
}

void TestHostServer::serverKilledBetweenJournalAndPassage()
{
    // The server dies once a read is journaled and the terminal cleared, with only the first of
    // its records made a passage: the others wait in the host's journal, not on the terminal.
    DataModule dm(m_desk->settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    QVERIFY2(LoginService::switchToRegisteredHost(dm, &error), qPrintable(error));
    dm.session().activeInstitutionCode = u"1"_s;
    TerminalSet terminals([](int) { return std::make_unique<NetworkZkTerminal>(); },
                          [](int) { return std::make_unique<NetworkSmackBioTerminal>(); });
    QList<RegistryRow> registry;
    QVERIFY(TerminalRegistry::load(dm.database(), &registry, &error));
    dm.session().terminalFamily = TerminalRegistry::connectAll(dm.database(), registry, terminals,
                                                               1000, TerminalFamily::None)
                                      .terminalFamily;
    FixedClock clock(QDateTime(kDay, QTime(9, 30)));
    PassagePoller poller(dm, terminals, clock);
    poller.setRegistry(registry);
    DatabaseLossGuard guard(dm);
    QStringList otherFailures;
    connect(&poller, &PassagePoller::tickFailed, this, [&](const QString &text) {
        if (!guard.absorbFailure(text))
            otherFailures << text;
    });
    QSignalSpy lostSaid(&guard, &DatabaseLossGuard::databaseLost);
    QSignalSpy backSaid(&guard, &DatabaseLossGuard::databaseBack);
    bool killed = false;
    connect(&poller, &PassagePoller::passageRecorded, this, [&] {
        if (!killed)
            m_server->kill();
        killed = true;
    });
    const auto tick = [&] {
        if (guard.beforeTick())
            poller.tick();
    };

    QVERIFY(present(u"25"_s, 0, QTime(9, 31)));
    QVERIFY(present(u"25"_s, 1, QTime(9, 32)));
    QVERIFY(present(u"25"_s, 0, QTime(9, 33)));
    for (int i = 0; i < 6; ++i)
        tick();
    QVERIFY(killed && guard.isLost());
    QCOMPARE(lostSaid.size(), 1);
    QCOMPARE(recordsOnTerminal(), 0);

    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
    m_host->db().close();
    QVERIFY(m_host->db().open());
    // The read and its first passage were committed as one: the other two wait in the journal.
    QCOMPARE(count(*m_host, u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL"_s), 2);
    for (int i = 0; i < 100 && count(*m_host, u"ISLEM"_s) < 3; ++i)
        tick();
    checkExactlyOnce({u"25@09:31:00.0000"_s, u"25@09:32:00.0000"_s, u"25@09:33:00.0000"_s});
    tick();
    QCOMPARE(count(*m_host, u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QCOMPARE(backSaid.size(), 1);
    QCOMPARE(lostSaid.size(), 1);
    QVERIFY2(otherFailures.isEmpty(), qPrintable(otherFailures.join(u'\n')));
}

int TestHostServer::attachmentsOf(qint64 pid)
{
    return m_host
        ->scalar(u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = ?"
                 " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"_s,
                 {pid})
        .toInt();
}

void TestHostServer::boundStatements(int ms)
{
    m_desk->settings().setValue(u"HostStatementTimeoutMs"_s, ms);
    m_desk->settings().sync();
}

std::unique_ptr<TestHostServer::DeskWindow> TestHostServer::deskAfterOnePassage(int boundMs)
{
    boundStatements(boundMs);
    auto desk = std::make_unique<DeskWindow>(m_desk->settings());
    desk->window = windowOnHost(desk->dm, desk->dialogs, desk->clock);
    if (!desk->window || !present(u"25"_s, 0, QTime(9, 31)) || !PassageWorkWait::tick(*desk->window)
        || desk->window->passageModel()->rowCount() != 1)
        return nullptr;
    return desk;
}

void TestHostServer::pollOnceOnStoppedServer()
{
    // The run talks slowly to its terminal, so the server is stopped while it works in the
    // host's database, before it is done.
    boundStatements(1500);
    EmulatorFaults slow;
    slow.delayMs = 400;
    m_emulator->setFaults(0, slow);
    QVERIFY(present(u"25"_s, 0, QTime(9, 31)));
    m_desk->db().close();
    QProcess program;
    program.start(programPath(),
                  {u"--poll-once"_s, u"--host"_s, u"--settings"_s, m_desk->settingsFile()});
    QVERIFY(program.waitForStarted());
    const qint64 pid = program.processId();
    // Past the probe's short attachment: attached, and still so a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(attachmentsOf(pid) > 0 || program.state() != QProcess::Running, 30000);
    QTest::qWait(300);
    QVERIFY(attachmentsOf(pid) > 0);
    QVERIFY2(program.state() == QProcess::Running,
             qPrintable(u"the run ended before it met the server: "_s
                        + QString::fromUtf8(program.readAllStandardError())));
    m_server->pause();
    const bool ended = program.waitForFinished(60000);
    m_server->resume();
    if (!ended)
        program.kill();
    QVERIFY2(ended, "--poll-once --host still waits on the stopped server");
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(err.contains(u"1500 ms içinde yanıt vermediği için bağlantı kesildi"_s),
             qPrintable(err));
    // Turkish first: the database's own words only after "Veritabanının mesajı".
    for (const QString &line : err.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(!line.contains(u"connection"_s, Qt::CaseInsensitive)
                     || line.contains(u"Veritabanının mesajı"_s),
                 qPrintable(err));

    // Firebird lets the cut attachment go once it runs again, its transaction rolled back.
    QTRY_COMPARE_WITH_TIMEOUT(attachmentsOf(pid), 0, 30000);
    QCOMPARE(count(*m_host, u"TERMINALKAYIT"_s) + recordsOnTerminal(), 1); // waiting, once
    m_emulator->setFaults(0, EmulatorFaults{});
    const Run again = runProgram({u"--poll-once"_s, u"--host"_s}, m_desk->settingsFile());
    QVERIFY2(again.code == 0, qPrintable(again.err));
    QVERIFY(m_desk->db().open());
    checkExactlyOnce({u"25@09:31:00.0000"_s});
    // Recorded rows with a serial stay a while as the journal's key; none is still on its way.
    QCOMPARE(count(*m_host, u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QCOMPARE(recordsOnTerminal(), 0);
    QCOMPARE(count(*m_desk, u"ISLEM"_s), 0);
}

void TestHostServer::serverStoppedMidTickLosesNothing()
{
    const std::unique_ptr<DeskWindow> desk = deskAfterOnePassage(1000);
    QVERIFY(desk);
    DataModule &dm = desk->dm;
    ScriptedDialogs &dialogs = desk->dialogs;
    MainWindow *window = desk->window.get();
    const int attachedBefore = attachmentsOf(QCoreApplication::applicationPid());

    LoopWatch loop;

    // Stopped while the tick talks to the terminal, which answers slowly: its next statement on
    // the host meets the silence.
    EmulatorFaults slow;
    slow.delayMs = 200;
    m_emulator->setFaults(0, slow);
    const QStringList during{u"25 1 09:32:00"_s, u"25 0 09:33:00"_s};
    for (const QString &record : during) {
        const QStringList p = record.split(u' ');
        QVERIFY(present(p[0], p[1].toInt(), QTime::fromString(p[2], u"hh:mm:ss"_s)));
    }
    QSignalSpy ended(window, &MainWindow::passageWorkEnded);
    loop.start();
    window->pollTick();
    QTest::qWait(100);
    m_server->pause();
    // Whatever fails, the server runs again, so the worker's wait can end with the test.
    const auto resumed = qScopeGuard([this] { m_server->resume(); });
    QVERIFY(ended.wait(PassageWorkWait::kBoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.shown().size() == 1, 30000);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(PassageWorkWait::tick(*window)); // skipped or given up within the bound
        loop.resume();
    }
    // The window's own reads (its timer's persons inside, a passage's panel) are not started on
    // the silent server: its connection was never left waiting there, so never cut.
    QVERIFY(!window->insideModel()->refresh());
    window->refreshAllowancePanel();
    QVERIFY(!HostStatementWatchdog::instance().wasCut(dm.database()));
    QTest::qWait(500);
    qInfo("window's longest block while the server was stopped: %lld ms", loop.stop());
    QVERIFY2(dialogs.texts()[0].contains(u"1000 ms içinde yanıt vermediği için"_s),
             qPrintable(dialogs.texts()[0]));
    QVERIFY(dialogs.texts()[0].contains(u"Veritabanı bağlantısı koptu"_s));
    QVERIFY(window->statusBar()->currentMessage().contains(u"bağlantısı yok"_s));
    QCOMPARE(window->passageModel()->rowCount(), 1);

    m_server->resume();
    m_emulator->setFaults(0, EmulatorFaults{});
    for (int i = 0; i < 100 && window->passageModel()->rowCount() < 3; ++i)
        QVERIFY(PassageWorkWait::tick(*window));
    checkExactlyOnce({u"25@09:31:00.0000"_s, u"25@09:32:00.0000"_s, u"25@09:33:00.0000"_s});
    QCOMPARE(window->passageModel()->rowCount(), 3);
    QCOMPARE(recordsOnTerminal(), 0);
    // The last clear is noted by the next tick.
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(count(*m_host, u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s), 0);
    QVERIFY(window->statusBar()->currentMessage().contains(u"yeniden bağlanıldı"_s));
    QCOMPARE(dialogs.shown().size(), 1);
    // The cut attachment is gone from the server with its transactions; the rebuilt one took
    // its place.
    QTRY_COMPARE_WITH_TIMEOUT(attachmentsOf(QCoreApplication::applicationPid()), attachedBefore,
                              30000);
}

void TestHostServer::windowReadMeetsStoppedServerFirst()
{
    const std::unique_ptr<DeskWindow> desk = deskAfterOnePassage(1000);
    QVERIFY(desk);
    DataModule &dm = desk->dm;
    ScriptedDialogs &dialogs = desk->dialogs;
    MainWindow *window = desk->window.get();

    // A read of the window's own (the list or a passage's panel, as after a click) is the first
    // to ask the stopped server: it waits the bound, no longer, and then the window reads nothing
    // there until the server answers.
    m_server->pause();
    const auto resumed = qScopeGuard([this] { m_server->resume(); });
    QElapsedTimer held;
    held.start();
    QVERIFY(!window->insideModel()->refresh());
    qInfo("the window's read that met the stopped server first held it %lld ms", held.elapsed());
    const HostStatementWatchdog &watchdog = HostStatementWatchdog::instance();
    QVERIFY(watchdog.wasCut(dm.database()));
    QVERIFY(!window->insideModel()->refresh());

    m_server->resume();
    // The worker's link was never cut: it records at once, and the window opens its own link
    // again to show the passage.
    QVERIFY(present(u"25"_s, 1, QTime(9, 35)));
    QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(window->passageModel()->rowCount(), 2);
    QVERIFY(!watchdog.wasCut(dm.database()));
    QVERIFY(window->insideModel()->refresh());
    checkExactlyOnce({u"25@09:31:00.0000"_s, u"25@09:35:00.0000"_s});
    QVERIFY2(dialogs.shown().isEmpty(), qPrintable(dialogs.texts().join(u'\n')));
}

void TestHostServer::windowBetweenPassagesOnStoppedServer()
{
    const std::unique_ptr<DeskWindow> desk = deskAfterOnePassage(1000);
    QVERIFY(desk);
    DataModule &dm = desk->dm;
    ScriptedDialogs &dialogs = desk->dialogs;
    MainWindow *window = desk->window.get();

    LoopWatch loop;

    // Between passages the persons-inside list's timer is what meets the stopped server (the
    // window froze 8 s into such a stop): its read runs on the worker's connection, and the
    // window's own reads wait for nothing while the worker's waits.
    m_server->pause();
    const auto resumed = qScopeGuard([this] { m_server->resume(); });
    loop.start();
    window->insideModel()->timedRefresh();
    QTest::qWait(MainWindowData::kHostPatienceMs + 100);
    QVERIFY(!window->insideModel()->refresh());
    window->refreshAllowancePanel();
    QVERIFY(PassageWorkWait::tick(*window));
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.shown().size() == 1, 30000);
    qInfo("window's longest block while its timed read met the stopped server: %lld ms",
          loop.stop());
    QVERIFY2(dialogs.texts()[0].contains(u"yanıt vermediği için"_s), qPrintable(dialogs.texts()[0]));
    QVERIFY(!HostStatementWatchdog::instance().wasCut(dm.database()));
    QCOMPARE(window->insideModel()->rowCount(), 1);

    m_server->resume();
    QVERIFY(present(u"25"_s, 1, QTime(9, 35)));
    for (int i = 0; i < 100 && window->passageModel()->rowCount() < 2; ++i)
        QVERIFY(PassageWorkWait::tick(*window));
    QCOMPARE(window->passageModel()->rowCount(), 2);
    window->insideModel()->timedRefresh();
    QTRY_COMPARE(window->insideModel()->rowCount(), 0); // the exit, read on the worker's link
    checkExactlyOnce({u"25@09:31:00.0000"_s, u"25@09:35:00.0000"_s});
    QCOMPARE(dialogs.shown().size(), 1);
}

void TestHostServer::longStatementOnAnsweringServerRuns()
{
    // A statement that works longer than the bound on a server that answers (the removal of
    // old passages, a report over years) is let run, not cut half done.
    boundStatements(200);
    DataModule dm(m_desk->settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    QVERIFY2(LoginService::switchToRegisteredHost(dm, &error), qPrintable(error));
    UnitOfWork work(dm.database());
    QList<QVariantList> rows;
    QElapsedTimer took;
    took.start();
    QVERIFY2(work.fetch(u"SELECT COUNT(*) FROM RDB$FIELDS a, RDB$FIELDS b, RDB$RELATIONS c"_s, {},
                        1, &rows),
             qPrintable(work.errorText()));
    qInfo("the statement ran %lld ms with a bound of 200 ms", took.elapsed());
    QVERIFY(work.commit());
    QVERIFY(!HostStatementWatchdog::instance().wasCut(dm.database()));
    QVERIFY(rows.value(0).value(0).toLongLong() > 0);
}

// The main window is made of widgets, so this test needs the full application object and not the
// one without a GUI.
QTEST_MAIN(TestHostServer)
#include "tst_hostserver.moc"
