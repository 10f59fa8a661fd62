/*
 * Checks the two counts behind the charts: passages per hour of one day, and passages per
 * department over that day's month. Each data row writes its passages as text, which the test
 * splits, inserts and counts, then turns the results back into short strings to compare. The last
 * test removes the table, so both queries must fail with a message and an empty list.
 */
#include "PassageCharts.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The counts behind the charts, from passages written as the program writes them.
class TestPassageCharts : public QObject
{
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void databaseFailureIsSaid();
};

void TestPassageCharts::counts_data()
{
    QTest::addColumn<QStringList>("rows"); // date|entry time|exit time|department
    // The fields are joined by bars, and empty ones are kept when splitting, so a passage without
    // times still has its department in fourth place.
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("hours");       // hour:count for the hours that saw passages
    QTest::addColumn<QString>("departments"); // department:count in the day's month

    QTest::newRow("empty log") << QStringList() << QDate(2026, 12, 21) << QString() << QString();
    // Hour 8 has two entries, hour 9 has one passage known only by its exit time, and hour 23 has
    // one. The passage without any time counts for no hour but does count for its department,
    // which makes three there. The other department gets four, as the days before and after lie in
    // the same month.
    QTest::newRow("entry or exit time, other days left out")
        << QStringList{u"2026-12-21|08:15||Üretim"_s, u"2026-12-21|08:59:59||Üretim"_s,
                       u"2026-12-21||09:00|Depo"_s,   u"2026-12-21|23:59||Depo"_s,
                       u"2026-12-20|08:10||Üretim"_s, u"2026-12-22|08:10||Üretim"_s,
                       u"2026-12-21|||Depo"_s}
        << QDate(2026, 12, 21) << u"8:2 9:1 23:1"_s << u"Depo:3 Üretim:4"_s;
    // The last of November and the first of January fall outside the month. Ç sorts after C and
    // before D. An empty, a blank and a null department are counted together as 3 and come last.
    // The day itself has five passages, all at 10:00.
    QTest::newRow("month bounds and Turkish order")
        << QStringList{u"2026-11-30|10:00||Cam"_s,   u"2026-12-01|10:00||Cam"_s,
                       u"2026-12-31|10:00||Çevre"_s, u"2026-12-15|10:00||Çevre"_s,
                       u"2026-12-15|10:00||Depo"_s,  u"2027-01-01|10:00||Depo"_s,
                       u"2026-12-15|10:00||"_s,      u"2026-12-15|10:00||   "_s,
                       u"2026-12-15|10:00||(null)"_s}
        << QDate(2026, 12, 15) << u"10:5"_s << u"Cam:1 Çevre:2 Depo:1 (Departmanı yok):3"_s;
    // The month has to end on the 29th, and midnight must count as hour 0, not as a missing time.
    QTest::newRow("leap day month")
        << QStringList{u"2028-02-29|00:00||A"_s, u"2028-03-01|00:00||A"_s} << QDate(2028, 2, 29)
        << u"0:1"_s << u"A:1"_s;
}

void TestPassageCharts::counts()
{
    QFETCH(QStringList, rows);
    QFETCH(QDate, day);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    int sira = 0;
    // An empty field becomes a typed null, so the column holds no time at all instead of an empty
    // text.
    const auto orNull = [](const QString &text, QMetaType type) {
        return text.isEmpty() ? QVariant(type) : QVariant(text);
    };
    for (const QString &row : rows) {
        const QStringList v = row.split(u'|');
        // The text "(null)" stands for a real null, which keeps it apart from the empty department
        // that is stored as an empty text.
        const QVariant department = v[3] == u"(null)"_s ? QVariant(QMetaType::fromType<QString>())
                                                        : QVariant(v[3]);
        QVERIFY(t.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, GELISSAAT, CIKISSAAT, DEPARTMAN)"
                       u" VALUES (?, ?, ?, ?, ?)"_s,
                       {++sira, QDate::fromString(v[0], Qt::ISODate),
                        orNull(v[1], QMetaType::fromType<QTime>()),
                        orNull(v[2], QMetaType::fromType<QTime>()), department}));
    }

    QString error;
    const QList<int> perHour = PassageCharts::perHour(t.db(), day, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The list has one entry for each hour, including hours without passages, so the index is the
    // hour.
    QCOMPARE(perHour.size(), 24);
    QStringList hours;
    for (int h = 0; h < 24; ++h) {
        if (perHour[h] != 0)
            hours << u"%1:%2"_s.arg(h).arg(perHour[h]);
    }
    // QTEST compares with the column of that name in the current data row.
    QTEST(hours.join(u' '), "hours");

    QStringList departments;
    for (const PassageCharts::DepartmentCount &c : PassageCharts::perDepartment(t.db(), day, &error))
        departments << u"%1:%2"_s.arg(c.department).arg(c.passages);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTEST(departments.join(u' '), "departments");
}

void TestPassageCharts::databaseFailureIsSaid()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // Dropping the table is a sure way to make both queries fail.
    QVERIFY(t.exec(u"DROP TABLE ISLEM"_s));
    QString error;
    QVERIFY(PassageCharts::perHour(t.db(), QDate(2026, 1, 1), &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // Cleared so that the message of the first call cannot satisfy the check on the second.
    error.clear();
    QVERIFY(PassageCharts::perDepartment(t.db(), QDate(2026, 1, 1), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPassageCharts)
#include "tst_passagecharts.moc"
