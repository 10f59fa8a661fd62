// The lease on the terminals between processes, each played here by a lease object on a
// connection of its own with a steady clock the test moves: who may take it when, what a row
// edited by hand or a clock set back does, and the upgrade of an older database.
#include "AppSettings.h"
#include "DataModule.h"
#include "PassageLease.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// One process: its own connection to the test's file and its own steady clock.
struct Process
{
    Process(TestDatabase &db, const QString &name,
            PassageLease::Role role = PassageLease::Role::Desk)
        : connection(name)
        , lease([this] { return QSqlDatabase::database(connection, false); }, role, u"1"_s,
                [this] { return clockMs; })
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
        c.setDatabaseName(db.path());
        c.setUserName(db.db().userName());
        c.setPassword(db.db().password());
        opened = c.open();
    }
    ~Process()
    {
        QSqlDatabase::database(connection).close();
        QSqlDatabase::removeDatabase(connection);
    }
    QString connection;
    qint64 clockMs = 1000;
    bool opened = false;
    PassageLease lease;
};
} // namespace

class TestPassageLease : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneHolderAtATime_data();
    void oneHolderAtATime();
    void deadHolderIsTakenOverAfterTheLease();
    void holderStopsLongBeforeATakeover();
    void rowEditedByHand_data();
    void rowEditedByHand();
    void twoTakersAtOnceMakeOneHolder();
    void heartbeatSaysWhoAndWhen();
    void olderDatabaseGetsTheTable();
    void processThatEndedIsTakenOverAtOnce();

private:
    // Both processes claim once per tick (the clocks move together by `ms`) for `ticks` ticks.
    void tickBoth(Process &a, Process &b, int ticks, qint64 ms = 1500);
    std::unique_ptr<TestDatabase> m_db;
};

void TestPassageLease::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
}

void TestPassageLease::cleanup()
{
    m_db.reset();
}

void TestPassageLease::tickBoth(Process &a, Process &b, int ticks, qint64 ms)
{
    for (int i = 0; i < ticks; ++i) {
        a.clockMs += ms;
        b.clockMs += ms;
        const bool aHolds = a.lease.claim();
        const bool bHolds = b.lease.claim();
        QVERIFY2(!(aHolds && bHolds), "two holders");
    }
}

void TestPassageLease::oneHolderAtATime_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("secondTakesAtOnce");
    // No row yet (a new database), a row its holder gave up at a clean end, a row of a holder
    // that renews it.
    QTest::newRow("no row") << u"none"_s << false;
    QTest::newRow("released") << u"released"_s << true;
    QTest::newRow("held") << u"held"_s << false;
}

void TestPassageLease::oneHolderAtATime()
{
    QFETCH(QString, before);
    QFETCH(bool, secondTakesAtOnce);
    Process a(*m_db, u"a"_s), b(*m_db, u"b"_s);
    QVERIFY(a.opened && b.opened);
    QVERIFY2(a.lease.claim(), qPrintable(a.lease.errorText()));
    if (before == u"released"_s)
        a.lease.release();
    QCOMPARE(b.lease.claim(), secondTakesAtOnce);
    if (secondTakesAtOnce) {
        QVERIFY(!a.lease.claim()); // the one that gave it up waits now
        return;
    }
    // While the holder renews, the other never gets it, however long it watches.
    QVERIFY(a.lease.held());
    tickBoth(a, b, 20);
    QVERIFY(a.lease.held());
    QVERIFY(!b.lease.held());
    QVERIFY(b.lease.otherIsLive());
    QVERIFY(b.lease.otherHolder());
    QCOMPARE(b.lease.otherHolder()->token, a.lease.token());
}

void TestPassageLease::deadHolderIsTakenOverAfterTheLease()
{
    Process a(*m_db, u"a"_s), b(*m_db, u"b"_s);
    QVERIFY(a.lease.claim());
    QVERIFY(!b.lease.claim()); // b starts watching
    // a dies: nothing renews. b takes over once it watched the counter stand still for the
    // lease, not a tick earlier.
    const qint64 watchedFrom = b.clockMs;
    while (b.clockMs - watchedFrom < PassageLease::kLeaseMs - 1500) {
        b.clockMs += 1500;
        QVERIFY(!b.lease.claim());
    }
    b.clockMs = watchedFrom + PassageLease::kLeaseMs;
    QVERIFY2(b.lease.claim(), qPrintable(b.lease.errorText()));
    // A holder that was only stalled finds the lease gone and does not touch the terminals.
    a.clockMs += PassageLease::kLeaseMs;
    QVERIFY(!a.lease.mayTouchTerminals());
    QVERIFY(!a.lease.claim());
    QVERIFY(b.lease.mayTouchTerminals());
}

void TestPassageLease::holderStopsLongBeforeATakeover()
{
    Process a(*m_db, u"a"_s);
    QVERIFY(a.lease.claim());
    // Its renewals cannot be written any more (the database went away): the holder goes on only
    // until kHoldMs after its last renewal went out, while a taker waits the whole lease.
    QSqlDatabase::database(a.connection).close();
    a.clockMs += PassageLease::kRenewMs;
    QVERIFY(a.lease.mayTouchTerminals());
    a.clockMs += PassageLease::kHoldMs - PassageLease::kRenewMs;
    QVERIFY(!a.lease.mayTouchTerminals());
    QVERIFY(PassageLease::kHoldMs < PassageLease::kLeaseMs);
}

void TestPassageLease::rowEditedByHand_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("holderKeepsIt");
    // Times in the row decide nothing: set far ahead or back (a clock that jumped), the holder
    // renews and the other keeps waiting; so it does, from there, with a counter set by hand. A
    // holder changed by hand ends the holding, and the other takes over after the lease.
    QTest::newRow("times far in the future")
        << u"UPDATE TERMINALKIRASI SET BASLAMA = '2999-01-01', SONTIK = '2999-01-01'"_s << true;
    QTest::newRow("clock set back a year")
        << u"UPDATE TERMINALKIRASI SET SONTIK = DATEADD(-1 YEAR TO CURRENT_TIMESTAMP)"_s << true;
    QTest::newRow("counter far ahead")
        << u"UPDATE TERMINALKIRASI SET SAYAC = 9000000000000"_s << true;
    QTest::newRow("another holder named")
        << u"UPDATE TERMINALKIRASI SET SAHIP = 'elle-yazildi'"_s << false;
    QTest::newRow("counter emptied") << u"UPDATE TERMINALKIRASI SET SAYAC = NULL"_s << false;
}

void TestPassageLease::rowEditedByHand()
{
    QFETCH(QString, edit);
    QFETCH(bool, holderKeepsIt);
    Process a(*m_db, u"a"_s), b(*m_db, u"b"_s);
    QVERIFY(a.lease.claim());
    QVERIFY(!b.lease.claim());
    QVERIFY(m_db->exec(edit));
    tickBoth(a, b, 1);
    QCOMPARE(a.lease.held(), holderKeepsIt);
    QVERIFY(!b.lease.held());
    if (holderKeepsIt) {
        tickBoth(a, b, 20);
        QVERIFY(a.lease.held());
        QVERIFY(!b.lease.held());
        return;
    }
    // Nobody polls for at most the lease plus a tick, then exactly one does.
    int ticks = 1;
    while (!a.lease.held() && !b.lease.held() && ticks < 20) {
        tickBoth(a, b, 1);
        ++ticks;
    }
    QVERIFY(a.lease.held() != b.lease.held());
    QVERIFY2(qint64(ticks) * 1500 <= PassageLease::kLeaseMs + 1500,
             qPrintable(QString::number(ticks)));
}

void TestPassageLease::twoTakersAtOnceMakeOneHolder()
{
    Process a(*m_db, u"a"_s), b(*m_db, u"b"_s), c(*m_db, u"c"_s);
    QVERIFY(a.lease.claim());
    QVERIFY(!b.lease.claim());
    QVERIFY(!c.lease.claim());
    b.clockMs += PassageLease::kLeaseMs;
    c.clockMs += PassageLease::kLeaseMs;
    // Both watched the same counter stand still; the first write changes it for the second.
    const bool bTook = b.lease.claim();
    const bool cTook = c.lease.claim();
    QVERIFY(bTook != cTook);
}

void TestPassageLease::heartbeatSaysWhoAndWhen()
{
    Process a(*m_db, u"a"_s, PassageLease::Role::Service);
    a.lease.setLinked(2, 3);
    QVERIFY(a.lease.claim());
    const QDateTime before = m_db->scalar(u"SELECT SONTIK FROM TERMINALKIRASI"_s).toDateTime();
    QTest::qWait(20);
    a.clockMs += 1500;
    QVERIFY(a.lease.claim());
    const auto holder = PassageLease::read(m_db->db());
    QVERIFY(holder);
    QCOMPARE(holder->role, u"SERVIS"_s);
    QCOMPARE(holder->machine, QSysInfo::machineHostName());
    QCOMPARE(holder->processId, QCoreApplication::applicationPid());
    QCOMPARE(holder->institution, u"1"_s);
    QCOMPARE(holder->linked, 2);
    QCOMPARE(holder->terminals, 3);
    QCOMPARE(holder->counter, 2);
    QVERIFY(holder->lastTick > before);
    QVERIFY(holder->since <= before);
    QVERIFY(holder->describe().startsWith(u"servis, "_s));
}

void TestPassageLease::olderDatabaseGetsTheTable()
{
    QVERIFY(m_db->exec(u"DROP TABLE TERMINALKIRASI"_s));
    m_db->db().close();
    DataModule dm(m_db->settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    PassageLease lease([&dm] { return dm.database(); }, PassageLease::Role::Desk, u"1"_s);
    QVERIFY2(lease.claim(), qPrintable(lease.errorText()));
}

void TestPassageLease::processThatEndedIsTakenOverAtOnce()
{
    // A holder of this machine that crashed: its process id is gone, so no lease is waited for.
    Process b(*m_db, u"b"_s);
    QVERIFY(m_db->exec(u"INSERT INTO TERMINALKIRASI (KIMLIK, SAHIP, SAYAC, TUR, MAKINE, SUREC)"
                       " VALUES (1, 'gitti', 5, 'SERVIS', ?, ?)"_s,
                       {QSysInfo::machineHostName(), 0x3ffffff0}));
    QVERIFY2(b.lease.claim(), qPrintable(b.lease.errorText()));
    // One of another machine, or a process that lives, is waited for.
    QVERIFY(m_db->exec(u"UPDATE TERMINALKIRASI SET SAHIP = 'uzak', MAKINE = 'baska-makine'"_s));
    Process c(*m_db, u"c"_s);
    QVERIFY(!c.lease.claim());
    QVERIFY(m_db->exec(u"UPDATE TERMINALKIRASI SET MAKINE = ?, SUREC = ?"_s,
                       {QSysInfo::machineHostName(), int(::getppid())}));
    QVERIFY(!c.lease.claim());
}

QTEST_GUILESS_MAIN(TestPassageLease)
#include "tst_passagelease.moc"
