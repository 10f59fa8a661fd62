#include "DataModule.h"
#include "FixedClock.h"
#include "PassageCharts.h"
#include "PassageReport.h"
#include "PassageSums.h"
#include "TestDatabase.h"
#include "UnitOfWork.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

// The running sums against the log they stand for: after every kind of change to a passage the
// money per person and the passages per department read from them are what the log gives.
class TestPassageSums : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sumsFollowTheLog_data();
    void sumsFollowTheLog();
    void foldKeepsTheSums();
    void concurrentFoldsCountOnce();
    void upgradedDatabaseIsFilledOnce();
    void settingOffLeavesNoTrigger();

private:
    bool seed();
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

const QDate december(2026, 12, 1);
const QDate november(2026, 11, 1);

// A second connection on the same file, as another desk has.
QSqlDatabase otherDesk(TestDatabase &t, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
    db.setDatabaseName(t.path());
    db.setUserName(t.settings().serverUser());
    db.setPassword(t.settings().serverPassword());
    db.open();
    return db;
}

// "code:sum" per person with money, in code order, trailing blanks not counting.
QString spentOfLog(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(u"SELECT TRIM(TRAILING FROM ILGILIKISIKOD), SUM(FIYAT) FROM ISLEM "
           "WHERE ILGILIKISIKOD IS NOT NULL GROUP BY 1 HAVING SUM(FIYAT) <> 0 ORDER BY 1"_s);
    QStringList out;
    while (q.next())
        out << u"%1:%2"_s.arg(q.value(0).toString()).arg(q.value(1).toDouble());
    return out.join(u' ');
}

QString spentOfSums(const QSqlDatabase &db)
{
    UnitOfWork unit(db);
    const auto sums = PassageSums::spentByPerson(unit);
    if (!sums)
        return unit.errorText();
    QMap<QString, double> byCode;
    for (const auto &[code, sum] : *sums)
        byCode[code.trimmed()] += sum;
    QStringList out;
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it) {
        if (it.value() != 0)
            out << u"%1:%2"_s.arg(it.key()).arg(it.value());
    }
    return out.join(u' ');
}

// The month's departments as the log counts them.
QString departmentsOfLog(const QSqlDatabase &db, QDate month)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT COALESCE(NULLIF(TRIM(DEPARTMAN), ''), '-'), COUNT(*) FROM ISLEM "
              "WHERE TARIH >= ? AND TARIH < ? GROUP BY NULLIF(TRIM(DEPARTMAN), '') "
              "ORDER BY NULLIF(TRIM(DEPARTMAN), '') NULLS LAST"_s);
    q.addBindValue(month);
    q.addBindValue(month.addMonths(1));
    q.exec();
    QStringList out;
    while (q.next())
        out << u"%1:%2"_s.arg(q.value(0).toString()).arg(q.value(1).toInt());
    return out.join(u' ');
}

// The chart's departments, which come from the sums once they hold the log.
QString departmentsOfChart(const QSqlDatabase &db, QDate month)
{
    QString error;
    QStringList out;
    for (const PassageCharts::DepartmentCount &c : PassageCharts::perDepartment(db, month, &error))
        out << u"%1:%2"_s
                   .arg(c.department == PassageCharts::noDepartmentText() ? u"-"_s : c.department)
                   .arg(c.passages);
    return error.isEmpty() ? out.join(u' ') : error;
}

bool sumsAreWhole(const QSqlDatabase &db)
{
    UnitOfWork unit(db);
    return PassageSums::areWhole(unit);
}

int sumRows(TestDatabase &t)
{
    return t
        .scalar(u"SELECT (SELECT COUNT(*) FROM GECISHARCAMA) + "
                "(SELECT COUNT(*) FROM GECISSAYISI) FROM RDB$DATABASE"_s)
        .toInt();
}

// Checks the sums against the log for both months the fixture uses.
#define COMPARE_WITH_LOG(t) \
    do { \
        QCOMPARE(spentOfSums((t).db()), spentOfLog((t).db())); \
        for (const QDate &month : {november, december}) \
            QCOMPARE(departmentsOfChart((t).db(), month), departmentsOfLog((t).db(), month)); \
    } while (false)

const QString insertPassage = u"INSERT INTO ISLEM (SIRAKOD, TARIH, ILGILIKISIKOD, DEPARTMAN, "
                              "FIYAT) VALUES (?, ?, ?, ?, ?)"_s;

} // namespace

bool TestPassageSums::seed()
{
    const QList<QVariantList> rows = {
        {1, QDate(2026, 12, 3), u"1"_s, u"Depo"_s, 1.5},
        {2, QDate(2026, 12, 3), u"1 "_s, u"Üretim"_s, 2.0},
        {3, QDate(2026, 12, 4), u"2"_s, u" Depo "_s, 0.25},
        {4, QDate(2026, 12, 31), u"2"_s, QVariant(QMetaType::fromType<QString>()), 1.0},
        {5, QDate(2026, 11, 30), u"3"_s, u""_s, QVariant(QMetaType::fromType<double>())},
        {6, QDate(2026, 11, 2), QVariant(QMetaType::fromType<QString>()), u"Çevre"_s, 3.0},
    };
    for (const QVariantList &row : rows) {
        if (!m_db->exec(insertPassage, row))
            return false;
    }
    return true;
}

void TestPassageSums::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_db->settings().setValue(u"RunningSums"_s, u"1"_s);
    QString error;
    QVERIFY2(PassageSums::install(m_db->db(), &error), qPrintable(error));
    QVERIFY(PassageSums::fillWhenSafe(m_db->db()));
    QVERIFY(seed());
}

void TestPassageSums::cleanup()
{
    m_db.reset();
}

void TestPassageSums::sumsFollowTheLog_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("rolledBack");
    QTest::addColumn<int>("newRows"); // rows the trigger adds to the two tables together

    const auto row = [](const char *name, const QString &sql, int newRows) {
        QTest::newRow(name) << QStringList{sql} << false << newRows;
    };
    row("insert",
        u"INSERT INTO ISLEM (SIRAKOD, TARIH, ILGILIKISIKOD, DEPARTMAN, FIYAT) "
        "VALUES (7, '2026-12-05', '3', 'Depo', 5)"_s,
        2);
    row("insert without price or date",
        u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIKOD) VALUES (7, '3')"_s, 0);
    row("delete", u"DELETE FROM ISLEM WHERE SIRAKOD = 2"_s, 2);
    row("delete of the whole log", u"DELETE FROM ISLEM"_s, 10);
    row("price changed", u"UPDATE ISLEM SET FIYAT = 4 WHERE SIRAKOD = 1"_s, 2);
    row("price emptied", u"UPDATE ISLEM SET FIYAT = NULL WHERE SIRAKOD = 1"_s, 1);
    row("price given", u"UPDATE ISLEM SET FIYAT = 7 WHERE SIRAKOD = 5"_s, 1);
    row("person changed", u"UPDATE ISLEM SET ILGILIKISIKOD = '3' WHERE SIRAKOD = 3"_s, 2);
    row("person removed", u"UPDATE ISLEM SET ILGILIKISIKOD = NULL WHERE SIRAKOD = 3"_s, 1);
    row("person given", u"UPDATE ISLEM SET ILGILIKISIKOD = '2' WHERE SIRAKOD = 6"_s, 1);
    row("person padded only", u"UPDATE ISLEM SET ILGILIKISIKOD = '1  ' WHERE SIRAKOD = 1"_s, 0);
    row("day moved to the month before",
        u"UPDATE ISLEM SET TARIH = '2026-11-30' WHERE SIRAKOD = 4"_s, 2);
    row("day emptied", u"UPDATE ISLEM SET TARIH = NULL WHERE SIRAKOD = 4"_s, 1);
    row("department changed", u"UPDATE ISLEM SET DEPARTMAN = 'Çevre' WHERE SIRAKOD = 1"_s, 2);
    row("department blanked", u"UPDATE ISLEM SET DEPARTMAN = '  ' WHERE SIRAKOD = 1"_s, 2);
    row("department padded only", u"UPDATE ISLEM SET DEPARTMAN = '  Depo' WHERE SIRAKOD = 1"_s, 0);
    row("blank department emptied", u"UPDATE ISLEM SET DEPARTMAN = NULL WHERE SIRAKOD = 5"_s, 0);
    row("balance columns only",
        u"UPDATE ISLEM SET HARCANAN = 3, YUKLENEN = 4, KALAN = 1, ACIKLAMA = 'x'"_s, 0);
    row("every summed column at once",
        u"UPDATE ISLEM SET ILGILIKISIKOD = '4', FIYAT = 9, TARIH = '2026-11-15', "
        "DEPARTMAN = 'Depo' WHERE SIRAKOD IN (1, 6)"_s,
        7);
    QTest::newRow("rolled-back passage")
        << QStringList{u"INSERT INTO ISLEM (SIRAKOD, TARIH, ILGILIKISIKOD, DEPARTMAN, FIYAT) "
                       "VALUES (7, '2026-12-05', '3', 'Depo', 5)"_s,
                       u"DELETE FROM ISLEM WHERE SIRAKOD = 1"_s}
        << true << 0;
}

void TestPassageSums::sumsFollowTheLog()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, rolledBack);
    TestDatabase &t = *m_db;
    QVERIFY(sumsAreWhole(t.db()));
    const int before = sumRows(t);
    {
        UnitOfWork unit(t.db());
        for (const QString &sql : statements)
            QVERIFY2(unit.exec(sql), qPrintable(unit.errorText()));
        if (rolledBack)
            unit.rollback();
        else
            QVERIFY2(unit.commit(), qPrintable(unit.errorText()));
    }
    QTEST(sumRows(t) - before, "newRows");
    COMPARE_WITH_LOG(t);
}

void TestPassageSums::foldKeepsTheSums()
{
    TestDatabase &t = *m_db;
    // Enough passages of a few persons and departments for the folds to pay.
    QVERIFY(t.exec(u"EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN WHILE (I < 1210) DO BEGIN "
                   "INSERT INTO ISLEM (SIRAKOD, TARIH, ILGILIKISIKOD, DEPARTMAN, FIYAT) VALUES "
                   "(:I, DATEADD(MOD(:I, 40) DAY TO DATE '2026-11-10'), MOD(:I, 5), "
                   "'D' || MOD(:I, 3), MOD(:I, 4) * 0.5); I = I + 1; END END"_s));
    QVERIFY(t.exec(u"DELETE FROM ISLEM WHERE MOD(SIRAKOD, 7) = 0"_s));
    QVERIFY(t.exec(u"UPDATE ISLEM SET FIYAT = 2, DEPARTMAN = 'D9' WHERE MOD(SIRAKOD, 11) = 0"_s));
    const QString spent = spentOfLog(t.db());
    const QString days = departmentsOfLog(t.db(), december);

    // A passage of another desk still being written: the fold neither sees nor deletes its rows.
    QSqlDatabase desk = otherDesk(t, u"desk"_s);
    {
        UnitOfWork writing(desk);
        QVERIFY(writing.exec(insertPassage, {2000, QDate(2026, 12, 6), u"1"_s, u"D1"_s, 8.0}));

        QVERIFY(PassageSums::foldSpent(t.db()));
        QVERIFY(PassageSums::foldDays(t.db(), december, december.addMonths(1)));
        QCOMPARE(spentOfSums(t.db()), spent);
        QCOMPARE(departmentsOfChart(t.db(), december), days);
        // One row per person with money; one per day and department of December.
        QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GECISHARCAMA"_s).toInt(), 5);
        QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM GECISSAYISI WHERE TARIH >= ?"_s, {december}).toInt(),
                 t.scalar(u"SELECT COUNT(DISTINCT TARIH || '|' || COALESCE(DEPARTMAN, '')) FROM "
                          "GECISSAYISI WHERE TARIH >= ?"_s,
                          {december})
                     .toInt());
        // Nothing left to fold.
        QVERIFY(!PassageSums::foldSpent(t.db()));
        QVERIFY2(writing.commit(), qPrintable(writing.errorText()));
    }
    desk = {};
    QSqlDatabase::removeDatabase(u"desk"_s);
    QVERIFY(spentOfLog(t.db()) != spent);
    COMPARE_WITH_LOG(t);
}

void TestPassageSums::concurrentFoldsCountOnce()
{
    TestDatabase &t = *m_db;
    QVERIFY(t.exec(u"EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN WHILE (I < 2010) DO BEGIN "
                   "INSERT INTO ISLEM (SIRAKOD, TARIH, ILGILIKISIKOD, DEPARTMAN, FIYAT) VALUES "
                   "(:I, DATEADD(MOD(:I, 20) DAY TO DATE '2026-12-01'), MOD(:I, 9), "
                   "'D' || MOD(:I, 4), 1.5); I = I + 1; END END"_s));
    // Two desks fold the same rows at once, while a third keeps writing passages: whichever fold
    // meets the other rolls back, and nothing is counted twice or lost.
    const auto desk = [&t](int n, const std::function<void(const QSqlDatabase &)> &work) {
        const QString name = u"desk-%1"_s.arg(n);
        {
            const QSqlDatabase db = otherDesk(t, name);
            work(db);
        }
        QSqlDatabase::removeDatabase(name);
    };
    std::atomic_int folded{0};
    const auto fold = [&](const QSqlDatabase &db) {
        folded += PassageSums::foldSpent(db) ? 1 : 0;
        folded += PassageSums::foldDays(db, december, december.addMonths(1)) ? 1 : 0;
    };
    const auto write = [](const QSqlDatabase &db) {
        for (int i = 0; i < 50; ++i) {
            UnitOfWork unit(db);
            (void) unit.exec(insertPassage,
                             {5000 + i, december.addDays(i % 20), u"1"_s, u"D9"_s, 2.0});
            (void) unit.commit();
        }
    };
    std::thread first([&] { desk(1, fold); });
    std::thread second([&] { desk(2, fold); });
    std::thread third([&] { desk(3, write); });
    first.join();
    second.join();
    third.join();
    QVERIFY(folded >= 2);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM ISLEM WHERE SIRAKOD >= 5000"_s).toInt(), 50);
    COMPARE_WITH_LOG(t);
}

void TestPassageSums::upgradedDatabaseIsFilledOnce()
{
    TestDatabase &t = *m_db;
    // A database of an earlier version: no trigger, no sums.
    for (const QString &sql : {u"DROP TRIGGER ISLEM_TOPLAMLAR"_s, u"DROP TABLE GECISHARCAMA"_s,
                               u"DROP TABLE GECISSAYISI"_s, u"DROP TABLE TOPLAMDURUMU"_s})
        QVERIFY(t.exec(sql));

    // Another desk of the earlier version is writing a passage while this one upgrades.
    QSqlDatabase desk = otherDesk(t, u"old-desk"_s);
    auto writing = std::make_unique<UnitOfWork>(desk);
    QVERIFY(writing->exec(insertPassage, {20, QDate(2026, 12, 7), u"2"_s, u"Depo"_s, 6.0}));

    DataModule dm(t.settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    QVERIFY(!sumsAreWhole(t.db()));
    // Filled now, the sums would miss the passage its transaction commits later.
    QVERIFY(!PassageSums::fillWhenSafe(dm.database()));
    QCOMPARE(departmentsOfChart(t.db(), december), departmentsOfLog(t.db(), december));
    QVERIFY2(writing->commit(), qPrintable(writing->errorText()));
    writing.reset();

    // The next passage report fills them, on a connection of its own while it keeps telling
    // that it works, and reports the money the log gives.
    PassageReportFilter month;
    month.kind = 0;
    month.from = december;
    month.to = december.addMonths(1).addDays(-1);
    month.timeFrom = QTime();
    QString reportError;
    QVERIFY2(PassageReport::rows(dm.database(), month, FixedClock(QDateTime(december, QTime(9, 0))),
                                 &reportError),
             qPrintable(reportError));
    QVERIFY(sumsAreWhole(t.db()));
    QCOMPARE(t.scalar(u"SELECT HARCANAN FROM ISLEM WHERE SIRAKOD = 20"_s).toDouble(), 7.25);
    QVERIFY(spentOfLog(t.db()).contains(u"2:7.25"_s));
    COMPARE_WITH_LOG(t);
    // Once is enough: the next passages reach the sums through the trigger alone.
    QVERIFY(t.exec(insertPassage, {21, QDate(2026, 12, 8), u"2"_s, u"Depo"_s, 1.0}));
    QVERIFY(t.exec(u"DELETE FROM ISLEM WHERE SIRAKOD = 1"_s));
    QVERIFY(PassageSums::fillWhenSafe(dm.database()));
    COMPARE_WITH_LOG(t);
    desk = {};
    QSqlDatabase::removeDatabase(u"old-desk"_s);
}

// A desk with the setting off drops the trigger: the database is as the program makes it without
// the sums, and the charts and the money read the log itself. On again, the sums are filled anew
// and hold what was written meanwhile.
void TestPassageSums::settingOffLeavesNoTrigger()
{
    TestDatabase &t = *m_db;
    // The passage event's trigger is there either way.
    const QString triggers = u"SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0)"
                             " = 0 AND RDB$TRIGGER_NAME <> 'ISLEM_BILDIR'"_s;
    t.settings().setValue(u"RunningSums"_s, QString());
    {
        DataModule dm(t.settings());
        QString error;
        QVERIFY2(dm.open(&error), qPrintable(error));
    }
    QCOMPARE(t.scalar(triggers).toInt(), 0);
    QVERIFY(!sumsAreWhole(t.db()));
    QVERIFY(!PassageSums::fillWhenSafe(t.db()));
    QVERIFY(t.exec(insertPassage, {30, QDate(2026, 12, 9), u"3"_s, u"Depo"_s, 4.0}));
    QVERIFY(t.exec(u"DELETE FROM ISLEM WHERE SIRAKOD = 2"_s));
    for (const QDate &month : {november, december})
        QCOMPARE(departmentsOfChart(t.db(), month), departmentsOfLog(t.db(), month));

    t.settings().setValue(u"RunningSums"_s, u"evet"_s);
    {
        DataModule dm(t.settings());
        QString error;
        QVERIFY2(dm.open(&error), qPrintable(error));
    }
    QCOMPARE(t.scalar(triggers).toInt(), 1);
    QVERIFY(!sumsAreWhole(t.db()));
    QVERIFY(PassageSums::fillWhenSafe(t.db()));
    QVERIFY(sumsAreWhole(t.db()));
    COMPARE_WITH_LOG(t);
}

QTEST_GUILESS_MAIN(TestPassageSums)
#include "tst_passagesums.moc"
