/*
 * Checks that PersonRenumbering gives persons new numbers without mixing up the rows that refer to
 * them. addPerson() marks each referring row with its owner, and owners() later looks the rows up
 * by the person's current number, so a row that went to the wrong person shows by its mark. The
 * tests compare this picture and the plain numbers before and after a run. Most call run(), which
 * asks for the password first, while two call apply() directly to read its error text.
 */
#include "PersonRenumbering.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPersonRenumbering : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyPersonKeepsTheirRows_data();
    void everyPersonKeepsTheirRows();
    void sharedNumberKeepsItsRowsTogether();
    void wrongPasswordChangesNothing_data();
    void wrongPasswordChangesNothing();
    void failureHalfWayChangesNothing();
    void numbersBeyondIntegerChangeNothing();

private:
    // A person with one row in each table that refers to persons, every row naming its owner.
    void addPerson(const QString &name, double sira);
    // Each person's name with the owners (sorted) of the rows that carry the person's number now.
    QStringList owners();
    // Every person's number, in the persons' order of names.
    QList<double> numbers();

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
};

void TestPersonRenumbering::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dialogs.clear();
}

void TestPersonRenumbering::cleanup()
{
    m_db.reset();
}

// KART takes the number as a double, three tables take it as a whole number and ISLEM takes it as
// text. KONTORHAKKI is marked with the length of the name instead of the name, which gives 1 for
// the one-letter names used here.
void TestPersonRenumbering::addPerson(const QString &name, double sira)
{
    const qint64 number = qRound64(sira);
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, ADI) VALUES (?, ?)"_s, {sira, name}));
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (KARTID, OGUNADI) VALUES (?, ?)"_s, {number, name}));
    QVERIFY(m_db->exec(u"INSERT INTO KONTORHAKKI (KARTID, KONTOR) VALUES (?, ?)"_s,
                       {number, name.size()}));
    QVERIFY(
        m_db->exec(u"INSERT INTO PARAYUKLEME (KARTID, ADSOYAD) VALUES (?, ?)"_s, {number, name}));
    QVERIFY(m_db->exec(u"INSERT INTO ISLEM (ILGILIKISIKOD, ILGILIKISIAD) VALUES (?, ?)"_s,
                       {QString::number(number), name}));
}

// Builds one line per person, such as "A: 1,A,A,A": the 1 comes from KONTORHAKKI and the three
// names from the other tables. A lost row makes the line shorter, a foreign one brings in another
// letter.
QStringList TestPersonRenumbering::owners()
{
    QStringList result;
    QSqlQuery person(m_db->db());
    person.exec(u"SELECT ADI, SIRA FROM KART ORDER BY ADI"_s);
    while (person.next()) {
        const QString name = person.value(0).toString();
        const qint64 number = qRound64(person.value(1).toDouble());
        QStringList found;
        QSqlQuery rows(m_db->db());
        // UNION ALL keeps equal rows, where a plain UNION would melt the three names into one.
        // KONTOR is cast to text so that all four parts have the same kind of column.
        rows.prepare(u"SELECT OGUNADI FROM HAKEDIS WHERE KARTID = ? UNION ALL "
                     "SELECT ADSOYAD FROM PARAYUKLEME WHERE KARTID = ? UNION ALL "
                     "SELECT ILGILIKISIAD FROM ISLEM WHERE ILGILIKISIKOD = ? UNION ALL "
                     "SELECT CAST(KONTOR AS VARCHAR(10)) FROM KONTORHAKKI WHERE KARTID = ?"_s);
        // One value per placeholder, in the order of the SELECTs. The third is text because ISLEM
        // keeps the number as text.
        rows.addBindValue(number);
        rows.addBindValue(number);
        rows.addBindValue(QString::number(number));
        rows.addBindValue(number);
        rows.exec();
        while (rows.next())
            found.append(rows.value(0).toString());
        // The database promises no order for the joined parts, so the marks are sorted before they
        // are compared.
        found.sort();
        result.append(name + u": "_s + found.join(u','));
    }
    return result;
}

// Sorted by name and not by number, so that position i is the same person before and after a run.
QList<double> TestPersonRenumbering::numbers()
{
    QList<double> result;
    QSqlQuery query(m_db->db());
    query.exec(u"SELECT SIRA FROM KART ORDER BY ADI"_s);
    while (query.next())
        result.append(query.value(0).toDouble());
    return result;
}

void TestPersonRenumbering::everyPersonKeepsTheirRows_data()
{
    QTest::addColumn<QList<double>>("persons");
    // The persons are named A, B, C ... in ascending number order.
    QTest::newRow("small numbers") << QList<double>{1, 2, 3};
    // Each new number is the next person's old one: 5 -> 1007 -> 2010.
    QTest::newRow("new equals a later old") << QList<double>{5, 1007, 2010};
    QTest::newRow("gaps and a large number") << QList<double>{3, 40, 1045, 90000};
}

void TestPersonRenumbering::everyPersonKeepsTheirRows()
{
    QFETCH(QList<double>, persons);
    // Names follow the position in the list, which makes the order by name and the order by number
    // the same.
    for (qsizetype i = 0; i < persons.size(); ++i)
        addPerson(QString(QChar(char16_t(u'A' + i))), persons.at(i));
    QStringList expectedOwners;
    for (qsizetype i = 0; i < persons.size(); ++i) {
        const QString name(QChar(char16_t(u'A' + i)));
        expectedOwners.append(name + u": "_s + QStringList{u"1"_s, name, name, name}.join(u','));
    }
    QCOMPARE(owners(), expectedOwners);

    QList<double> expected = persons;
    // The second run starts from the numbers of the first: 1, 2, 3 become 1003, 1005, 1007 and
    // then 2005, 2008, 2011. The owners must be unchanged after each.
    for (int run = 1; run <= 2; ++run) {
        m_dialogs.answerInput(u"35723572"_s);
        QVERIFY(PersonRenumbering(m_db->db(), m_db->settings(), m_dialogs).run());
        // A person's new number is the old one plus 1001 plus the place in ascending order,
        // counted from 1. For 5, 1007 and 2010 that gives 1007, 2010 and 3014, so moving the
        // lowest first would merge its rows with the next person's.
        for (qsizetype i = 0; i < expected.size(); ++i)
            expected[i] += 1001 + (i + 1);
        QCOMPARE(numbers(), expected);
        QCOMPARE(owners(), expectedOwners);
    }
    // The password box is all that was shown.
    QCOMPARE(m_dialogs.shown().size(), 2);
    QCOMPARE(m_dialogs.shown().first().title, u"İndex Düzeltme İşlemi"_s);
    QCOMPARE(m_dialogs.shown().first().text, u"İndex Düzeltmek için şifreyi Giriniz:"_s);
    QVERIFY(m_dialogs.shown().first().masked);
}

// Rows of a shared number cannot be divided between its persons, so what is checked is that they
// stay in one group and do not slip over to C.
void TestPersonRenumbering::sharedNumberKeepsItsRowsTogether()
{
    // Two persons share number 7 (the table has no keys); the first new number, 1009, is the
    // third person's old one.
    addPerson(u"A"_s, 7);
    addPerson(u"B"_s, 7);
    addPerson(u"C"_s, 1009);
    QString error;
    QVERIFY2(PersonRenumbering(m_db->db(), m_db->settings(), m_dialogs).apply(&error),
             qPrintable(error));
    QList<double> sorted = numbers();
    std::sort(sorted.begin(), sorted.end());
    // The two sevens take places 1 and 2, giving 1009 and 1010, and C becomes 1009 + 1004 = 2013.
    // The shared number is therefore split for the persons themselves.
    QCOMPARE(sorted, (QList<double>{1009, 1010, 2013}));
    // The rows of number 7 stay together with one of its persons, C's stay with C.
    const QStringList found = owners();
    QCOMPARE(found.at(2), u"C: 1,C,C,C"_s);
    QStringList shared{found.at(0), found.at(1)};
    shared.sort();
    // Which of the two equal numbers comes first is not fixed, so either A or B may hold all eight
    // rows, and the other then has none.
    QVERIFY2(shared == (QStringList{u"A: "_s, u"B: 1,1,A,A,A,B,B,B"_s})
                 || shared == (QStringList{u"A: 1,1,A,A,A,B,B,B"_s, u"B: "_s}),
             qPrintable(shared.join(u" | "_s)));
}

// An empty optional is the cancelled box. It is a separate case from an empty text that was
// confirmed.
void TestPersonRenumbering::wrongPasswordChangesNothing_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("wrong") << std::optional<QString>(u"12345678"_s);
    QTest::newRow("empty") << std::optional<QString>(QString());
    QTest::newRow("cancelled") << std::optional<QString>();
}

// Number 1007 is what A would get, so even a partly started run would disturb the picture.
void TestPersonRenumbering::wrongPasswordChangesNothing()
{
    QFETCH(std::optional<QString>, answer);
    addPerson(u"A"_s, 5);
    addPerson(u"B"_s, 1007);
    m_dialogs.answerInput(answer);
    QVERIFY(!PersonRenumbering(m_db->db(), m_db->settings(), m_dialogs).run());
    QCOMPARE(numbers(), (QList<double>{5, 1007}));
    QCOMPARE(owners(), (QStringList{u"A: 1,A,A,A"_s, u"B: 1,B,B,B"_s}));
    QCOMPARE(m_dialogs.shown().size(), 1); // the password box only
}

// C has the highest number and is moved before B, so work is already done when the trigger stops
// the run. Only a rollback of the whole run brings C back from 1007 to 3.
void TestPersonRenumbering::failureHalfWayChangesNothing()
{
    addPerson(u"A"_s, 1);
    addPerson(u"B"_s, 2);
    addPerson(u"C"_s, 3);
    // The money loads of the second person (number 2, carried after C's) cannot be moved.
    QVERIFY(m_db->exec(u"CREATE EXCEPTION NO_MOVE 'tasinamaz'"_s));
    // The trigger fires on the old number, so it lets C's rows pass and stops at B's.
    QVERIFY(m_db->exec(u"CREATE TRIGGER PARAYUKLEME_NO_MOVE FOR PARAYUKLEME BEFORE UPDATE AS "
                       "BEGIN IF (OLD.KARTID = 2) THEN EXCEPTION NO_MOVE; END"_s));
    m_dialogs.answerInput(u"35723572"_s);
    QVERIFY(!PersonRenumbering(m_db->db(), m_db->settings(), m_dialogs).run());
    QCOMPARE(numbers(), (QList<double>{1, 2, 3}));
    QCOMPARE(owners(), (QStringList{u"A: 1,A,A,A"_s, u"B: 1,B,B,B"_s, u"C: 1,C,C,C"_s}));
    // The password box and the error message. The latter has to carry the text of the database
    // exception.
    QCOMPARE(m_dialogs.shown().size(), 2);
    QVERIFY(m_dialogs.shown().last().text.contains(u"tasinamaz"_s));
}

// B would become 2147483000 + 1003 = 2147484003, above the 32-bit limit of 2147483647. The run
// must be refused as a whole, so A keeps its number although its new one would fit.
void TestPersonRenumbering::numbersBeyondIntegerChangeNothing()
{
    addPerson(u"A"_s, 1);
    addPerson(u"B"_s, 2147483000);
    QString error;
    QVERIFY(!PersonRenumbering(m_db->db(), m_db->settings(), m_dialogs).apply(&error));
    QVERIFY(error.contains(u"hiçbir numara değişmedi"_s));
    QCOMPARE(numbers(), (QList<double>{1, 2147483000}));
}

QTEST_GUILESS_MAIN(TestPersonRenumbering)
#include "tst_personrenumbering.moc"
