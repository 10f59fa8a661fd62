/*
 * Checks the register search twice over: as a query against a test database, and as a lookup in a
 * Register held in memory. Expected results are lists of card numbers, since the order of the
 * persons matters as much as who is found. Searching and paging share one database filled before
 * the first test, while the re-reading test alters rows and so fills its own.
 */
#include "PersonnelFixture.h"
#include "RegisterQuickSearch.h"

class TestRegisterQuickSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void finds_data();
    void finds();
    void pages_data();
    void pages();
    void pattern_data();
    void pattern();
    void readsOnePersonAgain_data();
    void readsOnePersonAgain();

private:
    // Filled once in initTestCase and only read afterwards. A test that changes persons needs its
    // own database, or the card numbers expected by finds and pages no longer hold.
    std::unique_ptr<TestDatabase> m_db;
};

namespace {
// Reduces persons to their numbers without sorting, so a comparison also checks order. A kartNo
// that is not a number would come out as 0.
QList<int> cardNumbers(const QList<RegisterPerson> &persons)
{
    QList<int> numbers;
    for (const RegisterPerson &p : persons)
        numbers << p.kartNo.toInt();
    return numbers;
}
} // namespace

namespace {
// Each person is SIRA, card number, first name, surname. Several exist only to expose a wrong
// match: card 63 (AXB, CD) differs from card 62 (A_B, C\D) just where a wildcard or a lost
// backslash would show. Stops at the first failed insert, keeping the rows already added.
bool addPersons(TestDatabase &db)
{
    using PersonnelFixture::Person;
    // Inserted out of card-number order; names in the case the imports bring them in.
    const QList<Person> persons{
        {1, 75, u"AYŞE"_s, u"YILMAZ"_s},  {2, 12, u"MEHMET"_s, u"DEMİR"_s},
        {3, 305, u"İSMAİL"_s, u"KAYA"_s}, {4, 40, u"IŞIL"_s, u"ŞAHİN"_s},
        {5, 8, u"Zeynep"_s, u"Öztürk"_s}, {6, 61, u"%100"_s, u"O'NEİL"_s},
        {7, 62, u"A_B"_s, u"C\\D"_s},     {8, 9, u"AB5"_s, u"X"_s},
        {9, 63, u"AXB"_s, u"CD"_s},
    };
    for (const Person &p : persons) {
        if (!PersonnelFixture::addPerson(db, p))
            return false;
    }
    return true;
}
} // namespace

void TestRegisterQuickSearch::initTestCase()
{
    // A failed check here makes Qt Test skip the test functions, so they can use m_db without
    // testing it.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QVERIFY(addPersons(*m_db));
}

void TestRegisterQuickSearch::finds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("kartNos");
    QTest::newRow("empty: everybody in card-number order")
        << QString() << QList<int>{8, 9, 12, 40, 61, 62, 63, 75, 305};
    // 75 and 305 match by number, card 9 by its first name AB5.
    QTest::newRow("digit 5: numbers and names") << u"5"_s << QList<int>{9, 75, 305};
    QTest::newRow("digits inside numbers and names") << u"0"_s << QList<int>{40, 61, 305};
    QTest::newRow("first name, typed lower case") << u"ayş"_s << QList<int>{75};
    QTest::newRow("dotted i upper-cases to İ") << u"ismail"_s << QList<int>{305};
    QTest::newRow("dotless ı upper-cases to I") << u"ışıl"_s << QList<int>{40};
    QTest::newRow("surname") << u"şah"_s << QList<int>{40};
    // The stored name is "Zeynep", so upper-casing the typed text alone would not find it; the
    // stored side must be compared without case too.
    QTest::newRow("mixed-case name found") << u"zeyn"_s << QList<int>{8};
    QTest::newRow("mixed-case surname, ö and ü") << u"öztürk"_s << QList<int>{8};
    // Taken as a wildcard, this would return all nine persons instead of card 61 alone.
    QTest::newRow("percent is literal") << u"%"_s << QList<int>{61};
    QTest::newRow("percent then digits") << u"%10"_s << QList<int>{61};
    QTest::newRow("quote is literal") << u"o'n"_s << QList<int>{61};
    // As a wildcard the underscore would also match AXB and add card 63.
    QTest::newRow("underscore is literal") << u"A_B"_s << QList<int>{62};
    QTest::newRow("backslash is literal") << u"C\\D"_s << QList<int>{62};
    QTest::newRow("escape then letter") << u"\\D"_s << QList<int>{62};
    QTest::newRow("nobody") << u"QQ"_s << QList<int>{};
    // Escaping doubles each character, so the pattern grows to 80 characters plus the two outer
    // percent signs. The search must still succeed and find nobody.
    QTest::newRow("forty characters of wildcards") << QString(40, u'%') << QList<int>{};
    QTest::newRow("longer than any column") << QString(41, u'A') << QList<int>{};
    // Expects an empty result, not an error: finds first requires the search itself to succeed.
    QTest::newRow("a character the database cannot hold") << u"✓"_s << QList<int>{};
}

void TestRegisterQuickSearch::finds()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, kartNos);
    QString error;
    const auto persons = RegisterQuickSearch::find(m_db->db(), typed, &error);
    QVERIFY2(persons, qPrintable(error));
    QCOMPARE(cardNumbers(*persons), kartNos);

    // The register held for the search list finds the same persons in the same order.
    RegisterQuickSearch::Register held;
    QVERIFY2(held.read(m_db->db(), &error), qPrintable(error));
    QList<RegisterPerson> inMemory;
    // Register::find returns places, which person() turns into the persons themselves.
    for (int place : held.find(typed))
        inMemory << held.person(place);
    // Compares whole persons, so a field read differently by the two ways fails even where the
    // card numbers agree.
    QCOMPARE(inMemory, *persons);
}

void TestRegisterQuickSearch::pages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("kartNos");
    QTest::newRow("first screenful") << QString() << 0 << 3 << QList<int>{8, 9, 12};
    QTest::newRow("further on") << QString() << 3 << 3 << QList<int>{40, 61, 62};
    QTest::newRow("past the end") << QString() << 8 << 3 << QList<int>{305};
    // A count of -1 sets no limit, whereas 0 further down asks for no rows at all.
    QTest::newRow("skip alone reads the rest") << QString() << 7 << -1 << QList<int>{75, 305};
    // Skipping counts matches, not persons: "5" finds 9, 75 and 305, and leaving out one gives 75.
    QTest::newRow("a page of the matches") << u"5"_s << 1 << 1 << QList<int>{75};
    QTest::newRow("none asked") << QString() << 0 << 0 << QList<int>{};
}

void TestRegisterQuickSearch::pages()
{
    QFETCH(QString, typed);
    QFETCH(int, skip);
    QFETCH(int, count);
    QFETCH(QList<int>, kartNos);
    QString error;
    const auto persons = RegisterQuickSearch::find(m_db->db(), typed, &error, skip, count);
    QVERIFY2(persons, qPrintable(error));
    QCOMPARE(cardNumbers(*persons), kartNos);
}

void TestRegisterQuickSearch::pattern_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("letters") << u"ayşe"_s << u"%AYŞE%"_s;
    QTest::newRow("Turkish i") << u"iı"_s << u"%İI%"_s;
    QTest::newRow("wildcards and escape") << u"a%b_c\\"_s << u"%A\\%B\\_C\\\\%"_s;
}

void TestRegisterQuickSearch::pattern()
{
    QFETCH(QString, typed);
    QFETCH(QString, pattern);
    QCOMPARE(RegisterQuickSearch::containsPattern(typed), pattern);
}

// After a person is saved or removed the held register reads that person alone, and finds
// what the database finds, in its order.
void TestRegisterQuickSearch::readsOnePersonAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<double>("sira");
    QTest::newRow("renamed") << u"UPDATE KART SET ADI = 'Kemal' WHERE SIRA = 1"_s << 1.0;
    QTest::newRow("card number moved down the order")
        << u"UPDATE KART SET KARTNO = 7 WHERE SIRA = 3"_s << 3.0;
    // SIRA 4 already has card 40, so two persons now tie on the number.
    QTest::newRow("card number shared, SIRA decides")
        << u"UPDATE KART SET KARTNO = 40 WHERE SIRA = 9"_s << 9.0;
    QTest::newRow("card number cleared")
        << u"UPDATE KART SET KARTNO = NULL WHERE SIRA = 4"_s << 4.0;
    // Reading a person who is gone must succeed and drop the held copy.
    QTest::newRow("removed") << u"DELETE FROM KART WHERE SIRA = 2"_s << 2.0;
    QTest::newRow("added") << u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES"
                              " (10, 50, 'Ayşegül', 'Kaya')"_s
                           << 10.0;
}

void TestRegisterQuickSearch::readsOnePersonAgain()
{
    QFETCH(QString, change);
    QFETCH(double, sira);
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(addPersons(db));
    RegisterQuickSearch::Register held;
    QString error;
    // Read before the change, so the register is out of date until readPerson runs.
    QVERIFY2(held.read(db.db(), &error), qPrintable(error));
    QVERIFY(db.exec(change));
    QVERIFY2(held.readPerson(db.db(), sira, &error), qPrintable(error));
    // Everybody, a match by name and a match by digit, since one change can affect each
    // differently.
    for (const QString &typed : {QString(), u"a"_s, u"4"_s}) {
        const auto persons = RegisterQuickSearch::find(db.db(), typed, &error);
        QVERIFY2(persons, qPrintable(error));
        QList<RegisterPerson> inMemory;
        for (int place : held.find(typed))
            inMemory << held.person(place);
        QCOMPARE(inMemory, *persons);
    }
}

QTEST_GUILESS_MAIN(TestRegisterQuickSearch)
#include "tst_registerquicksearch.moc"
