/*
 * Drives PersonnelRegister without a window: the tests put rows into a TestDatabase, open a
 * register on it and compare what the register holds with what the tables hold and with the
 * messages ScriptedDialogs recorded. The register gets its database, dialogs and clock through the
 * constructor, so the answers to questions and the current date are the test's to decide. A test
 * body relies on init() having run, because m_db is null before it, while m_dialogs lives as long
 * as the test object and has to be emptied between tests. The card tests also need the network on
 * the local host, where emulators or a bare listening socket stand in for the terminals.
 */
#include "Clock.h"
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "PersonnelFixture.h"
#include "PersonnelRegister.h"
#include "RecordScreen.h"
#include "ScriptedDialogs.h"

#include <QImage>
#include <QTcpServer>

namespace {
// Used on both sides of the comparisons: the clock hands it to the register, and the tests bind it
// in their SQL. A literal date in one place would let the two drift apart.
const QDate kToday(2026, 3, 14);

// Pins the date and the time of day, so that rows the register dates itself can be compared with
// exact values and a run across midnight gives the same result.
class FixedClock : public Clock
{
public:
    QDate today() const override { return kToday; }
    QDateTime now() const override { return QDateTime(kToday, QTime(10, 0)); }
};

// Reads one column of one KART row straight from the database, past the register and its unsaved
// edits. The column name is spliced into the text because SQL cannot bind an identifier, whereas
// sira is bound. NULL comes back as an empty string, so this helper cannot tell NULL from empty
// text; the tests that care ask the scalar for isNull() instead.
QString stored(TestDatabase &t, const QString &column, int sira)
{
    return t.scalar(u"SELECT %1 FROM KART WHERE SIRA = ?"_s.arg(column), {sira}).toString();
}
} // namespace

// Qt Test finds the tests through the meta-object: the private slots are run in the order they are
// declared, so a new test has to be declared under "private slots" to run at all.
class TestPersonnelRegister : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test knows these two names: init() runs before each test function and again before each
    // of its data rows, cleanup() after each. Rows of one data-driven test therefore do not see
    // one another's changes.
    void init();
    void cleanup();
    void emptyRegisterOpensEmpty();
    void movesInCardNumberOrder();
    // A slot ending in _data is no test of its own. It fills the table from which the slot of the
    // same name without the ending is run, once per row.
    void searchShowsTheFirstPersonItFinds_data();
    void searchShowsTheFirstPersonItFinds();
    void saveChecksTheCardNumberAndSays_data();
    void saveChecksTheCardNumberAndSays();
    void deletingAPersonLeavesTheirRows();
    void accountChoiceCopiesTheWindowAndResetsTheCount();
    void allowanceWithoutAccountAddsNothing();
    void photoRulesThroughTheRegister();
    void clipboardAndScanner();
    void cardGoesToEveryTerminal();
    void cardNeedsNumbers_data();
    void cardNeedsNumbers();

private:
    // Held by pointer so that it can be thrown away and built anew between tests. The registers
    // are local to the test bodies and so are gone before cleanup() drops the database they use.
    std::unique_ptr<TestDatabase> m_db;
    // Shared by all tests of the object: it keeps the messages shown so far and the yes/no answer
    // to give, which is why tests that look at the number of messages depend on the clear() in
    // init().
    ScriptedDialogs m_dialogs;
    FixedClock m_clock;
};

void TestPersonnelRegister::init()
{
    m_db = std::make_unique<TestDatabase>();
    // When this fails, Qt Test skips the test body and reports the database's own error text,
    // instead of letting each later statement fail for a less obvious reason.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dialogs.clear();
}

void TestPersonnelRegister::cleanup()
{
    m_db.reset();
}

void TestPersonnelRegister::emptyRegisterOpensEmpty()
{
    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    // Opening an empty register succeeds. Having nobody to show is a state told by hasPerson(),
    // not an error.
    QVERIFY(reg.open());
    QVERIFY(!reg.hasPerson());
    QCOMPARE(reg.title(), QString());
    QCOMPARE(reg.allowances().count(), 0);
    QVERIFY(reg.passages().isEmpty());
    // Moving and adding an allowance with nobody current return false without a message; the check
    // on the dialogs below holds them to that silence.
    QVERIFY(!reg.next());
    QVERIFY(!reg.addAllowance());
    QVERIFY(m_dialogs.shown().isEmpty());
    // A save with nobody current tells how persons are added instead of doing nothing.
    QVERIFY(!reg.save());
    QCOMPARE(m_dialogs.texts(), QStringList{PersonnelRegister::howToAddPersons()});
}

// Card numbers out of SIRA order, two persons sharing a number and one without any: every person
// is reached once each way, in the order the search list shows them.
void TestPersonnelRegister::movesInCardNumberOrder()
{
    using PersonnelFixture::addPerson;
    QVERIFY(addPerson(*m_db, {1, 30, u"Ayşe"_s, u"Yılmaz"_s}));
    QVERIFY(addPerson(*m_db, {2, 10, u"Mehmet"_s, u"Demir"_s}));
    QVERIFY(addPerson(*m_db, {3, 20, u"İsmail"_s, u"Kaya"_s}));
    QVERIFY(addPerson(*m_db, {4, 10, u"Işıl"_s, u"Şahin"_s}));
    // Inserted by hand because the person must have no KARTNO at all: the column is left out and
    // so stays NULL, which the fixture's plain number does not express here.
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, ADI, SOYADI) VALUES (5, 'Zeynep', 'Öztürk')"_s));
    // Traced from the rows above: person 5 has no number and comes first, 2 and 4 share number 10
    // and follow in SIRA order, then 3 with number 20 and 1 with number 30.
    const QList<int> order{5, 2, 4, 3, 1};

    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    QVERIFY(reg.open());
    // Identifies the person by SIRA, since the card number is shared by two of them and would not
    // show which one a move reached.
    auto current = [&reg] { return reg.persons().value(u"SIRA"_s).toInt(); };
    QList<int> forwards{current()};
    // The loop ends when next() returns false at the last person. Were a move to go round in a
    // circle, this would not end; were it to stick on the shared number 10, person 4 would be
    // missing from the list.
    while (reg.next())
        forwards.append(current());
    QCOMPARE(forwards, order);
    QVERIFY(reg.last());
    QList<int> backwards{current()};
    while (reg.previous())
        backwards.append(current());
    // Turned round so that the way back can be compared with the same list, which also proves that
    // the tie between 2 and 4 is broken alike in both directions.
    std::reverse(backwards.begin(), backwards.end());
    QCOMPARE(backwards, order);

    // With a search typed, the moves visit only the persons it finds.
    reg.setSearch(u"i"_s);
    // first() is called explicitly, so that the walk starts at the head of the narrowed list
    // whatever setSearch() made current.
    QVERIFY(reg.first());
    QList<int> found{current()};
    while (reg.next())
        found.append(current());
    // Turkish case rules make "i" match "İ" but not "I" or the dotless "ı": Demir, Şahin and
    // İsmail are found, Yılmaz and Işıl are not matched by their own letters. Işıl Şahin is in the
    // list because of her surname.
    QCOMPARE(found, (QList<int>{2, 4, 3}));
    QVERIFY(reg.last());
    QCOMPARE(current(), 3);
    QVERIFY(reg.previous());
    QCOMPARE(current(), 4);
    // Digits are looked up in the card number, not in SIRA: "3" finds person 1, whose number is
    // 30, and not person 3, whose number is 20. With a single hit neither move has anywhere to go.
    reg.setSearch(u"3"_s);
    QVERIFY(reg.first());
    QCOMPARE(current(), 1);
    QVERIFY(!reg.next() && !reg.previous());
    reg.setSearch(QString());

    // The argument is SIRA. The search was cleared just before, so the moves that follow run over
    // all five persons again.
    QVERIFY(reg.goTo(3));
    QCOMPARE(reg.title(), u"İsmail Kaya"_s);
    // An unsaved edit shows in the title and is dropped by a move.
    reg.persons().setValue(u"ADI"_s, u"İsmet"_s);
    QCOMPARE(reg.title(), u"İsmet Kaya"_s);
    QVERIFY(reg.next());
    // Going away and back reads the person again, so the old name in the title shows that the edit
    // was discarded, and the direct look into the table below shows that the move did not save it
    // either.
    QVERIFY(reg.previous());
    QCOMPARE(reg.title(), u"İsmail Kaya"_s);
    QCOMPARE(stored(*m_db, u"ADI"_s, 3), u"İsmail"_s);
    // Dropping an edit by a move is silent at this level: the register asks no question and gives
    // no warning.
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestPersonnelRegister::searchShowsTheFirstPersonItFinds_data()
{
    // The column names and types have to match the QFETCH calls in the test, which look the values
    // up by name and abort on a mismatch.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("sira"); // 0: nobody is current
    QTest::addColumn<QString>("title");
    // "İ" occurs in three of the staff once case is folded; person 2 has the lowest card number
    // among them and becomes current.
    QTest::newRow("names: the lowest card number of Demir, Kaya and Şahin")
        << QStringList{u"İ"_s} << 2 << u"Mehmet Demir"_s;
    QTest::newRow("a card number") << QStringList{u"4"_s} << 4 << u"Işıl Şahin"_s;
    QTest::newRow("nobody found: no person, empty editors")
        << QStringList{u"QQ"_s} << 0 << QString();
    // Two texts are typed in turn. The second, an empty one, lifts the search, and the register
    // goes to the first of everybody rather than back to person 5, who was shown before.
    QTest::newRow("cleared: everybody, from the first")
        << QStringList{u"Ş"_s, QString()} << 1 << u"Ayşe Yılmaz"_s;
}

// The search narrows the persons the register holds: the first it finds in card-number order
// becomes current, an unsaved edit of the one shown before is dropped.
void TestPersonnelRegister::searchShowsTheFirstPersonItFinds()
{
    QFETCH(QStringList, typed);
    QFETCH(int, sira);
    QFETCH(QString, title);
    QVERIFY(PersonnelFixture::addStaff(*m_db));
    // Gives person 2 the one allowance row of this test, so that the count checked below tells
    // whether the allowances followed the person the search made current.
    QVERIFY(m_db->exec(
        u"INSERT INTO HAKEDIS (SIRA, KARTID, OGUNADI, MIKTAR) VALUES (1, 2, 'Sabah', 2)"_s));
    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    // Starts on person 5, whom none of the rows expects in the end, with an edit pending. Each row
    // thus has to move away and drop that edit.
    QVERIFY(reg.goTo(5));
    reg.persons().setValue(u"ADI"_s, u"Zehra"_s);
    for (const QString &text : typed)
        QVERIFY(reg.setSearch(text));
    QCOMPARE(reg.hasPerson(), sira != 0);
    if (sira != 0)
        QCOMPARE(reg.persons().value(u"SIRA"_s).toInt(), sira);
    QCOMPARE(reg.title(), title);
    // Expected to be 1 for person 2 and 0 for anyone else, and also 0 when nobody is found: the
    // rows of the person shown before must not linger.
    QCOMPARE(reg.allowances().count(), sira == 2 ? 1 : 0);
    QCOMPARE(stored(*m_db, u"ADI"_s, 5), u"Zeynep"_s);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestPersonnelRegister::saveChecksTheCardNumberAndSays_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // A start is enough because the text for a refused database write may go on with details after
    // "Kayıt yapılamadı".
    QTest::addColumn<QString>("message"); // the start of what the operator is told
    QTest::addColumn<bool>("saved");
    QTest::newRow("a new surname")
        << u"SOYADI"_s << QVariant(u"Yıldız"_s) << u"Personel Bilgileri Kayıt Edildi"_s << true;
    // A null QVariant that still carries its type, QString here and int below, stands for a field
    // left empty.
    QTest::newRow("no first name is fine") << u"ADI"_s << QVariant(QMetaType::fromType<QString>())
                                           << u"Personel Bilgileri Kayıt Edildi"_s << true;
    // The message names number, first name and surname, yet the row above shows that an empty
    // first name is saved; a missing number is refused.
    QTest::newRow("no card number")
        << u"KARTNO"_s << QVariant(QMetaType::fromType<int>())
        << u"Lütfen Personel No, Adı ve Soyadı Alanını Boş Geçmeyiniz!"_s << false;
    // This value passes the check on the card number and fails at the write, so the row covers the
    // second way save() can return false.
    QTest::newRow("too long for its column")
        << u"SOYADI"_s << QVariant(QString(41, u'ş')) << u"Kayıt yapılamadı"_s << false;
}

void TestPersonnelRegister::saveChecksTheCardNumberAndSays()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    QVERIFY(PersonnelFixture::addPerson(*m_db, {1, 10, u"Ayşe"_s, u"Kaya"_s}));
    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    QVERIFY(reg.open());
    reg.persons().setValue(column, value);
    QCOMPARE(reg.save(), saved);
    // One message per save, whether it went well or not: neither silence nor a second box.
    QCOMPARE(m_dialogs.shown().size(), 1);
    QVERIFY2(m_dialogs.shown().first().text.startsWith(message),
             qPrintable(m_dialogs.shown().first().text));
    if (saved) {
        QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Information);
        QVERIFY(m_dialogs.shown().first().yesButton);
        // Both sides are read as text, so an empty first name compares equal although the column
        // holds NULL.
        QCOMPARE(stored(*m_db, column, 1), value.toString());
        QCOMPARE(reg.persons().state(), RecordScreen::State::Browse);
    } else {
        // Nothing saved changes and the edit waits to be put right.
        QCOMPARE(stored(*m_db, u"KARTNO"_s, 1), u"10"_s);
        QCOMPARE(stored(*m_db, u"SOYADI"_s, 1), u"Kaya"_s);
        QCOMPARE(reg.persons().state(), RecordScreen::State::Edit);
        // The refused value is still in the record, so the operator can correct it instead of
        // typing it again.
        QCOMPARE(reg.persons().value(column), value);
    }
}

void TestPersonnelRegister::deletingAPersonLeavesTheirRows()
{
    QVERIFY(PersonnelFixture::addStaff(*m_db));
    QVERIFY(m_db->exec(
        u"INSERT INTO HAKEDIS (SIRA, KARTID, OGUNADI, MIKTAR) VALUES (1, 2, 'Sabah', 2)"_s));
    // Three passages tied to the person by SIRA kept as text, '2', not by card number; person 2 of
    // the staff carries another number.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD,"
                           " ILGILIKISIAD) VALUES (?, ?, 'Giriş', '2', 'Mehmet Demir')"_s,
                           {i, kToday}));
    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    QVERIFY(reg.goTo(2));
    QCOMPARE(reg.passages().size(), 3);
    QCOMPARE(reg.passages().first().value(u"ILGILIKISIAD"_s).toString(), u"Mehmet Demir"_s);
    QCOMPARE(reg.allowances().count(), 1);

    // The answer has to be set before remove(), which asks its question while it runs. With "no",
    // nothing is deleted and the result is false.
    m_dialogs.answerYesNo(false);
    QVERIFY(!reg.remove());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 5);

    m_dialogs.answerYesNo(true);
    QVERIFY(reg.remove());
    QCOMPARE(m_dialogs.shown().last().text, RecordScreen::deleteQuestion());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART WHERE SIRA = 2"_s).toInt(), 0);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 4);
    // The passages and the allowance outlive the person, so the history stays in the tables though
    // the register no longer has anybody to show it under.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIKOD = '2'"_s).toInt(), 3);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS WHERE KARTID = 2"_s).toInt(), 1);
    // The next person in card-number order is shown.
    QCOMPARE(reg.persons().value(u"KARTNO"_s).toInt(), 30);
    // The three passages of person 2 are still in ISLEM, so 0 here shows that the register read
    // the passages anew for the person it moved to.
    QCOMPARE(reg.passages().size(), 0);
}

void TestPersonnelRegister::accountChoiceCopiesTheWindowAndResetsTheCount()
{
    QVERIFY(PersonnelFixture::addStaff(*m_db));
    // Starts with a count of 5 and morning hours, values that differ from the ones expected later,
    // so a choice that copied nothing would be noticed.
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR,"
                       " BASSAAT, BITSAAT) VALUES (4, 1, ?, ?, 'Sabah', 5, '08:00', '12:00')"_s,
                       {kToday, kToday}));
    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    // Watches for the signal by which a screen learns that the row was changed behind its editors;
    // one choice is to give one signal, not one per field.
    QSignalSpy edited(&reg, &PersonnelRegister::allowanceEdited);
    QVERIFY(reg.goTo(1));
    QCOMPARE(reg.allowances().count(), 1);
    QVERIFY(reg.chooseAccount(u"Öğle"_s));
    QCOMPARE(edited.size(), 1);
    // The choice edits the row in memory. It reaches HAKEDIS with saveAllowance(), which is why
    // the table is looked at after that call.
    QCOMPARE(reg.allowances().state(), RecordScreen::State::Edit);
    QVERIFY2(reg.saveAllowance(), qPrintable(m_dialogs.texts().join(u'|')));
    const QString row = u"SELECT %1 FROM HAKEDIS WHERE SIRA = 4"_s;
    QCOMPARE(m_db->scalar(row.arg(u"OGUNADI"_s)).toString(), u"Öğle"_s);
    // The old count of 5 belonged to another account and is set back to 1; hours and amounts come
    // from the definition of the account chosen.
    QCOMPARE(m_db->scalar(row.arg(u"MIKTAR"_s)).toInt(), 1);
    QCOMPARE(m_db->scalar(row.arg(u"BASSAAT"_s)).toTime(), QTime(12, 0));
    QCOMPARE(m_db->scalar(row.arg(u"BITSAAT"_s)).toTime(), QTime(14, 30));
    QCOMPARE(m_db->scalar(row.arg(u"TUTAR"_s)).toDouble(), 1.0);
    QCOMPARE(m_db->scalar(row.arg(u"TUTAR3"_s)).toDouble(), 4.0);

    // A new row: its count is 1 after the choice too; an account nobody defined changes nothing.
    QVERIFY(reg.addAllowance());
    QVERIFY(reg.chooseAccount(u"Sabah"_s));
    // "Gece" is not among the defined accounts: the call returns false and leaves the "Sabah" just
    // chosen, with its hours, for the save that follows.
    QVERIFY(!reg.chooseAccount(u"Gece"_s));
    QVERIFY(reg.saveAllowance());
    // Both rows count 1 each, which makes 2. Had the first kept its 5, the sum would be 6.
    QCOMPARE(m_db->scalar(u"SELECT SUM(MIKTAR) FROM HAKEDIS WHERE KARTID = 1"_s).toInt(), 2);
    // Finds the new row alone, since the old one was turned into "Öğle" and no longer has the name
    // or the morning hours.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS WHERE KARTID = 1 AND OGUNADI = 'Sabah'"
                          " AND BASSAAT = '08:00'"_s)
                 .toInt(),
             1);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestPersonnelRegister::allowanceWithoutAccountAddsNothing()
{
    QVERIFY(PersonnelFixture::addStaff(*m_db));
    // A valid row covering the whole day with a count of 2; it is the measure by which the rows
    // without an account must change nothing.
    QVERIFY(m_db->exec(u"INSERT INTO HAKEDIS (SIRA, KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR,"
                       " BASSAAT, BITSAAT) VALUES (1, 3, ?, ?, 'Sabah', 2, '00:00', '23:59')"_s,
                       {kToday, kToday}));
    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    QVERIFY(reg.goTo(3));
    QVERIFY(reg.addAllowance());
    QVERIFY(reg.saveAllowance());
    QVERIFY(reg.addAllowance()); // a second one: the two are told apart by their numbers
    QCOMPARE(reg.allowances().count(), 3);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(DISTINCT SIRA) FROM HAKEDIS WHERE KARTID = 3"_s).toInt(),
             3);
    // A row without an account is dated today at both ends and has NULL in the other four columns.
    // NULL rather than 0 or 00:00 is what keeps it out of the two questions asked below.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS WHERE KARTID = 3 AND BASTAR = ?"
                          " AND BITTAR = ? AND OGUNADI IS NULL AND MIKTAR IS NULL"
                          " AND BASSAAT IS NULL AND BITSAAT IS NULL"_s,
                          {kToday, kToday})
                 .toInt(),
             2);
    // The day's allowance and the rows that apply at noon are what they were.
    QCOMPARE(m_db->scalar(u"SELECT SUM(MIKTAR) FROM HAKEDIS WHERE KARTID = 3"
                          " AND (CAST(? AS DATE) BETWEEN BASTAR AND BITTAR)"_s,
                          {kToday})
                 .toInt(),
             2);
    // BETWEEN with a NULL bound is not true in SQL, so the rows without hours drop out at noon and
    // the one full-day row remains.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM HAKEDIS WHERE KARTID = 3"
                          " AND (CAST(? AS DATE) BETWEEN BASTAR AND BITTAR)"
                          " AND (CAST('12:00' AS TIME) BETWEEN BASSAAT AND BITSAAT)"_s,
                          {kToday})
                 .toInt(),
             1);
    // Another person's rows are not shown here.
    QVERIFY(reg.goTo(1));
    QCOMPARE(reg.allowances().count(), 0);
}

void TestPersonnelRegister::photoRulesThroughTheRegister()
{
    QVERIFY(PersonnelFixture::addPerson(*m_db, {1, 10, u"Ayşe"_s, u"Kaya"_s}));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The ending in capitals is deliberate: .JPG has to be accepted whatever its case, while the
    // two files written below have other endings and are passed over.
    const QString jpeg = m_db->folder() + u"/foto.JPG"_s;
    QVERIFY(picture.save(jpeg, "JPEG"));
    QFile source(jpeg);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Kept from before the load and compared at the end, to show that scaling the photograph does
    // not write back to the operator's file.
    const QByteArray sourceBytes = source.readAll();
    source.close();
    for (const QString &name : {u"/foto.BMP"_s, u"/foto.jpeg"_s})
        QVERIFY(picture.save(m_db->folder() + name, name.endsWith(u"BMP"_s) ? "BMP" : "JPEG"));

    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    QSignalSpy edited(&reg, &PersonnelRegister::personEdited);
    QVERIFY(reg.open());
    for (const QString &ignored : {u"/foto.BMP"_s, u"/foto.jpeg"_s})
        reg.loadPhoto(m_db->folder() + ignored);
    // An ignored file leaves no trace: no signal and no edit pending, so the person would not be
    // saved because of it.
    QCOMPARE(edited.size(), 0);
    QCOMPARE(reg.persons().state(), RecordScreen::State::Browse);

    reg.loadPhoto(jpeg);
    QCOMPARE(edited.size(), 1);
    // 400 x 300 is brought down to 200 x 150, the sides keeping their proportion of 4 to 3.
    QCOMPARE(reg.photo().size(), QSize(200, 150));
    QVERIFY(m_db->scalar(u"SELECT RESIM FROM KART"_s).isNull()); // stored only by saving
    QVERIFY(reg.save());
    // Naming the format makes the decoding fail for any other, so this checks that a BMP is stored
    // although a JPEG was loaded. The local name hides the stored() helper from here on.
    const QImage stored = QImage::fromData(m_db->scalar(u"SELECT RESIM FROM KART"_s).toByteArray(),
                                           "BMP");
    QCOMPARE(stored.size(), QSize(200, 150));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(source.readAll(), sourceBytes);

    // Clearing is an edit like loading: the picture goes from the record at once and from the
    // table with the next save, which leaves NULL rather than an empty value.
    reg.clearPhoto();
    QVERIFY(reg.photo().isNull());
    QVERIFY(reg.save());
    QVERIFY(m_db->scalar(u"SELECT RESIM FROM KART"_s).isNull());
}

void TestPersonnelRegister::clipboardAndScanner()
{
    QVERIFY(PersonnelFixture::addPerson(*m_db, {1, 10, u"Ayşe"_s, u"Kaya"_s}));
    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    QVERIFY(reg.open());
    // A null image is what a clipboard without a picture yields. The operator is warned and the
    // record stays untouched.
    reg.pastePhoto(QImage());
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().last().icon, Dialogs::Icon::Warning);
    QCOMPARE(m_dialogs.shown().last().text, u"Panoda alınabilecek formatta bir görüntü yok !..."_s);
    QCOMPARE(reg.persons().state(), RecordScreen::State::Browse);

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    reg.pastePhoto(picture);
    // A picture smaller than the limit keeps its size; 40 x 30 is not blown up.
    QCOMPARE(reg.photo().size(), QSize(40, 30));
    QVERIFY(reg.save());
    QVERIFY(QImage::fromData(m_db->scalar(u"SELECT RESIM FROM KART"_s).toByteArray(), "BMP").size()
            == QSize(40, 30));

    reg.scannerCommand();
    // last() is needed because the warning and the message of the save are already in the list.
    QCOMPARE(m_dialogs.shown().last().icon, Dialogs::Icon::Information);
    QCOMPARE(m_dialogs.shown().last().text,
             u"Bilgisayarınızda Tarayıcı Programı Kurulu Değil!\rTaramaİşlemi Yapılamaz."_s);
}

// Terminals of both families and one switched off: each family takes the card through its own
// operations, a ZKTeco terminal keeping its user as it holds it, and the message names the one
// that did not take it. The card typed is written though the person is not saved.
void TestPersonnelRegister::cardGoesToEveryTerminal()
{
    // Two hosts, because each family is emulated in its own process state file and its users are
    // read back by index within the host. Port 0 asks the system for a free port, which port()
    // then tells.
    EmulatorHost zkEmulator, sbEmulator;
    QString error;
    QVERIFY2(zkEmulator.start({{u"zk1"_s, u"zk"_s, QHostAddress::LocalHost, 0},
                               {u"zk2"_s, u"zk"_s, QHostAddress::LocalHost, 0}},
                              m_db->folder() + u"/zk.json"_s, &error),
             qPrintable(error));
    QVERIFY2(sbEmulator.start({{u"sb"_s, u"smackbio"_s, QHostAddress::LocalHost, 0}},
                              m_db->folder() + u"/sb.json"_s, &error),
             qPrintable(error));
    // A user the first ZKTeco emulator already knows under the person's number 77. Its name,
    // password, privilege, switched-off state and finger all differ from what a new user gets, so
    // any of them being overwritten shows.
    EnrolRequest held;
    held.user = u"77"_s;
    held.name = u"Ayşe K."_s;
    held.password = u"12"_s;
    held.privilege = 2;
    held.enabled = false;
    held.finger = 3;
    QVERIFY(zkEmulator.enrol(0, held));
    // Listening and closing again yields a port number where nobody answers, which plays the
    // terminal that is switched off.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    const QString terminal = u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PASSWORD)"
                             " VALUES (?, ?, '127.0.0.1', ?, ?)"_s;
    // The unreachable terminal comes first by SIRA, so the other three show that one failure does
    // not end the round.
    QVERIFY(m_db->exec(terminal, {1, u"Kapalı"_s, QString::number(deadPort), u"ZKSOFTWARE"_s}));
    QVERIFY(
        m_db->exec(terminal, {2, u"Turnike"_s, QString::number(sbEmulator.port()), u"SMACKBIO"_s}));
    QVERIFY(m_db->exec(terminal,
                       {3, u"Giriş"_s, QString::number(zkEmulator.port(0)), u"ZKSOFTWARE"_s}));
    // This terminal has no name and another PASSWORD text, MAGICPASS, and is still expected to be
    // served by the ZKTeco client.
    QVERIFY(
        m_db->exec(terminal, {4, QString(), QString::number(zkEmulator.port(1)), u"MAGICPASS"_s}));
    QVERIFY(PersonnelFixture::addPerson(*m_db, {1, 77, u"Ayşe"_s, u"Kaya"_s}));

    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    QVERIFY(reg.open());
    // Too large for 32 bits on purpose: it separates a terminal that stores a 32-bit number from
    // one that stores text. It is set in the record and not saved.
    reg.persons().setValue(u"OZELNOT5"_s, u"4294967297"_s); // 2^32 + 1
    NetworkSmackBioTerminal sb;
    NetworkZkTerminal zk;
    reg.registerCard(&zk, &sb);
    QCOMPARE(m_dialogs.shown().size(), 1);
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Warning);
    QCOMPARE(m_dialogs.texts().first(),
             u"Cihaza Kart Numarası Tanımlandı\n\nKartı almayan terminaller (ulaşılamadı ya da"
             " kartı kabul etmedi):\n- Kapalı (Sıra 1, 127.0.0.1)"_s);
    // A SmackBio terminal keeps the low 32 bits of the number, a ZKTeco terminal its text.
    QVERIFY2(sbEmulator.userLines(0).join(u'\n').contains(u"77 \"\" card=1 "_s),
             qPrintable(sbEmulator.userLines(0).join(u'\n')));
    // The card alone is new. The name "Ayşe K." stays as the terminal held it and is not replaced
    // by the "Ayşe Kaya" of the register.
    QCOMPARE(zkEmulator.userLines(0),
             QStringList{u"77 \"Ayşe K.\" card=4294967297 privilege=2 enabled=no password=12"
                         " fingers=3"_s});
    // The second terminal did not know the user, who is created there with the register's full
    // name, enabled and without privilege, password or finger.
    QCOMPARE(zkEmulator.userLines(1),
             QStringList{u"77 \"Ayşe Kaya\" card=4294967297 privilege=0 enabled=yes password=-"
                         " fingers=-"_s});
    QVERIFY(m_db->scalar(u"SELECT OZELNOT5 FROM KART"_s).isNull());

    // With every terminal taking it, the message is the plain one.
    QVERIFY(m_db->exec(u"DELETE FROM BAGLANTI WHERE SIRA = 1"_s));
    m_dialogs.clear();
    reg.registerCard(&zk, &sb);
    QCOMPARE(m_dialogs.texts(), QStringList{u"Cihaza Kart Numarası Tanımlandı"_s});
    QCOMPARE(m_dialogs.shown().first().icon, Dialogs::Icon::Information);
}

void TestPersonnelRegister::cardNeedsNumbers_data()
{
    QTest::addColumn<QVariant>("kartNo");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message");
    // An empty card here becomes a null value in the test, so this row and the next cover the two
    // fields that may be missing; both get the same message.
    QTest::newRow("no card") << QVariant(77) << QString() << u"Parmak/Kart No boş geçilemez"_s;
    QTest::newRow("no person number")
        << QVariant(QMetaType::fromType<int>()) << u"123"_s << u"Parmak/Kart No boş geçilemez"_s;
    QTest::newRow("letters") << QVariant(77) << u"12a"_s << u"Kart No Tanım bir sayı olmalıdır."_s;
}

void TestPersonnelRegister::cardNeedsNumbers()
{
    QFETCH(QVariant, kartNo);
    QFETCH(QString, card);
    QFETCH(QString, message);
    // A terminal that would take the call: nothing may reach it.
    QTcpServer listener;
    // The listening socket is entered as the one terminal, so the checks on the input have to stop
    // the call and not the lack of somewhere to send it.
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, IPADRES, IPPORT) VALUES (1, '127.0.0.1', ?)"_s,
                       {QString::number(listener.serverPort())}));
    QVERIFY(PersonnelFixture::addPerson(*m_db, {1, 77, u"Ayşe"_s, u"Kaya"_s}));
    PersonnelRegister reg(m_db->db(), m_dialogs, m_clock);
    QVERIFY(reg.open());
    reg.persons().setValue(u"KARTNO"_s, kartNo);
    reg.persons().setValue(u"OZELNOT5"_s, card.isEmpty() ? QVariant() : QVariant(card));
    NetworkSmackBioTerminal sb;
    NetworkZkTerminal zk;
    reg.registerCard(&zk, &sb);
    // Compares the whole list, so a second message, such as one about a terminal that did not take
    // the card, would fail the test too.
    QCOMPARE(m_dialogs.texts(), QStringList{message});
    QVERIFY(!listener.hasPendingConnections());
}

// Supplies main(). The class with Q_OBJECT is declared in a .cpp, so moc's output has to be
// included after it; without that include its meta-object would be missing at link time.
QTEST_MAIN(TestPersonnelRegister)
#include "tst_personnelregister.moc"
