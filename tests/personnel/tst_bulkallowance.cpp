/*
 * Tests the granting of an allowance to many persons at once, directly on the class and without a
 * window. A grant is started with an input, which checks the fields and settles the number of
 * persons, and is then written either row by row or in one go; the tests compare its counters and
 * messages with the rows found in HAKEDIS. The data functions build their inputs from one valid
 * grant and change a few fields, so a row shows just what makes it special. Expected persons rest
 * on the staff that the fixture adds before a test.
 */
#include "AllowancePanel.h"
#include "BulkAllowance.h"
#include "PersonnelFixture.h"

#include <QSqlQuery>

// QTest::addColumn and QFETCH carry values through the meta-type system, so the input struct has
// to be declared to it.
Q_DECLARE_METATYPE(BulkAllowanceInput)

class TestBulkAllowance : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filters_data();
    void filters();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void grantingAgainSkipsWhoHoldsTheSameRow_data();
    void grantingAgainSkipsWhoHoldsTheSameRow();
    void failureStopsAndKeepsEarlierRows();

private:
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// A valid grant with no filters, for March 2024 unless other dates are given. The amount is left
// at the struct's default, which the "another period" row below relies on being 1.
BulkAllowanceInput sabah(const QString &from = u"01.03.2024"_s, const QString &to = u"31.03.2024"_s)
{
    BulkAllowanceInput in;
    in.fromDate = from;
    in.toDate = to;
    in.account = u"Sabah"_s;
    return in;
}

} // namespace

void TestBulkAllowance::init()
{
    // Runs before each data row too, so rows written by one case cannot count as already held in
    // the next.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QVERIFY(PersonnelFixture::addStaff(*m_db));
}

void TestBulkAllowance::cleanup()
{
    m_db.reset();
}

void TestBulkAllowance::filters_data()
{
    QTest::addColumn<BulkAllowanceInput>("input");
    QTest::addColumn<QList<int>>("persons");
    const QList<int> everybody{1, 2, 3, 4, 5};
    BulkAllowanceInput in = sabah();
    QTest::newRow("no filter: everybody") << in << everybody;
    in = sabah();
    // Both ends count as inside the range, and the blanks around 40 must not matter.
    in.firstCardNo = u"20"_s;
    in.lastCardNo = u" 40 "_s;
    QTest::newRow("card range, both ends") << in << QList<int>{2, 3, 4};
    in = sabah();
    in.firstCardNo = u"20"_s;
    QTest::newRow("only the first end: range ignored") << in << everybody;
    in = sabah();
    // A range needs both ends. With one end blank the other is not even checked as a number, so
    // "yok" gives no error here, while "1O" with a second end given is refused further down.
    in.lastCardNo = u"yok"_s;
    QTest::newRow("only the last end, not a number: range ignored") << in << everybody;
    in = sabah();
    in.lastCardNo = u"20"_s;
    in.group = u"B Grubu"_s;
    QTest::newRow("only the last end: the group decides") << in << QList<int>{2, 4};
    in = sabah();
    in.company = u"Çelik İş"_s;
    in.group = u"A Grubu"_s;
    QTest::newRow("company and group together") << in << QList<int>{1};
    in = sabah();
    in.department = u"Satış"_s;
    QTest::newRow("department") << in << QList<int>{3, 4};
    in = sabah();
    // Filters narrow each other: a person must be in the section and in the card range.
    in.section = u"Boya"_s;
    in.firstCardNo = u"1"_s;
    in.lastCardNo = u"30"_s;
    QTest::newRow("section within a range") << in << QList<int>{2};
    in = sabah();
    in.company = u"Başka"_s;
    QTest::newRow("nobody matches") << in << QList<int>{};
    in = sabah(u"31.03.2024"_s, u"01.03.2024"_s);
    // Reversed dates are no error; the rows are expected to carry them just as typed.
    QTest::newRow("Tarihine before Tarihinden") << in << everybody;
    in = sabah(u"7.3.2024"_s, u"07.03.2024"_s);
    // Zero is a valid amount and still writes rows, and a day or month may be typed without its
    // leading zero.
    in.amount = 0;
    in.group = u"A Grubu"_s;
    QTest::newRow("Miktar 0, one day") << in << QList<int>{1, 3};
    in = sabah();
    in.company = u"%"_s;
    QTest::newRow("a wildcard is a plain name") << in << QList<int>{};
}

void TestBulkAllowance::filters()
{
    QFETCH(BulkAllowanceInput, input);
    QFETCH(QList<int>, persons);
    BulkAllowance grant(m_db->db());
    QString error;
    QVERIFY2(grant.start(input, &error), qPrintable(error));
    QCOMPARE(grant.total(), persons.size());
    QVERIFY2(grant.writeAll(&error), qPrintable(error));
    QCOMPARE(grant.written(), persons.size());

    QSqlQuery rows(m_db->db());
    // Sorting by KARTID lets the list collected below be compared with the expected persons, which
    // are given in ascending order.
    QVERIFY(rows.exec(u"SELECT KARTID, BASTAR, BITTAR, OGUNADI, BASSAAT, BITSAAT, MIKTAR, SIRA,"
                      " TUTAR, TUTAR1, TUTAR2, TUTAR3 FROM HAKEDIS ORDER BY KARTID"_s));
    QList<int> granted;
    // The test parses the dates on its own with d.M.yyyy, which takes both 7.3.2024 and
    // 07.03.2024.
    const QDate from = QDate::fromString(input.fromDate, u"d.M.yyyy"_s);
    const QDate to = QDate::fromString(input.toDate, u"d.M.yyyy"_s);
    while (rows.next()) {
        granted << rows.value(0).toInt();
        QCOMPARE(rows.value(1).toDate(), from);
        QCOMPARE(rows.value(2).toDate(), to);
        QCOMPARE(rows.value(3).toString(), u"Sabah"_s);
        QCOMPARE(rows.value(4).toTime(), QTime(8, 0));
        QCOMPARE(rows.value(5).toTime(), QTime(12, 0));
        QCOMPARE(rows.value(6).toInt(), input.amount);
        // Columns 7 to 11 are SIRA and the four TUTAR columns, which a bulk grant must leave null.
        for (int column = 7; column <= 11; ++column)
            QVERIFY2(rows.value(column).isNull(), qPrintable(QString::number(column)));
    }
    QCOMPARE(granted, persons);
}

void TestBulkAllowance::badInputWritesNothing_data()
{
    QTest::addColumn<BulkAllowanceInput>("input");
    QTest::addColumn<QString>("message");
    const QString missing = u"Lütfen tarih ve öğün alanını boş geçmeyiniz."_s;
    BulkAllowanceInput in = sabah(QString(), u"31.03.2024"_s);
    QTest::newRow("no Tarihinden") << in << missing;
    in = sabah(u"01.03.2024"_s, u"  "_s);
    QTest::newRow("blank Tarihine") << in << missing;
    in = sabah();
    in.account.clear();
    QTest::newRow("no account") << in << missing;
    in = sabah(u"31.02.2024"_s);
    QTest::newRow("no such day") << in
                                 << u"\"Tarihinden\" alanındaki tarih geçersiz: \"31.02.2024\"."_s;
    in = sabah(u"01.03.2024"_s, u"2024-03-31"_s);
    QTest::newRow("other date form")
        << in << u"\"Tarihine\" alanındaki tarih geçersiz: \"2024-03-31\"."_s;
    in = sabah();
    in.firstCardNo = u"1O"_s;
    in.lastCardNo = u"40"_s;
    QTest::newRow("letter in Personel No")
        << in << u"\"Personel No\" alanına bir tam sayı yazınız: \"1O\" sayı değil."_s;
    in = sabah();
    in.firstCardNo = u"1"_s;
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, and the range 1 to 1 would quietly
    // pick a wrong set of persons instead of failing.
    in.lastCardNo = u"4294967297"_s;
    QTest::newRow("Personel No beyond the column")
        << in << u"\"Personel No\" alanına bir tam sayı yazınız: \"4294967297\" sayı değil."_s;
    in = sabah();
    in.account = u"Akşam"_s;
    QTest::newRow("account not defined")
        << in << u"\"Akşam\" adında bir hesap tanımı bulunamadı; hak verilmedi."_s;
    in = sabah();
    in.amount = -1;
    QTest::newRow("negative Miktar") << in << u"\"Miktar\" sıfırdan küçük olamaz."_s;
}

void TestBulkAllowance::badInputWritesNothing()
{
    QFETCH(BulkAllowanceInput, input);
    QFETCH(QString, message);
    // A row from before the attempt shows that a refused grant neither adds to the table nor
    // changes what is there.
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR)"
                       " VALUES (1, '2024-01-01', '2024-01-31', 'Sabah', 3)"_s));
    BulkAllowance grant(m_db->db());
    QString error;
    QVERIFY(!grant.start(input, &error));
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QCOMPARE(grant.total(), 0);
    // After a refused start there is nothing to write, so writing succeeds with zero rows.
    QVERIFY(grant.writeAll(&error));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS"_s).toInt(), 1);
    QCOMPARE(m_db->scalar(u"SELECT MIKTAR FROM HAKEDIS WHERE KARTID = 1"_s).toInt(), 3);
}

void TestBulkAllowance::grantingAgainSkipsWhoHoldsTheSameRow_data()
{
    QTest::addColumn<BulkAllowanceInput>("again");
    QTest::addColumn<QString>("total"); // person 3's allowance on 7 March after both grants
    QTest::addColumn<int>("given");
    BulkAllowanceInput in = sabah();
    in.amount = 2;
    QTest::newRow("the same grant") << in << u"2"_s << 0;
    BulkAllowanceInput more = in;
    // The first grant gave 2, so a row with amount 3 is a different one and the day's total
    // becomes 2 + 3 = 5. In the next case the new period brings the default amount: 2 + 1 = 3.
    more.amount = 3;
    QTest::newRow("another amount") << more << u"5"_s << 5;
    QTest::newRow("another period") << sabah(u"02.03.2024"_s, u"31.03.2024"_s) << u"3"_s << 5;
    BulkAllowanceInput some = in;
    some.department = u"Üretim"_s;
    QTest::newRow("the same grant to fewer persons") << some << u"2"_s << 0;
}

// A grant cut short and started again: whoever already holds the very same row is not given it
// a second time, and the end says how many were given and how many had it.
void TestBulkAllowance::grantingAgainSkipsWhoHoldsTheSameRow()
{
    QFETCH(BulkAllowanceInput, again);
    QFETCH(QString, total);
    QFETCH(int, given);
    // Person 3's entry on 7 March, outside the account's window: the day's total counts every
    // row whose dates contain the day.
    QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIKOD, TARIH, ISLEMTIPI, GIDISTARIHI,"
                       " GELISSAAT) VALUES (1, '3', '2024-03-07', 'Giriş', '2024-03-07',"
                       " '16:00:00')"_s));
    BulkAllowanceInput first = sabah();
    first.amount = 2;
    QString error;
    BulkAllowance cut(m_db->db());
    QVERIFY2(cut.start(first, &error), qPrintable(error));
    // Two of the five rows are written and the object is then left unfinished, as if the grant had
    // been cut short. The second object has to find those two in the database, since the two share
    // no state but that.
    for (int i = 0; i < 2; ++i)
        QVERIFY2(cut.writeNext(&error), qPrintable(error));
    BulkAllowance rest(m_db->db());
    QVERIFY2(rest.start(first, &error) && rest.writeAll(&error), qPrintable(error));
    QCOMPARE(rest.given(), 3);
    QCOMPARE(rest.alreadyHeld(), 2);
    QCOMPARE(rest.doneText(),
             u"3 personele hak verildi.\r2 personelde aynı hak zaten vardı; ona ikinci kez"
             " verilmedi."_s);

    BulkAllowance grant(m_db->db());
    QVERIFY2(grant.start(again, &error) && grant.writeAll(&error), qPrintable(error));
    QCOMPARE(grant.given(), given);
    QCOMPARE(grant.alreadyHeld(), grant.total() - given);
    // The 1 is the SIRAKOD of the entry inserted above.
    QCOMPARE(AllowancePanel::figures(m_db->db(), 1, QString())->allowance, total);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS"_s).toInt(), 5 + given);
}

void TestBulkAllowance::failureStopsAndKeepsEarlierRows()
{
    BulkAllowance grant(m_db->db());
    QString error;
    QVERIFY(grant.start(sabah(), &error));
    QCOMPARE(grant.total(), 5);
    QVERIFY2(grant.writeNext(&error), qPrintable(error));
    QVERIFY2(grant.writeNext(&error), qPrintable(error));
    // The account goes away while the grant runs: the next row cannot carry its window.
    QVERIFY(m_db->exec(u"DELETE FROM OGUNTANIM WHERE OGUNADI = 'Sabah'"_s));
    // The failing call must leave the counter at 2 and the two earlier rows in place; a third row
    // without its BASSAAT would show up in the last check.
    QVERIFY(!grant.writeNext(&error));
    QCOMPARE(error, u"\"Sabah\" adında bir hesap tanımı bulunamadı; hak verilmedi."_s);
    QCOMPARE(grant.written(), 2);
    QVERIFY(!grant.isDone());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS"_s).toInt(), 2);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS WHERE BASSAAT IS NULL"_s).toInt(), 0);
}

// No widget is created here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestBulkAllowance)
#include "tst_bulkallowance.moc"
