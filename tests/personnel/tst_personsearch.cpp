/*
 * Replays column presses and keys on PersonSearch and compares the current person, the text, the
 * highlighted part, the last outcome and the result. initTestCase fills one database with six
 * persons, and the later tests each open a new PersonSearch on it, so typed text does not carry
 * over between them. keys_data holds the sequences, and keys sends each row's columns first and
 * its keys after them through press. The expected SIRA depend on how the six persons sort, so
 * changing one person can shift many rows.
 */
#include "PersonSearch.h"
#include "PersonnelFixture.h"

// The person search driven key by key: the sequences an operator types and where the list
// stands afterwards.
class TestPersonSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensInMemberNumberOrder();
    void keys_data();
    void keys();
    void columnOfTheCurrentModeKeepsTheText();

private:
    // Created in initTestCase, which Qt Test runs before the other slots, and only searched after
    // that.
    std::unique_ptr<TestDatabase> m_db;
};

namespace {
// "<BS>", "<DEL>", "<ENTER>" and "<ESC>" are those keys; anything else is typed as it stands.
PersonSearch::Outcome press(PersonSearch &search, const QString &key)
{
    static const QHash<QString, int> special{{u"<BS>"_s, Qt::Key_Backspace},
                                             {u"<DEL>"_s, Qt::Key_Delete},
                                             {u"<ENTER>"_s, Qt::Key_Return},
                                             {u"<ESC>"_s, Qt::Key_Escape}};
    if (special.contains(key))
        return search.press(special.value(key), QString());
    return search.press(key.at(0).unicode(), key);
}
} // namespace

// The expected values below rest on these orders of SIRA. By surname: 3, 12, 7, 30, 2, 1. By first
// name: 3, 12, 1, 7, 30, 2. By card number: 12, 2, 30, 7, 1, 3. If a check fails here, Qt Test
// skips the remaining tests.
void TestPersonSearch::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    using PersonnelFixture::Person;
    // Member numbers are the SIRA as text; card numbers differ, so the number mode shows which
    // one it matched. Inserted out of every order.
    const QList<Person> persons{
        {12, 3, u"Ali"_s, u"Aydın"_s},     {3, 120, u"Ahmet"_s, u"Arslan"_s},
        {7, 40, u"Can"_s, u"Ayhan"_s},     {1, 75, u"Ayşe"_s, u"Yılmaz"_s},
        {30, 12, u"Mehmet"_s, u"Demir"_s}, {2, 8, u"Zeynep"_s, u"Öztürk"_s},
    };
    for (const Person &p : persons)
        QVERIFY(PersonnelFixture::addPerson(*m_db, p));
}

void TestPersonSearch::opensInMemberNumberOrder()
{
    PersonSearch search(m_db->db());
    QString error;
    QVERIFY2(search.open(&error), qPrintable(error));
    QList<qint64> order;
    for (const PersonSearch::Person &p : search.persons())
        order << p.sira;
    // Text order: "12" before "2".
    QCOMPARE(order, (QList<qint64>{1, 12, 2, 3, 30, 7}));
    // An index into persons(), so this is the person with SIRA 1, not a SIRA itself.
    QCOMPARE(search.current(), 0);
    QCOMPARE(search.mode(), PersonSearch::Mode::Number);
    // Stays 0 until a person is chosen, and 0 is also what a cancelled search returns.
    QCOMPARE(search.result(), 0);
}

void TestPersonSearch::keys_data()
{
    QTest::addColumn<QList<int>>("columns"); // pressed in turn; none: the opening's number mode
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<qint64>("currentSira");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<qint64>("result");

    // The enums travel through the table as int, which spares them a metatype declaration; keys
    // casts them back.
    const int stays = int(PersonSearch::Outcome::Stays);
    const int chosen = int(PersonSearch::Outcome::Chosen);
    const int cancelled = int(PersonSearch::Outcome::Cancelled);
    const int kartNo = int(PersonSearch::Column::KartNo);
    const QList<int> adi{int(PersonSearch::Column::Adi)};
    const QList<int> soyadi{int(PersonSearch::Column::Soyadi)};
    const QList<int> none;

    // Arslan is the first surname under A. Each further letter narrows the match: "Ay" goes to
    // Aydın (12) and "Ayh" to Ayhan (7).
    QTest::newRow("surname A jumps to the first A")
        << soyadi << QStringList{u"A"_s} << qint64(3) << u"A"_s << QString() << stays << qint64(0);
    QTest::newRow("surname A then y") << soyadi << QStringList{u"A"_s, u"y"_s} << qint64(12)
                                      << u"Ay"_s << QString() << stays << qint64(0);
    QTest::newRow("surname AYH") << soyadi << QStringList{u"A"_s, u"y"_s, u"h"_s} << qint64(7)
                                 << u"Ayh"_s << QString() << stays << qint64(0);
    // The letter is kept in the text although nothing matches, and the list stays on Aydın, where
    // "Ay" had put it.
    QTest::newRow("a letter no surname has leaves the list")
        << soyadi << QStringList{u"A"_s, u"y"_s, u"X"_s} << qint64(12) << u"AyX"_s << QString()
        << stays << qint64(0);
    // "A" has already moved to Arslan; "AY" matches neither Aydın nor Ayhan, so 3 remains.
    QTest::newRow("matching is case-sensitive")
        << soyadi << QStringList{u"A"_s, u"Y"_s} << qint64(3) << u"AY"_s << QString() << stays
        << qint64(0);
    // 3 is simply the first person by surname, where the list stands before any key.
    QTest::newRow("lower case finds no capital")
        << soyadi << QStringList{u"d"_s} << qint64(3) << u"d"_s << QString() << stays << qint64(0);
    QTest::newRow("Turkish letters by their own order")
        << soyadi << QStringList{u"Ö"_s} << qint64(2) << u"Ö"_s << QString() << stays << qint64(0);
    QTest::newRow("first name") << adi << QStringList{u"A"_s, u"y"_s} << qint64(1) << u"Ay"_s
                                << QString() << stays << qint64(0);
    // "M" moves to Mehmet (30). After the star, "Z" is only highlighted and does not move on to
    // Zeynep (2).
    QTest::newRow("star stops the first-name search")
        << adi << QStringList{u"M"_s, u"*"_s, u"Z"_s} << qint64(30) << u"M*Z"_s << u"Z"_s << stays
        << qint64(0);
    // A single backspace turns "Z*A" into "Z": the star goes together with what was typed behind
    // it, and the highlight is emptied.
    QTest::newRow("backspace takes back the star and searches")
        << adi << QStringList{u"Z"_s, u"*"_s, u"A"_s, u"<BS>"_s} << qint64(2) << u"Z"_s << QString()
        << stays << qint64(0);
    // With the star gone and the text deleted, "C" moves again, from Zeynep to Can (7).
    QTest::newRow("after the star is gone the search goes on")
        << adi << QStringList{u"Z"_s, u"*"_s, u"<BS>"_s, u"<DEL>"_s, u"C"_s} << qint64(7) << u"C"_s
        << QString() << stays << qint64(0);
    // Splitting at the empty string yields the single characters plus an empty part at either end.
    // Those are skipped because press cannot take an empty key. The text keeps all 25 characters,
    // only the highlight stops at 20.
    QTest::newRow("at most 20 characters highlighted")
        << adi << (QStringList{u"*"_s} << QString(25, u'x').split(QString(), Qt::SkipEmptyParts))
        << qint64(3) << u"*"_s + QString(25, u'x') << QString(20, u'x') << stays << qint64(0);
    QTest::newRow("number mode matches the member number")
        << none << QStringList{u"3"_s} << qint64(3) << u"3"_s << QString() << stays << qint64(0);
    QTest::newRow("number mode, longer member number")
        << none << QStringList{u"3"_s, u"0"_s} << qint64(30) << u"30"_s << QString() << stays
        << qint64(0);
    // "12" reaches member 12 and "120" matches no member, so the list stays there. Had card
    // numbers counted, card 120 would have led to SIRA 3.
    QTest::newRow("number mode ignores the card number")
        << none << QStringList{u"1"_s, u"2"_s, u"0"_s} << qint64(12) << u"120"_s << QString()
        << stays << qint64(0);
    // Adi comes first to leave the number mode of the opening, so that KartNo is a real change of
    // column. By card number, member 12 (card 3) stands before member 1 (card 75) and is the first
    // to match "1".
    QTest::newRow("number mode, in card-number order")
        << QList<int>{adi.first(), kartNo} << QStringList{u"1"_s} << qint64(12) << u"1"_s
        << QString() << stays << qint64(0);
    QTest::newRow("a leading space is not typed") << soyadi << QStringList{u" "_s} << qint64(3)
                                                  << QString() << QString() << stays << qint64(0);
    // "D " matches no surname, so Demir stays current while the space is kept in the text.
    QTest::newRow("a space after a letter is")
        << soyadi << QStringList{u"D"_s, u" "_s} << qint64(30) << u"D "_s << QString() << stays
        << qint64(0);
    // An empty text does not send the list back to its first person.
    QTest::newRow("delete clears without moving")
        << soyadi << QStringList{u"D"_s, u"<DEL>"_s} << qint64(30) << QString() << QString()
        << stays << qint64(0);
    QTest::newRow("enter chooses the current person")
        << soyadi << QStringList{u"Ö"_s, u"<ENTER>"_s} << qint64(2) << u"Ö"_s << QString() << chosen
        << qint64(2);
    // The current person is still 2, so only the outcome and the result tell this from a choice.
    QTest::newRow("escape returns 0") << soyadi << QStringList{u"Ö"_s, u"<ESC>"_s} << qint64(2)
                                      << u"Ö"_s << QString() << cancelled << qint64(0);
}

void TestPersonSearch::keys()
{
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, keys);
    QFETCH(qint64, currentSira);
    QFETCH(QString, text);
    QFETCH(QString, highlighted);
    QFETCH(int, outcome);
    QFETCH(qint64, result);

    PersonSearch search(m_db->db());
    QVERIFY(search.open());
    // Before the keys, because changing the column clears the text.
    for (int column : std::as_const(columns))
        QVERIFY(search.pressColumn(PersonSearch::Column(column)));
    PersonSearch::Outcome last = PersonSearch::Outcome::Stays;
    // Only the outcome of the last key is kept and compared.
    for (const QString &key : std::as_const(keys))
        last = press(search, key);
    // Guards the at() below against a list without a current person.
    QVERIFY(search.current() >= 0);
    QCOMPARE(search.persons().at(search.current()).sira, currentSira);
    QCOMPARE(search.text(), text);
    QCOMPARE(search.highlighted(), highlighted);
    QCOMPARE(int(last), outcome);
    QCOMPARE(search.result(), result);
}

void TestPersonSearch::columnOfTheCurrentModeKeepsTheText()
{
    PersonSearch search(m_db->db());
    QVERIFY(search.open());
    QVERIFY(search.pressColumn(PersonSearch::Column::Soyadi));
    press(search, u"D"_s);
    // The same column again is no change of mode, so the "D" survives.
    QVERIFY(search.pressColumn(PersonSearch::Column::Soyadi));
    QCOMPARE(search.text(), u"D"_s);
    // Another column clears the text and orders by itself.
    QVERIFY(search.pressColumn(PersonSearch::Column::Adi));
    QCOMPARE(search.text(), QString());
    QCOMPARE(search.mode(), PersonSearch::Mode::FirstName);
    // Ahmet sorts before Ali and Ayşe, which shows that the list was ordered anew by first name.
    QCOMPARE(search.persons().first().adi, u"Ahmet"_s);
}

QTEST_GUILESS_MAIN(TestPersonSearch)
#include "tst_personsearch.moc"
