#include "DataModule.h"
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "PassageFixture.h"
#include "PassagePoller.h"
#include "PollerFixture.h"
#include "TerminalReconnector.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"

#include <QSignalSpy>

// Terminals that come and go while two are polled: one is away at the start, drops in the
// middle of a read, restarts or answers too late. The other is polled all along, the lost one
// is connected again and its records are recorded once, and its state never says "Bağlandı"
// while its link is down.
class TestTerminalReconnector : public QObject
{
    Q_OBJECT
public:
    enum class Fault { AwayAtStart, DropsMidRead, Restarts, AnswersLate };
    Q_ENUM(Fault)

private slots:
    void init();
    void cleanup();
    void lostTerminalComesBack_data();
    void lostTerminalComesBack();
    void retriesBackOff_data();
    void retriesBackOff();
    void terminalAwayForAMinuteIsTriedFiveTimes();
    void screenWithTheTerminalsIsLeftAlone();

private:
    bool setUp(bool smackBio);
    bool startPolling();
    bool present(int terminal, const QString &user, QTime at, int count = 1);
    // One tick as the main window runs it: reconnection, the cycle, reconnection.
    bool tick();
    void advance(int ms) { m_clock.set(m_clock.now().addMSecs(ms)); }
    int recordsAt(int terminal);
    QString passagesOf(int slot);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EmulatorHost> m_emulator;
    LivePoller m_live;
    std::unique_ptr<TerminalReconnector> m_reconnector;
    bool m_smackBio = false;
    TerminalTimeouts m_timeouts;
    FixedClock m_clock{QDateTime(Fixture::kDay, QTime(9, 30))};
};

void TestTerminalReconnector::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_timeouts = TerminalTimeouts();
    // Short, so that a late terminal costs little; long enough for a loaded machine's loopback.
    m_timeouts.connectMs = 1000;
    m_timeouts.requestMs = 500;
}

void TestTerminalReconnector::cleanup()
{
    m_reconnector.reset();
    m_live.stop();
    m_emulator.reset();
    m_db.reset();
}

bool TestTerminalReconnector::setUp(bool smackBio)
{
    m_smackBio = smackBio;
    m_db = std::make_unique<TestDatabase>();
    m_emulator = std::make_unique<EmulatorHost>();
    const QString family = smackBio ? u"smackbio"_s : u"zk"_s;
    if (!m_db->isValid()
        || !m_emulator->start({{u"a"_s, family, QHostAddress::LocalHost, 0},
                               {u"b"_s, family, QHostAddress::LocalHost, 0}},
                              m_dir->filePath(u"state.json"_s)))
        return false;
    if (!m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Velindo')"_s)
        || !Fixture::addPerson(*m_db, 1, 25) || !Fixture::addPerson(*m_db, 2, 26))
        return false;
    for (int k : {1, 2}) {
        if (!m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD,"
                        " DURUMU) VALUES (?, ?, '127.0.0.1', ?, 'Parmak İzi Okuyucu', ?, 'Giriş')"_s,
                        {k, u"Turnike %1"_s.arg(k), QString::number(m_emulator->port(k - 1)),
                         smackBio ? u"SMACKBIO"_s : u"ZKSOFTWARE"_s}))
            return false;
    }
    return true;
}

bool TestTerminalReconnector::startPolling()
{
    if (!m_live.start(m_db->settings(), m_clock,
                      m_smackBio ? TerminalFamily::SmackBio : TerminalFamily::ZkTeco, m_timeouts))
        return false;
    m_reconnector = std::make_unique<TerminalReconnector>(*m_live.terminals, m_clock);
    return true;
}

bool TestTerminalReconnector::present(int terminal, const QString &user, QTime at, int count)
{
    PresentRequest r;
    r.user = user;
    r.year = Fixture::kDay.year();
    r.month = Fixture::kDay.month();
    r.day = Fixture::kDay.day();
    r.hour = at.hour();
    r.minute = at.minute();
    r.second = at.second();
    return m_emulator->present(terminal, r, count);
}

bool TestTerminalReconnector::tick()
{
    m_reconnector->check();
    const bool ticked = m_live.poller->tick();
    m_reconnector->check();
    return ticked;
}

int TestTerminalReconnector::recordsAt(int terminal)
{
    const quint16 port = m_emulator->port(terminal);
    return m_smackBio ? PollerCheck::smackBioRecordsAt(port) : PollerCheck::zkRecordsAt(port);
}

QString TestTerminalReconnector::passagesOf(int slot)
{
    return m_db
        ->scalar(u"SELECT LIST(P, ' ') FROM (SELECT PARMAKIZINO || '@' ||"
                 " SUBSTRING(CAST(GELISSAAT AS VARCHAR(13)) FROM 1 FOR 8) AS P"
                 " FROM ISLEM WHERE TUR1 = ? ORDER BY SIRAKOD)"_s,
                 {u"Turnike %1"_s.arg(slot)})
        .toString();
}

void TestTerminalReconnector::lostTerminalComesBack_data()
{
    QTest::addColumn<bool>("smackBio");
    QTest::addColumn<Fault>("fault");
    // Every state the second terminal's row shows, in order, from the start until it is back.
    QTest::addColumn<QStringList>("states");
    const QString up = u"Bağlandı"_s, trying = u"Bağlanıyor"_s, down = u"Bağlantı Yok"_s;
    for (bool smackBio : {false, true}) {
        const char *family = smackBio ? "SmackBio" : "ZKTeco";
        QTest::addRow("%s away at the start", family)
            << smackBio << Fault::AwayAtStart << QStringList{down, trying, up};
        QTest::addRow("%s drops in the middle of a read", family)
            << smackBio << Fault::DropsMidRead << QStringList{up, down, trying, up};
        QTest::addRow("%s restarts", family)
            << smackBio << Fault::Restarts << QStringList{up, down, trying, up};
        // Its greeting is late too, so the first attempt fails and the next waits its turn.
        QTest::addRow("%s answers too late", family)
            << smackBio << Fault::AnswersLate << QStringList{up, down, trying, down, trying, up};
    }
}

void TestTerminalReconnector::lostTerminalComesBack()
{
    QFETCH(bool, smackBio);
    QFETCH(Fault, fault);
    QFETCH(QStringList, states);
    QVERIFY(setUp(smackBio));
    QVERIFY(present(1, u"26"_s, QTime(9, 2), 3));
    EmulatorFaults faults;
    if (fault == Fault::AwayAtStart) {
        faults.refuse = true;
        m_emulator->setFaults(1, faults);
    }
    QVERIFY(startPolling());
    QStringList shown;
    connect(m_reconnector.get(), &TerminalReconnector::stateChanged, this,
            [&shown](int sira, const QString &, const QString &state) {
                if (sira == 2)
                    shown.append(state);
            });
    m_reconnector->setRegistry(m_live.poller->registry());

    if (fault == Fault::DropsMidRead) {
        // One record a page (one fetch a record): the link goes after the first of three.
        faults.pageRows = 1;
        faults.dropAfter = 3;
    } else if (fault == Fault::AnswersLate) {
        faults.delayMs = 2 * qMax(m_timeouts.connectMs, m_timeouts.requestMs) + 500;
    }
    m_emulator->setFaults(1, faults);
    if (fault == Fault::Restarts)
        m_emulator->restart(1);

    // The first terminal is polled whatever the second does.
    QVERIFY(present(0, u"25"_s, QTime(9, 1)));
    QVERIFY(tick());
    QCOMPARE(passagesOf(1), u"25@09:01:00"_s);
    QCOMPARE(passagesOf(2), QString());
    QVERIFY(m_reconnector->stateText(1) != u"Bağlandı"_s);
    QCOMPARE(m_reconnector->stateText(0), u"Bağlandı"_s);

    // The terminal is mended (after the attempt the tick started has had its answer); the
    // reconnection finds it within a few waits.
    m_reconnector->waitForAttempts();
    m_emulator->setFaults(1, EmulatorFaults());
    for (int round = 0; round < 4 && m_reconnector->stateText(1) != u"Bağlandı"_s; ++round) {
        m_reconnector->waitForAttempts();
        m_reconnector->check();
        advance(TerminalReconnector::kLongestRetryMs);
        m_reconnector->check();
    }
    QCOMPARE(shown, states);

    QVERIFY(present(0, u"25"_s, QTime(9, 3)));
    QVERIFY(tick());
    QCOMPARE(passagesOf(1), u"25@09:01:00 25@09:03:00"_s);
    QCOMPARE(passagesOf(2), u"26@09:02:00 26@09:02:00 26@09:02:00"_s);
    QCOMPARE(recordsAt(1), 0);
    QVERIFY(tick());
    QCOMPARE(passagesOf(2), u"26@09:02:00 26@09:02:00 26@09:02:00"_s);
}

void TestTerminalReconnector::retriesBackOff_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("first") << 1 << 2000;
    QTest::newRow("second") << 2 << 4000;
    QTest::newRow("fourth") << 4 << 16000;
    QTest::newRow("fifth reaches the bound") << 5 << 30000;
    QTest::newRow("hundredth stays there") << 100 << 30000;
}

void TestTerminalReconnector::retriesBackOff()
{
    QFETCH(int, failures);
    QFETCH(int, delayMs);
    QCOMPARE(TerminalReconnector::retryDelayMs(failures), delayMs);
}

void TestTerminalReconnector::terminalAwayForAMinuteIsTriedFiveTimes()
{
    // Away from the start: tried at 2, 6, 14, 30 and 60 s, not at every tick of the minute.
    QVERIFY(setUp(false));
    EmulatorFaults away;
    away.refuse = true;
    m_emulator->setFaults(1, away);
    QVERIFY(startPolling());
    m_reconnector->setRegistry(m_live.poller->registry());
    for (int ms = 0; ms <= 60000; ms += PassagePoller::kIntervalMs / 3) {
        QVERIFY(tick());
        m_reconnector->waitForAttempts();
        QVERIFY(m_reconnector->stateText(1) != u"Bağlandı"_s);
        advance(PassagePoller::kIntervalMs / 3);
    }
    QCOMPARE(m_reconnector->attempts(1), 5);
    QCOMPARE(m_reconnector->attempts(0), 0);
}

void TestTerminalReconnector::screenWithTheTerminalsIsLeftAlone()
{
    // A device screen closed the link and uses the terminal: the grid says so, and nothing
    // connects behind the screen's back until polling resumes.
    QVERIFY(setUp(true));
    QVERIFY(startPolling());
    m_reconnector->setRegistry(m_live.poller->registry());
    m_live.terminals->smackBio(2)->CloseLink(2);
    m_reconnector->check(false);
    QCOMPARE(m_reconnector->stateText(1), u"Bağlantı Yok"_s);
    advance(TerminalReconnector::kLongestRetryMs);
    m_reconnector->check(false);
    QCOMPARE(m_reconnector->attempts(1), 0);
    m_reconnector->check(true);
    m_reconnector->waitForAttempts();
    m_reconnector->check(true);
    QCOMPARE(m_reconnector->stateText(1), u"Bağlandı"_s);
    QVERIFY(m_live.terminals->smackBio(2)->isLinkUp());

    // A link the window closed for such a screen stays closed until the next start.
    m_live.terminals->smackBio(1)->CloseLink(1);
    m_reconnector->keepClosed(1, u"SMACKBIO"_s);
    QCOMPARE(m_reconnector->stateText(0), u"Bağlantı Yok"_s);
    advance(TerminalReconnector::kLongestRetryMs);
    m_reconnector->check(true);
    m_reconnector->waitForAttempts();
    m_reconnector->check(true);
    QCOMPARE(m_reconnector->attempts(0), 0);
    QCOMPARE(m_reconnector->stateText(0), u"Bağlantı Yok"_s);
}

QTEST_GUILESS_MAIN(TestTerminalReconnector)
#include "tst_terminalreconnector.moc"
