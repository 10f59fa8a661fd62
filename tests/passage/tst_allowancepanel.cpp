/*
 * Checks the figures the allowance panel shows for one ISLEM row: allowance, entries used, what
 * remains and the time spent inside. One database is filled once in initTestCase, and each data
 * row then asks AllowancePanel::figures about one SIRAKOD in it. The expected numbers depend on
 * the whole set of inserted rows, so adding an entry for a person and day already in use changes
 * other cases.
 */
#include "AllowancePanel.h"
#include "PassageFixture.h"

Q_DECLARE_METATYPE(std::optional<AllowanceFigures>)

class TestAllowancePanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void figures_data();
    void figures();

private:
    std::unique_ptr<TestDatabase> m_db;
};

// Rows 1 to 3 differ only in number and time, and the insert sets no ACIKLAMA, so nothing in them
// marks one as refused. Persons and days are spread so that cases stay apart: person 2 has an
// entry on 7 March, a lone exit on the 9th and a pair on the 10th.
void TestAllowancePanel::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    TestDatabase &t = *m_db;
    QVERIFY(t.isValid());
    QVERIFY(Fixture::addAllowance(t, 1, u"Sabah"_s, 2));
    // Person 1 on the day: a refused entry, two entries, an exit; one entry the next day.
    const QString insert
        = u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIKOD, TARIH, ISLEMTIPI, GIDISTARIHI,"
          " GELISSAAT, CIKISSAAT) VALUES (?, ?, ?, ?, ?, ?, ?)"_s;
    const QDate d = Fixture::kDay;
    const QVariant none;
    QVERIFY(t.exec(insert, {1, u"1"_s, d, u"Giriş"_s, d, QTime(8, 30), none}));
    QVERIFY(t.exec(insert, {2, u"1"_s, d, u"Giriş"_s, d, QTime(9, 0), none}));
    QVERIFY(t.exec(insert, {3, u"1"_s, d, u"Giriş"_s, d, QTime(10, 5), none}));
    QVERIFY(t.exec(insert, {4, u"1"_s, d, u"Çıkış"_s, d, none, QTime(10, 12, 30)}));
    QVERIFY(t.exec(insert, {5, u"1"_s, d.addDays(1), u"Giriş"_s, d.addDays(1), QTime(9, 0), none}));
    QVERIFY(t.exec(insert, {6, none, d, u"Giriş"_s, d, QTime(9, 0), none}));
    QVERIFY(t.exec(insert, {7, u"2"_s, d, u"Giriş"_s, d, QTime(9, 0), none}));
    // An exit with no entry that day.
    QVERIFY(t.exec(insert, {8, u"2"_s, d.addDays(2), u"Çıkış"_s, d.addDays(2), none, QTime(9, 0)}));
    // An exit before the day's latest entry.
    QVERIFY(
        t.exec(insert, {9, u"2"_s, d.addDays(3), u"Giriş"_s, d.addDays(3), QTime(10, 15), none}));
    QVERIFY(
        t.exec(insert, {10, u"2"_s, d.addDays(3), u"Çıkış"_s, d.addDays(3), none, QTime(10, 0)}));
}

void TestAllowancePanel::figures_data()
{
    QTest::addColumn<int>("sirakod");
    QTest::addColumn<QString>("dogyer");
    QTest::addColumn<std::optional<AllowanceFigures>>("expected");
    using F = AllowanceFigures;
    const std::optional<F> off;
    // Person 1 has three entries that day against an allowance of 2, so 2 - 3 leaves -1; the
    // remainder is not cut off at zero.
    QTest::newRow("refused entry counts as used")
        << 3 << QString() << std::optional<F>(F{u"2"_s, u"3"_s, u"-1"_s, QString()});
    // The latest entry is 10:05 and the exit 10:12:30, which gives 00:07:30. The exit leaves the
    // used count at 3.
    QTest::newRow("exit: time inside, not counted")
        << 4 << QString() << std::optional<F>(F{u"2"_s, u"3"_s, u"-1"_s, u"00:07:30"_s});
    QTest::newRow("next day counts afresh")
        << 5 << u"False"_s << std::optional<F>(F{u"2"_s, u"1"_s, u"1"_s, QString()});
    // Without an allowance the field is empty, yet the remainder is worked out as 0 - 1.
    QTest::newRow("no allowance shows empty")
        << 7 << QString() << std::optional<F>(F{QString(), u"1"_s, u"-1"_s, QString()});
    // The missing entry counts as midnight, and an entry after the exit gives the time between.
    QTest::newRow("exit without entry")
        << 8 << QString() << std::optional<F>(F{QString(), u"0"_s, u"0"_s, u"09:00:00"_s});
    // The entry is 10:15 and the exit 10:00, so the gap is shown as 15 minutes without a sign.
    QTest::newRow("exit before the latest entry")
        << 10 << QString() << std::optional<F>(F{QString(), u"1"_s, u"-1"_s, u"00:15:00"_s});
    QTest::newRow("DOGYER switches it off") << 3 << u"True"_s << off;
    QTest::newRow("row without a person") << 6 << QString() << off;
    QTest::newRow("no such row") << 99 << QString() << off;
}

void TestAllowancePanel::figures()
{
    QFETCH(int, sirakod);
    QFETCH(QString, dogyer);
    QFETCH(std::optional<AllowanceFigures>, expected);
    QString error;
    const auto got = AllowancePanel::figures(m_db->db(), sirakod, dogyer, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A failed comparison leaves the function, so past this line both optionals are set or both
    // are empty, and expected can be dereferenced whenever got can. An empty result is a normal
    // outcome and must come without an error text.
    QCOMPARE(got.has_value(), expected.has_value());
    if (got) {
        QCOMPARE(got->allowance, expected->allowance);
        QCOMPARE(got->used, expected->used);
        QCOMPARE(got->remaining, expected->remaining);
        QCOMPARE(got->minutesInside, expected->minutesInside);
    }
}

QTEST_GUILESS_MAIN(TestAllowancePanel)
#include "tst_allowancepanel.moc"
