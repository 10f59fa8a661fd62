// A desk watching the passages another process records: every committed row told once, also
// rows numbered at or below one told already (two writers that took the same largest-plus-1, or a
// transaction that began before others committed), and a storm of passages, woken by the log's
// event or by the timer alone.
#include "DataModule.h"
#include "PassageWatch.h"
#include "PassageWatcher.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A second writer on the test's file: another desk, another process.
struct Writer
{
    explicit Writer(TestDatabase &t, const QString &name)
        : connection(name)
    {
        QSqlDatabase c = QSqlDatabase::cloneDatabase(t.db(), name);
        opened = c.open();
    }
    ~Writer()
    {
        QSqlDatabase::database(connection).close();
        QSqlDatabase::removeDatabase(connection);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
    QString connection;
    bool opened = false;
};

// A passage numbered the way the program numbers them: the largest its transaction sees plus 1.
qint64 insertPassage(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI) VALUES ((SELECT COALESCE(MAX("
                "SIRAKOD), 0) + 1 FROM ISLEM), CURRENT_DATE, 'Giriş') RETURNING SIRAKOD"_s)
        || !q.next()) {
        qWarning().noquote() << q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

} // namespace

class TestPassageWatch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowNumberedAtOrBelowOneToldIsTold_data();
    void rowNumberedAtOrBelowOneToldIsTold();
    void nothingIsToldTwice_data();
    void nothingIsToldTwice();
    void rowInTheSlotOfADeletedOneIsTold();
    void stormIsToldExactlyOnce_data();
    void stormIsToldExactlyOnce();
    void olderDatabaseGetsTheTrigger();

private:
    std::unique_ptr<TestDatabase> m_db;
    qint64 m_clockMs = 1000;
};

void TestPassageWatch::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_clockMs = 1000;
    for (int i = 0; i < 5; ++i)
        QVERIFY(insertPassage(m_db->db()) > 0);
}

void TestPassageWatch::cleanup()
{
    m_db.reset();
}

void TestPassageWatch::rowNumberedAtOrBelowOneToldIsTold_data()
{
    QTest::addColumn<int>("committedMeanwhile");
    // The late row takes the number of the newest row told.
    QTest::newRow("same number as the newest told") << 1;
    // The late row's number is below the newest told.
    QTest::newRow("below the newest told") << 3;
}

void TestPassageWatch::rowNumberedAtOrBelowOneToldIsTold()
{
    QFETCH(int, committedMeanwhile);
    PassageWatch watch([this] { return m_clockMs; });
    QString error;
    QVERIFY2(watch.look(m_db->db(), &error), qPrintable(error));

    // A desk's transaction begins; the service commits passages meanwhile; the desk numbers its
    // passage by what its transaction sees, and commits after the watcher told the others.
    Writer desk(*m_db, u"desk"_s);
    QVERIFY(desk.opened);
    QVERIFY(desk.db().transaction());
    QList<qint64> service;
    for (int i = 0; i < committedMeanwhile; ++i)
        service << insertPassage(m_db->db());
    const qint64 late = insertPassage(desk.db());
    QCOMPARE(late, service.first());

    m_clockMs += 500;
    std::optional<PassageWatch::Found> found = watch.look(m_db->db(), &error);
    QVERIFY2(found, qPrintable(error));
    QCOMPARE(found->sirakods, service);
    QVERIFY(!found->late);

    QVERIFY(desk.db().commit());
    m_clockMs += 5000;
    found = watch.look(m_db->db(), &error);
    QVERIFY2(found, qPrintable(error));
    QCOMPARE(found->sirakods, QList<qint64>{late});
    QVERIFY(found->late);
    m_clockMs += 5000;
    found = watch.look(m_db->db(), &error);
    QVERIFY(found && found->sirakods.isEmpty());
}

void TestPassageWatch::nothingIsToldTwice_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing") << QString();
    // The balance refresh and a hand correction change rows the watcher told.
    QTest::newRow("a told row changed") << u"UPDATE ISLEM SET ACIKLAMA = 'düzeltildi'"_s;
    QTest::newRow("a told row deleted") << u"DELETE FROM ISLEM WHERE SIRAKOD = 6"_s;
}

void TestPassageWatch::nothingIsToldTwice()
{
    QFETCH(QString, meanwhile);
    PassageWatch watch([this] { return m_clockMs; });
    QString error;
    std::optional<PassageWatch::Found> found = watch.look(m_db->db(), &error);
    QVERIFY2(found, qPrintable(error));
    QVERIFY2(found->sirakods.isEmpty(), "the first look tells nothing");
    const QList<qint64> added{insertPassage(m_db->db()), insertPassage(m_db->db())};
    QCOMPARE(added, (QList<qint64>{6, 7}));
    found = watch.look(m_db->db(), &error);
    QVERIFY(found);
    QCOMPARE(found->sirakods, added);
    if (!meanwhile.isEmpty())
        QVERIFY(m_db->exec(meanwhile));
    // Within the settling time and after it.
    for (qint64 step :
         {qint64(100), qint64(1000), PassageWatch::kSettleMs, PassageWatch::kSettleMs}) {
        m_clockMs += step;
        found = watch.look(m_db->db(), &error);
        QVERIFY2(found, qPrintable(error));
        QCOMPARE(found->sirakods, QList<qint64>());
    }
}

void TestPassageWatch::rowInTheSlotOfADeletedOneIsTold()
{
    // The newest passage deleted by hand; once its record is collected, the next passage takes
    // its number and, as Firebird reuses the space, its record key.
    PassageWatch watch([this] { return m_clockMs; });
    QString error;
    QVERIFY2(watch.look(m_db->db(), &error), qPrintable(error));
    const qint64 deleted = insertPassage(m_db->db());
    const QString key = u"SELECT RDB$DB_KEY FROM ISLEM WHERE SIRAKOD = ?"_s;
    const QVariant deletedKey = m_db->scalar(key, {deleted});
    std::optional<PassageWatch::Found> found = watch.look(m_db->db(), &error);
    QVERIFY(found);
    QCOMPARE(found->sirakods, QList<qint64>{deleted});
    QVERIFY(m_db->exec(u"DELETE FROM ISLEM WHERE SIRAKOD = ?"_s, {deleted}));
    m_clockMs += 500;
    found = watch.look(m_db->db(), &error);
    QVERIFY(found && found->sirakods.isEmpty());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 5); // collects the record
    const qint64 next = insertPassage(m_db->db());
    QCOMPARE(next, deleted);
    if (m_db->scalar(key, {next}) != deletedKey)
        qInfo("the record was not put where the deleted one was");
    m_clockMs += 500;
    found = watch.look(m_db->db(), &error);
    QVERIFY2(found, qPrintable(error));
    QCOMPARE(found->sirakods, QList<qint64>{next});
}

void TestPassageWatch::stormIsToldExactlyOnce_data()
{
    QTest::addColumn<bool>("withEvent");
    QTest::newRow("woken by the log's event") << true;
    // A database that could not be given the trigger: the timer alone finds every row.
    QTest::newRow("timer alone") << false;
}

void TestPassageWatch::stormIsToldExactlyOnce()
{
    QFETCH(bool, withEvent);
    if (!withEvent)
        QVERIFY(m_db->exec(u"DROP TRIGGER ISLEM_BILDIR"_s));
    PassageWatcher watcher(m_db->db().connectionName(), {});
    QSignalSpy caughtUp(&watcher, &PassageWatcher::caughtUp);
    QSignalSpy wakeUp(&watcher, &PassageWatcher::wakeUpKnown);
    QList<qint64> told;
    int lateLooks = 0;
    connect(&watcher, &PassageWatcher::passagesSeen, this,
            [&](const QList<qint64> &rows, bool late) {
                told += rows;
                lateLooks += late ? 1 : 0;
            });
    watcher.setWatching(true);
    QVERIFY(caughtUp.wait(10000));
    QCOMPARE(wakeUp.size(), 1);
    QVERIFY2(wakeUp.first().first().toBool(), "the driver delivers Firebird's events");

    // 1,000 passages committed one by one as fast as another connection can.
    Writer service(*m_db, u"service"_s);
    QVERIFY(service.opened);
    QList<qint64> committed;
    for (int i = 0; i < 1000; ++i)
        committed << insertPassage(service.db());
    QVERIFY(!committed.contains(-1));
    QTRY_VERIFY_WITH_TIMEOUT(told.size() >= committed.size(), 30000);
    QTest::qWait(2 * PassageWatcher::kFallbackMs);
    QCOMPARE(told.size(), committed.size());
    std::sort(told.begin(), told.end());
    QCOMPARE(told, committed);
    QCOMPARE(lateLooks, 0);

    // Stopped, it tells nothing; started again, it goes on from what the log holds then.
    watcher.setWatching(false);
    QTest::qWait(200);
    insertPassage(service.db());
    QTest::qWait(2 * PassageWatcher::kFallbackMs);
    QCOMPARE(told.size(), committed.size());
    watcher.setWatching(true);
    QVERIFY(caughtUp.wait(10000));
    const qint64 next = insertPassage(service.db());
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), committed.size() + 1, 10000);
    QCOMPARE(told.last(), next);
}

void TestPassageWatch::olderDatabaseGetsTheTrigger()
{
    QVERIFY(m_db->exec(u"DROP TRIGGER ISLEM_BILDIR"_s));
    m_db->db().close();
    DataModule dm(m_db->settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    QSqlQuery trigger(dm.database());
    QVERIFY(trigger.exec(u"SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS"
                         " WHERE RDB$TRIGGER_NAME = 'ISLEM_BILDIR' AND RDB$TRIGGER_INACTIVE = 0"_s));
    QVERIFY(trigger.next());
    QVERIFY(trigger.value(0).toString().contains(QLatin1String(PassageWatch::kEvent)));
}

QTEST_GUILESS_MAIN(TestPassageWatch)
#include "tst_passagewatch.moc"
