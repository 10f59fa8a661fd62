/*
 * Pastes made-up columns into the personnel import and checks what reaches the KART table and the
 * emulated terminals. Qt Test calls the slots; init() and cleanup() give each test function and
 * each data row its own database, so numbering starts afresh every time. Most tests go through
 * run(), which turns box texts into columns, imports line by line and leaves its results in the m_
 * fields for the assertions. The redo tests call it twice on one database, so the second import
 * meets the persons of the first. Tests that need terminals start emulators on loopback and
 * register them in BAGLANTI before importing.
 */
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "PastedLines.h"
#include "PersonImport.h"
#include "PersonnelFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

using Boxes = QHash<ImportBox, QString>; // a box's pasted text

// The import of both screens, line by line, on a real database and real terminals.
class TestPersonImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void numberingAfterExisting();
    void departmentsAndDates();
    void cardsToTerminals_data();
    void cardsToTerminals();
    void redoSavesNothingTwice_data();
    void redoSavesNothingTwice();
    void redoWritesTheCardACutLeftUnwritten();
    void newNumberAnotherPersonHolds();
    void cardsGoThroughEachFamilyAndMissesAreNamed();

private:
    // Runs an import of `boxes`; every box left out gets as many empty lines as "Adı" has.
    bool run(ImportKind kind, const Boxes &boxes, std::unique_ptr<SmackBioTerminal> terminal = {});
    // Gives each KART row as "SIRA ADI SOYADI" in SIRA order; a person without a surname ends in a
    // blank, as in "1 Ali ".
    QStringList persons();
    // Starts a SmackBio terminal on loopback and registers it as terminal `sira`.
    bool startTerminal(EmulatorHost &emulator, int sira);

    std::unique_ptr<TestDatabase> m_db;
    // This and the three fields below are results of the last run(). A failing start() sets only
    // m_stop and leaves the others as they were.
    QList<ImportedPerson> m_created;
    qsizetype m_alreadyThere = 0;
    QString m_done;
    // Why the last failing run() stopped. A successful run() does not clear it, so a test that
    // expects an empty text relies on init() and on its earlier runs having succeeded.
    QString m_stop;
    // A fixed day instead of the clock, so that dates derived from it are the same on every run.
    const QDate m_today{2026, 5, 4};
};

void TestPersonImport::init()
{
    // The fresh database must exist before any helper is called, since they all dereference m_db
    // without a check.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_created.clear();
    m_stop.clear();
}

void TestPersonImport::cleanup()
{
    // Emulators keep their files in this database's folder, but they are locals of the test
    // functions and so are already gone here.
    m_db.reset();
}

bool TestPersonImport::run(ImportKind kind, const Boxes &boxes,
                           std::unique_ptr<SmackBioTerminal> terminal)
{
    // The name box sets how many lines the import has; boxes left out are padded to this count so
    // that they do not stop it for being too short.
    const qsizetype count = pastedLines(boxes.value(ImportBox::FirstName)).size();
    ImportColumns columns;
    // Being left out differs from being present with no text: only a missing key is padded, while
    // a present empty text goes through pastedLines() as it is. The rows "left without any text"
    // depend on this.
    for (const ImportBoxSpec &spec : ImportBoxes::of(kind))
        columns.insert(spec.box, boxes.contains(spec.box) ? pastedLines(boxes.value(spec.box))
                                                          : QStringList(count, QString()));
    PersonImport import(m_db->db(), kind, u"1"_s, m_today, std::move(terminal));
    QString error;
    // An error here comes before any line is imported and is plain text, unlike the ImportStop
    // filled by importNext().
    if (!import.start(columns, &error)) {
        m_stop = error;
        return false;
    }
    ImportStop stop;
    bool ok = true;
    // Each turn imports the next part and the loop ends at the first failure, so what was saved
    // before it stays in the database.
    while (ok && !import.isDone())
        ok = import.importNext(&stop);
    // The expected messages count lines from 1 and put "kutusu" after the box's title, as in: 3.
    // satır, "Soyadı" kutusu.
    if (!ok)
        m_stop = stop.text(1, u"kutusu"_s);
    // Collected after a stop as well, so lines() can compare the persons created before the bad
    // line with the rows in KART.
    m_created = import.created();
    m_alreadyThere = import.alreadyThere().size();
    m_done = import.doneText();
    return ok;
}

bool TestPersonImport::startTerminal(EmulatorHost &emulator, int sira)
{
    QString error;
    // Port 0 lets the system choose a free port, so tests running side by side do not collide. The
    // real number is known only after start(), which is why the BAGLANTI row is written
    // afterwards.
    if (!emulator.start({{u"sb"_s, u"smackbio"_s, QHostAddress::LocalHost, 0}},
                        m_db->folder() + u"/emulator.json"_s, &error)) {
        qWarning() << error;
        return false;
    }
    return m_db->exec(u"INSERT INTO BAGLANTI (SIRA, IPADRES, IPPORT) VALUES (?, '127.0.0.1', ?)"_s,
                      {sira, QString::number(emulator.port())});
}

QStringList TestPersonImport::persons()
{
    QSqlQuery q(m_db->db());
    // The order matters because callers compare the list position by position.
    q.exec(u"SELECT SIRA, ADI, SOYADI FROM KART ORDER BY SIRA"_s);
    QStringList rows;
    while (q.next())
        rows << u"%1 %2 %3"_s.arg(q.value(0).toInt())
                    .arg(q.value(1).toString(), q.value(2).toString());
    return rows;
}

void TestPersonImport::lines_data()
{
    // The kind travels as an int and is cast back to ImportKind by the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QStringList>("persons");
    QTest::addColumn<QString>("stop");
    const int sheet = int(ImportKind::Spreadsheet);
    const int cards = int(ImportKind::PersonnelAndCards);
    using B = ImportBox;

    // No names means no lines: the import is done at once, saves nobody and reports no error.
    QTest::newRow("empty name box") << sheet << Boxes{} << QStringList() << QString();
    QTest::newRow("three names, two surnames")
        << sheet
        << Boxes{{B::FirstName, u"Ali\nVeli\nCan\n"_s},
                 {B::LastName, u"Kaya\r\nDemir"_s},
                 {B::CardNo, u"1\n2\n3"_s}}
        << QStringList{u"1 Ali Kaya"_s, u"2 Veli Demir"_s}
        << u"3. satır, \"Soyadı\" kutusu: bu kutuda 3. satır yok; kutuların satır sayıları aynı"
           " olmalıdır."_s;
    QTest::newRow("an empty line in the name box")
        << sheet << Boxes{{B::FirstName, u"Ali\n\nCan"_s}, {B::LastName, u"A\nB\nC"_s}}
        << QStringList{u"1 Ali A"_s, u"2  B"_s, u"3 Can C"_s} << QString();
    QTest::newRow("a user number with letters")
        << sheet << Boxes{{B::FirstName, u"Ali\nVeli"_s}, {B::CardNo, u"7\n8a"_s}}
        << QStringList{u"1 Ali "_s}
        << u"2. satır, \"Parmak İzi / Kart No\" kutusu: \"8a\" bir tam sayı değil."_s;
    // 2147483648 is one more than the largest signed 32-bit value, 2147483647. It is a valid whole
    // number, so the message speaks of its size and not of its form.
    QTest::newRow("a user number beyond an INTEGER")
        << sheet << Boxes{{B::FirstName, u"Ali"_s}, {B::CardNo, u"2147483648"_s}} << QStringList()
        << u"1. satır, \"Parmak İzi / Kart No\" kutusu: \"2147483648\" kaydedilemeyecek kadar"
           " büyük."_s;
    QTest::newRow("a date that does not exist")
        << sheet << Boxes{{B::FirstName, u"Ali\nVeli"_s}, {B::EndDate, u"31.12.2026\n31.02.2026"_s}}
        << QStringList{u"1 Ali "_s}
        << u"2. satır, \"Bitiş Tarihi\" kutusu: \"31.02.2026\" geçerli bir tarih değil; tarihi"
           " gg.aa.yyyy biçiminde yazınız."_s;
    // Twelve characters against a limit of eleven; the line is refused, not cut to fit.
    QTest::newRow("an identity number too long for its column")
        << sheet << Boxes{{B::FirstName, u"Ali"_s}, {B::IdentityNo, u"123456789012"_s}}
        << QStringList() << u"1. satır, \"Tc Kimlik No\" kutusu: en çok 11 karakter olabilir."_s;
    // The message names the user number box, which is the one left empty, although the card is
    // what makes that number necessary.
    QTest::newRow("a card without the user number it goes under")
        << sheet << Boxes{{B::FirstName, u"Ali"_s}, {B::CardSerial, u"55"_s}} << QStringList()
        << u"1. satır, \"Parmak İzi / Kart No\" kutusu: kartı cihazlara yazmak için bu numara"
           " gerekir."_s;
    // An ordinary blank inside a number is refused, whereas the non-breaking space in
    // cardsToTerminals_data() is accepted as a digit group separator.
    QTest::newRow("card with an ordinary blank")
        << cards << Boxes{{B::FirstName, u"Ali\nVeli"_s}, {B::CardSerial, u"12\n1 234"_s}}
        << QStringList{u"1 Ali "_s}
        << u"2. satır, \"Personel Kart No\" kutusu: \"1 234\" bir tam sayı değil."_s;
    // An operator leaves optional boxes untouched rather than pasting a blank line per person.
    QTest::newRow("surname box left without any text")
        << sheet << Boxes{{B::FirstName, u"Ali\nVeli"_s}, {B::LastName, QString()}}
        << QStringList{u"1 Ali "_s, u"2 Veli "_s} << QString();
    QTest::newRow("card box left without any text")
        << cards << Boxes{{B::FirstName, u"Ali\nVeli"_s}, {B::CardSerial, QString()}}
        << QStringList{u"1 Ali "_s, u"2 Veli "_s} << QString();
    QTest::newRow("shorter department column")
        << cards << Boxes{{B::FirstName, u"Ali\nVeli"_s}, {B::Department, u"Depo"_s}}
        << QStringList{u"1 Ali "_s}
        << u"2. satır, \"Personel Departmanı\" kutusu: bu kutuda 2. satır yok; kutuların satır"
           " sayıları aynı olmalıdır."_s;
}

// How many persons a paste creates, and where a bad line stops it: the lines before stay,
// the bad one is not saved.
void TestPersonImport::lines()
{
    QFETCH(int, kind);
    QFETCH(Boxes, boxes);
    QFETCH(QStringList, persons);
    QFETCH(QString, stop);
    // run() must succeed exactly when the row expects no stop text.
    QCOMPARE(run(ImportKind(kind), boxes), stop.isEmpty());
    QCOMPARE(m_stop, stop);
    // The fetched local "persons" hides the method of that name, hence "this->".
    QCOMPARE(this->persons(), persons);
    QCOMPARE(m_created.size(), persons.size());
}

// New persons are numbered from the highest SIRA on: with 40 taken, the two lines become 41 and 42
// in both SIRA and UYENO, while KARTNO takes 500 and 501 from its box. It also checks which column
// each spreadsheet box ends up in.
void TestPersonImport::numberingAfterExisting()
{
    QVERIFY(PersonnelFixture::addPerson(*m_db, {40, 9, u"Eski"_s, u"Kişi"_s}));
    using B = ImportBox;
    // In "Üretim\n\n" the second break ends an empty second line, so the box has two lines like
    // the name box. The card box has two empty lines, so no terminal is needed.
    QVERIFY2(run(ImportKind::Spreadsheet, {{B::CardNo, u"500\n501"_s},
                                           {B::FirstName, u"Ayşe\nİsmail"_s},
                                           {B::LastName, u"Yılmaz\nKaya"_s},
                                           {B::Company, u"Velindo\nVelindo"_s},
                                           {B::Department, u"Üretim\n\n"_s},
                                           {B::Section, u"Montaj\nBoya"_s},
                                           {B::IdentityNo, u"12345678901\n\n"_s},
                                           {B::Group, u"A\nB"_s},
                                           {B::MobilePhone, u"0555 111 22 33\n\n"_s},
                                           {B::Email, u"ayse@example.com\n\n"_s},
                                           {B::StartDate, u"01.01.2026\n\n"_s},
                                           {B::EndDate, u"7.3.2027\n\n"_s},
                                           {B::CardSerial, u"\n\n"_s}}),
             qPrintable(m_stop));
    QSqlQuery q(m_db->db());
    // Leaves out the existing person, so only the imported rows are compared.
    QVERIFY(q.exec(u"SELECT SIRA, UYENO, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI, BOLUMU,"
                   " TCKIMLIK, GRUBU, CEPTEL, EMAIL, BASTAR, BITTAR, OZELNOT5, ISLEM, KOOPID"
                   " FROM KART WHERE SIRA > 40 ORDER BY SIRA"_s));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        // NULL is shown as "-" so that it cannot be mistaken for an empty string: an empty line
        // must be stored as NULL. Dates get a fixed format, so "7.3.2027" is expected back as
        // 07.03.2027.
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? u"-"_s
                       : q.value(i).metaType().id() == QMetaType::QDate
                           ? q.value(i).toDate().toString(u"dd.MM.yyyy"_s)
                           : q.value(i).toString());
        rows << values.join(u'|');
    }
    QCOMPARE(rows, (QStringList{u"41|41|500|Ayşe|Yılmaz|Velindo|Üretim|Montaj|12345678901|A|"
                                "0555 111 22 33|ayse@example.com|01.01.2026|07.03.2027|-|NORMAL|1"_s,
                                u"42|42|501|İsmail|Kaya|Velindo|-|Boya|-|B|-|-|-|-|-|NORMAL|1"_s}));
}

// A department no person has yet gets one definition row, at its first line; one that only
// the definitions know is defined again. The person's number is its terminal number, and its
// dates run from 360 days before today to 720 after.
void TestPersonImport::departmentsAndDates()
{
    // Satış is held by a person but has no definition row, Depo has a definition but no person:
    // the two opposite cases for the lines below.
    QVERIFY(PersonnelFixture::addPerson(*m_db, {1, 1, u"Eski"_s, u"Kişi"_s, {}, u"Satış"_s}));
    QVERIFY(m_db->exec(u"INSERT INTO DEPARTMANTANIM (SIRA, ADI) VALUES (1, 'Depo')"_s));
    using B = ImportBox;
    QVERIFY2(run(ImportKind::PersonnelAndCards, {{B::RegistrationNo, u"S-1\nS-2\nS-3\nS-4\n"_s},
                                                 {B::Department, u"Üretim\nÜretim\nSatış\nDepo"_s},
                                                 {B::CardSerial, u"\n\n\n\n"_s},
                                                 {B::FirstName, u"A\nB\nC\nD"_s},
                                                 {B::LastName, u"W\nX\nY\nZ"_s}}),
             qPrintable(m_stop));
    // The inner query sorts the rows before LIST joins them, so the text can be compared as a
    // whole.
    QCOMPARE(m_db->scalar(u"SELECT LIST(SIRA || ' ' || ADI, ', ') FROM (SELECT SIRA, ADI FROM"
                          " DEPARTMANTANIM ORDER BY SIRA)"_s)
                 .toString(),
             u"1 Depo, 2 Üretim, 3 Depo"_s);
    QSqlQuery q(m_db->db());
    // SIRA 5 is the fourth pasted line, as the existing person holds 1; its registration number
    // "S-4" is expected in OZELNOT6.
    QVERIFY(q.exec(u"SELECT SIRA, KARTNO, OZELNOT6, ISLEM, KOOPID, BASTAR, BITTAR FROM KART"
                   " WHERE SIRA = 5"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toInt(), 5);
    QCOMPARE(q.value(2).toString(), u"S-4"_s);
    QCOMPARE(q.value(3).toString(), u"NORMAL"_s);
    QCOMPARE(q.value(4).toString(), u"1"_s);
    // With today at 04.05.2026 the range is 09.05.2025 to 23.04.2028.
    QCOMPARE(q.value(5).toDate(), m_today.addDays(-360));
    QCOMPARE(q.value(6).toDate(), m_today.addDays(720));
}

void TestPersonImport::cardsToTerminals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("userLine"); // the emulator's user, empty for none
    const int sheet = int(ImportKind::Spreadsheet);
    const int cards = int(ImportKind::PersonnelAndCards);
    // The personnel and card import writes under the new person's number (1), the spreadsheet
    // import under the user number of its box (500).
    QTest::newRow("grouped with a non-breaking space")
        << cards << u" 1\u00A0234 "_s << u"1 \"\" card=1234 "_s;
    // 4294967297 is 2^32 + 1, and the terminal ends up with the low 32 bits, which is 1.
    QTest::newRow("beyond 32 bits") << cards << u"4294967297"_s << u"1 \"\" card=1 "_s;
    QTest::newRow("no card") << cards << QString() << QString();
    // 4294967296 is 2^32, whose low 32 bits are 0. The user is still written, so a card that
    // becomes 0 is not treated like a missing one.
    QTest::newRow("spreadsheet card") << sheet << u"4294967296"_s << u"500 \"\" card=0 "_s;
    // A line of blanks counts as no card, so no user is written.
    QTest::newRow("spreadsheet, no card") << sheet << u" "_s << QString();
}

// Every registered terminal gets the card, one that cannot be reached does not stop the others.
void TestPersonImport::cardsToTerminals()
{
    QFETCH(int, kind);
    QFETCH(QString, card);
    QFETCH(QString, userLine);
    // Listening and then closing gives a port number that was just free, so a connection to it
    // should be refused. The port is registered as SIRA 1, next to the working terminal 2.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, IPADRES, IPPORT) VALUES (1, '127.0.0.1', ?)"_s,
                       {QString::number(deadPort)}));
    EmulatorHost emulator;
    QVERIFY(startTerminal(emulator, 2));

    // The added line break makes even an empty card one pasted line, matching the single name.
    Boxes boxes{{ImportBox::FirstName, u"Ali"_s}, {ImportBox::CardSerial, card + u"\n"_s}};
    // The spreadsheet import refuses a card without a user number, so the box is filled for that
    // kind only.
    if (ImportKind(kind) == ImportKind::Spreadsheet)
        boxes.insert(ImportBox::CardNo, u"500"_s);
    QVERIFY2(run(ImportKind(kind), boxes, std::make_unique<NetworkSmackBioTerminal>()),
             qPrintable(m_stop));
    QCOMPARE(persons().size(), 1);
    // Only the start of the line is compared below, up to the card; the emulator's further fields
    // are not under test here.
    const QString users = emulator.userLines(0).join(u'\n');
    if (userLine.isEmpty())
        QVERIFY2(users.isEmpty(), qPrintable(users));
    else
        QVERIFY2(users.startsWith(userLine), qPrintable(users));
}

void TestPersonImport::redoSavesNothingTwice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Boxes>("first");
    QTest::addColumn<Boxes>("again");
    QTest::addColumn<QStringList>("persons");
    QTest::addColumn<int>("alreadyThere");
    QTest::addColumn<QString>("stop");
    const int sheet = int(ImportKind::Spreadsheet);
    const int cards = int(ImportKind::PersonnelAndCards);
    using B = ImportBox;
    // The second person has no card, so a redo can recognise Veli only by the user number 501.
    const Boxes two{{B::CardNo, u"500\n501"_s},
                    {B::FirstName, u"Ayşe\nVeli"_s},
                    {B::LastName, u"Kaya\nDemir"_s},
                    {B::CardSerial, u"1234\n\n"_s}};
    // The first line of "two" on its own, standing for an import that was cut after one person.
    const Boxes ayse{{B::CardNo, u"500"_s},
                     {B::FirstName, u"Ayşe"_s},
                     {B::LastName, u"Kaya"_s},
                     {B::CardSerial, u"1234"_s}};
    const QStringList ayseAndVeli{u"1 Ayşe Kaya"_s, u"2 Veli Demir"_s};

    QTest::newRow("the same file twice") << sheet << two << two << ayseAndVeli << 2 << QString();
    QTest::newRow("a file cut short, then whole")
        << sheet << ayse << two << ayseAndVeli << 1 << QString();
    // The name differs from the saved one only by a trailing blank, so the line must count as
    // already there, not as another person holding 500.
    Boxes blank = ayse;
    blank[B::FirstName] = u"Ayşe "_s;
    QTest::newRow("a trailing blank leaves the name the same")
        << sheet << ayse << blank << QStringList{u"1 Ayşe Kaya"_s} << 1 << QString();
    QTest::newRow("a number another person holds")
        << sheet << ayse
        << Boxes{{B::CardNo, u"501\n500"_s},
                 {B::FirstName, u"Veli\nCan"_s},
                 {B::LastName, u"Demir\nAk"_s}}
        << ayseAndVeli << 0
        << u"2. satır, \"Parmak İzi / Kart No\" kutusu: 500 numarası başka bir personelde"
           " kayıtlı: \"Ayşe Kaya\" (Sıra 1)."_s;
    // Number and name match but the card does not: the import neither replaces the stored card nor
    // counts the line as already there, it stops at the card box.
    Boxes otherCard = ayse;
    otherCard[B::CardSerial] = u"999"_s;
    QTest::newRow("the same person with another card")
        << sheet << ayse << otherCard << QStringList{u"1 Ayşe Kaya"_s} << 0
        << u"1. satır, \"Kart Seri No\" kutusu: 500 numarası bu adla zaten kayıtlı: \"Ayşe Kaya\""
           " (Sıra 1), kayıtlı kartı \"1234\"; kartı personel kaydından değiştiriniz."_s;
    // The card is normalised before it is compared: " 1 234" with a non-breaking space is the
    // stored 1234. The user number 501 is free, so the card alone stops the line.
    QTest::newRow("a card another person holds, written otherwise")
        << sheet << ayse
        << Boxes{{B::CardNo, u"501"_s},
                 {B::FirstName, u"Veli"_s},
                 {B::LastName, u"Demir"_s},
                 {B::CardSerial, u" 1\u00A0234"_s}}
        << QStringList{u"1 Ayşe Kaya"_s} << 0
        << u"1. satır, \"Kart Seri No\" kutusu: 1234 kartı başka bir personelde kayıtlı: \"Ayşe"
           " Kaya\" (Sıra 1)."_s;
    QTest::newRow("one number twice in one file")
        << sheet << Boxes{} << Boxes{{B::CardNo, u"500\n500"_s}, {B::FirstName, u"Ali\nCan"_s}}
        << QStringList{u"1 Ali "_s} << 0
        << u"2. satır, \"Parmak İzi / Kart No\" kutusu: 500 numarası başka bir personelde"
           " kayıtlı: \"Ali\" (Sıra 1)."_s;

    // This kind has no user number box in use here, so the card is what identifies a person on the
    // redo.
    const Boxes cardLines{{B::FirstName, u"Ali\nVeli"_s},
                          {B::LastName, u"A\nB"_s},
                          {B::CardSerial, u"12\n13"_s}};
    QTest::newRow("cards, the same file twice")
        << cards << cardLines << cardLines << QStringList{u"1 Ali A"_s, u"2 Veli B"_s} << 2
        << QString();
    QTest::newRow("cards, a card another person holds")
        << cards << cardLines
        << Boxes{{B::FirstName, u"Can"_s}, {B::LastName, u"C"_s}, {B::CardSerial, u"13"_s}}
        << QStringList{u"1 Ali A"_s, u"2 Veli B"_s} << 0
        << u"1. satır, \"Personel Kart No\" kutusu: 13 kartı başka bir personelde kayıtlı: \"Veli"
           " B\" (Sıra 2)."_s;
    // Without a card nothing tells the person: the line is a new person every time.
    const Boxes noCard{{B::FirstName, u"Ali"_s}, {B::LastName, u"A"_s}};
    QTest::newRow("cards, a line without a card")
        << cards << noCard << noCard << QStringList{u"1 Ali A"_s, u"2 Ali A"_s} << 0 << QString();
}

// An import cut short (by design each person is committed on its own) and run again: the
// persons already saved are found by their user number or card and not saved a second time;
// another person's number or card stops the import at that line.
void TestPersonImport::redoSavesNothingTwice()
{
    QFETCH(int, kind);
    QFETCH(Boxes, first);
    QFETCH(Boxes, again);
    QFETCH(QStringList, persons);
    QFETCH(int, alreadyThere);
    QFETCH(QString, stop);
    // The first import must go through completely, otherwise the second would be tested against
    // the wrong persons.
    QVERIFY2(run(ImportKind(kind), first), qPrintable(m_stop));
    QCOMPARE(run(ImportKind(kind), again), stop.isEmpty());
    QCOMPARE(m_stop, stop);
    QCOMPARE(this->persons(), persons);
    QCOMPARE(m_alreadyThere, alreadyThere);
    // The completion text is compared only for imports that reached their end. Its first number
    // counts persons saved by the second run alone, the other the lines it skipped: for the file
    // cut short these are 1 and 1.
    if (stop.isEmpty())
        QCOMPARE(m_done, u"Veri Aktarım Tamamlandı\r%1 personel kaydedildi; %2 satırın personeli"
                         " zaten kayıtlıydı, ikinci kez kaydedilmedi."_s.arg(m_created.size())
                             .arg(alreadyThere));
}

// The cut came after the person's commit, before the card reached the terminals: the redo
// writes it.
void TestPersonImport::redoWritesTheCardACutLeftUnwritten()
{
    EmulatorHost emulator;
    QVERIFY(startTerminal(emulator, 1));
    const Boxes boxes{{ImportBox::CardNo, u"500"_s},
                      {ImportBox::FirstName, u"Ali"_s},
                      {ImportBox::CardSerial, u"77"_s}};
    // Run without a terminal object: the person is committed and the emulator stays empty, the
    // state a cut between the two steps leaves behind.
    QVERIFY2(run(ImportKind::Spreadsheet, boxes), qPrintable(m_stop));
    QVERIFY(emulator.userLines(0).isEmpty());
    // The same paste with a terminal: the person is found by 500 and counted as already there, yet
    // the card must still be sent.
    QVERIFY2(run(ImportKind::Spreadsheet, boxes, std::make_unique<NetworkSmackBioTerminal>()),
             qPrintable(m_stop));
    QCOMPARE(m_alreadyThere, 1);
    QCOMPARE(persons(), QStringList{u"1 Ali "_s});
    const QString users = emulator.userLines(0).join(u'\n');
    QVERIFY2(users.startsWith(u"500 \"\" card=77 "_s), qPrintable(users));
}

// The card import numbers a person by its SIRA, which a person of the spreadsheet import may
// already hold as its terminal number.
void TestPersonImport::newNumberAnotherPersonHolds()
{
    using B = ImportBox;
    // Ali gets SIRA 1 with terminal number 3, Can gets SIRA 2 with 7. The next SIRA is therefore
    // 3, which is already Ali's terminal number.
    QVERIFY2(run(ImportKind::Spreadsheet,
                 {{B::CardNo, u"3\n7"_s}, {B::FirstName, u"Ali\nCan"_s}, {B::LastName, u"A\nC"_s}}),
             qPrintable(m_stop));
    // The line has no card at all and is refused nevertheless, because the clash lies in the
    // person's number. The message names the line but no box, since no pasted value caused it.
    QVERIFY(!run(ImportKind::PersonnelAndCards, {{B::FirstName, u"Veli"_s}}));
    QCOMPARE(m_stop, u"1. satır kaydedilemedi: yeni personelin numarası 3 olurdu, ama bu numara"
                     " \"Ali A\" (Sıra 1) personelinin terminal numarası; iki kişi bir numarayı"
                     " paylaşırsa terminal onları ayıramaz."_s);
    QCOMPARE(persons(), (QStringList{u"1 Ali A"_s, u"2 Can C"_s}));
}

// "Aktarım Modülü" with a ZKTeco and a SmackBio terminal and one switched off: each family takes
// every card through its own operations, and the completion message names the one that took
// none, with how many it missed.
void TestPersonImport::cardsGoThroughEachFamilyAndMissesAreNamed()
{
    EmulatorHost zkEmulator, sbEmulator;
    QString error;
    // Each emulator gets its own file in the database folder, so the two do not share one.
    QVERIFY2(zkEmulator.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}},
                              m_db->folder() + u"/zk.json"_s, &error),
             qPrintable(error));
    QVERIFY2(sbEmulator.start({{u"sb"_s, u"smackbio"_s, QHostAddress::LocalHost, 0}},
                              m_db->folder() + u"/sb.json"_s, &error),
             qPrintable(error));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    // The family name goes into the PASSWORD column, which is the only value here that marks a row
    // as ZKSOFTWARE or SMACKBIO.
    const QString terminal = u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PASSWORD)"
                             " VALUES (?, ?, '127.0.0.1', ?, ?)"_s;
    QVERIFY(
        m_db->exec(terminal, {1, u"Giriş"_s, QString::number(zkEmulator.port()), u"ZKSOFTWARE"_s}));
    // The unreachable terminal has the SIRA between the two working ones, so the test covers a
    // miss with a terminal on either side of it.
    QVERIFY(m_db->exec(terminal, {2, u"Kapalı"_s, QString::number(deadPort), u"SMACKBIO"_s}));
    QVERIFY(
        m_db->exec(terminal, {3, u"Çıkış"_s, QString::number(sbEmulator.port()), u"SMACKBIO"_s}));

    // Veli has no card: three persons are saved but only two cards are sent.
    const Boxes boxes{{ImportBox::FirstName, u"Ali\nVeli\nCan"_s},
                      {ImportBox::LastName, u"Kaya\nDemir\nAk"_s},
                      {ImportBox::CardSerial, u"1001\n\n1003"_s}};
    // Built here and not through run(), which passes no ZK terminal and does not keep the import
    // object that missedCardsText() is asked of.
    ImportColumns columns;
    for (const ImportBoxSpec &spec : ImportBoxes::of(ImportKind::PersonnelAndCards))
        columns.insert(spec.box, boxes.contains(spec.box) ? pastedLines(boxes.value(spec.box))
                                                          : QStringList(3, QString()));
    PersonImport import(m_db->db(), ImportKind::PersonnelAndCards, u"1"_s, m_today,
                        std::make_unique<NetworkSmackBioTerminal>(),
                        std::make_unique<NetworkZkTerminal>());
    QVERIFY2(import.start(columns, &error), qPrintable(error));
    ImportStop stop;
    // QVERIFY2 returns from the test on failure, so a line that cannot be imported does not loop
    // forever.
    while (!import.isDone())
        QVERIFY2(import.importNext(&stop), qPrintable(stop.text(1, u"kutusu"_s)));
    QCOMPARE(persons().size(), 3);
    // The ZK terminal receives the name along with the card, while the SmackBio users below have
    // an empty name. User 2 is absent because Veli has no card.
    QCOMPARE(zkEmulator.userLines(0),
             (QStringList{u"1 \"Ali Kaya\" card=1001 privilege=0 enabled=yes password=- fingers=-"_s,
                          u"3 \"Can Ak\" card=1003 privilege=0 enabled=yes password=- fingers=-"_s}));
    const QString sbUsers = sbEmulator.userLines(0).join(u'\n');
    QVERIFY2(sbUsers.contains(u"1 \"\" card=1001 "_s) && sbUsers.contains(u"3 \"\" card=1003 "_s),
             qPrintable(sbUsers));
    // The count is of cards, not of persons: 1001 and 1003 make 2. The two working terminals must
    // not appear.
    QCOMPARE(import.missedCardsText(),
             u"Kartı almayan terminaller (ulaşılamadı ya da kartı kabul etmedi):\n- Kapalı (Sıra 2,"
             " 127.0.0.1): 2 kart"_s);
    // The misses follow the usual completion text after a blank line. A terminal that took no card
    // does not reduce the count of persons saved.
    QCOMPARE(import.doneText(), u"Veri Aktarım Tamamlandı\r3 personel kaydedildi; 0 satırın"
                                " personeli zaten kayıtlıydı, ikinci kez kaydedilmedi.\n\n"_s
                                    + import.missedCardsText());
}

QTEST_GUILESS_MAIN(TestPersonImport)
#include "tst_personimport.moc"
