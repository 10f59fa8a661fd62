/*
 * Checks how a manual passage is created, judged, stored, moved between and deleted, reading the
 * results back from the ISLEM table. A test seeds people, allowances and earlier passages through
 * the helpers, then builds a ManualPassage on the same connection with scripted dialog answers and
 * a clock that stands still. The usual path is open(), addNew(), choosePerson(), setting
 * ISLEMTIPI, leaveType() and save(): leaveType() stamps the dates and times, and save() numbers a
 * new row and judges it. Rows are seeded before open(), after which the list is expected to hold
 * them, highest number first.
 */
#include "Clock.h"
#include "ManualPassage.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// The manual passage screen's logic on a real database: "Yeni", "Ekle", leaving "İşlem Tipi",
// the judgement of "Kaydet" and the group's figures.
class TestManualPassage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opensOnTheOldestOfItsOwnRows();
    void newPassageNumberedAfterEveryRow();
    void newPassageStandsAtTheTop();
    void leavingTheType_data();
    void leavingTheType();
    void save_data();
    void save();
    void rejudgingAnOlderRowUsesItsOwnPerson();
    void secondKaydetKeepsTheVerdict_data();
    void secondKaydetKeepsTheVerdict();
    void kaydetTellsTheTimeInside_data();
    void kaydetTellsTheTimeInside();
    void figures_data();
    void figures();
    void databaseErrorKeepsTheEdits();
    void silDeletesOnlyOnYes_data();
    void silDeletesOnlyOnYes();

private:
    // Replaced by init(). The ManualPassage objects are locals of the test functions and work on
    // this database's connection, so they are gone before it is replaced.
    std::unique_ptr<TestDatabase> m_db;
};

namespace {
// The day of the clock and of the seeded passages. It has to stay within the March 2024 range that
// addAllowance() writes, or the cases that expect a permitted passage would have no allowance to
// draw on.
const QDate kDay{2024, 3, 7};

// Time stands still here, so stamped times can be compared exactly and the time inside comes out
// the same on each run.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QTime at)
        : m_now(kDay, at)
    {
    }
    QDate today() const override { return m_now.date(); }
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

// The person's numbers derive from sira: 2 gives SIRA 2, UYENO "2" and KARTNO 20. UYENO is what a
// passage carries in ILGILIKISIKOD. BASTAR is filled only together with bittar, so a person
// without an end date has neither.
bool addPerson(TestDatabase &t, int sira, const QVariant &kontor = {}, const QVariant &bittar = {})
{
    return t.exec(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, CEPTEL, GRUBU, SIRKETI,"
                  " DEPARTMANI, BOLUMU, KONTOR, BASTAR, BITTAR) VALUES (?, ?, ?, 'Ayşe', 'Yılmaz',"
                  " '0555', 'A Grubu', 'Velindo', 'Üretim', 'Montaj', ?, ?, ?)"_s,
                  {double(sira), QString::number(sira), sira * 10, kontor,
                   bittar.isNull() ? QVariant() : QVariant(QDate(2020, 1, 1)), bittar});
}

// Sabah, 08:00 to 12:00, prices 1, 2, 3 and 4.
bool addAllowance(TestDatabase &t, int kartId, int miktar)
{
    // The window with its prices goes in first, then the person's allowance for March 2024; &&
    // skips the second insert when the first fails. SIRA is fixed at 1, so the tests call this at
    // most once per database.
    return t.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, TUTAR2,"
                  " TUTAR3) VALUES (1, 'Sabah', '08:00', '12:00', 1, 2, 3, 4)"_s)
           && t.exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, BASSAAT,"
                     " BITSAAT) VALUES (?, '2024-03-01', '2024-03-31', 'Sabah', ?, '08:00',"
                     " '12:00')"_s,
                     {kartId, miktar});
}

// Adds an entry at 09:00 on kDay. The account goes into OGUNADI, which decides whether the row
// counts against Sabah or another account. With another kind than the default the row stays out of
// the screen's list but still takes up a number.
bool addPassage(TestDatabase &t, int sirakod, const QString &person, const QString &account,
                const QString &kind = u"Tuvalet Giriş"_s)
{
    return t.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIKOD,"
                  " OGUNADI, GIDISTARIHI, GELISSAAT) VALUES (?, ?, 'Giriş', ?, ?, ?, ?, '09:00')"_s,
                  {sirakod, kDay, kind, person, account, kDay});
}

// Reads the row straight from the table, so the tests compare what was written and not what the
// screen still holds in memory. A failed query or an unknown number gives an empty map, in which
// each value reads as null.
QVariantMap storedRow(TestDatabase &t, int sirakod)
{
    QSqlQuery q(t.db());
    q.prepare(u"SELECT ACIKLAMA, KONU, BANKAAD, OGUNADI, FIYAT, ILGILIKISIKOD, ISLEMTIPI,"
              " ILGILIKISIAD FROM ISLEM WHERE SIRAKOD = ?"_s);
    q.addBindValue(sirakod);
    if (!q.exec() || !q.next())
        return {};
    QVariantMap row;
    // Values are taken by position, so this list must keep the order of the SELECT above.
    const QStringList names{u"ACIKLAMA"_s, u"KONU"_s,          u"BANKAAD"_s,   u"OGUNADI"_s,
                            u"FIYAT"_s,    u"ILGILIKISIKOD"_s, u"ISLEMTIPI"_s, u"ILGILIKISIAD"_s};
    for (int i = 0; i < names.size(); ++i)
        row.insert(names[i], q.value(i));
    // Replaces the raw value put in by the loop: KONU is taken as bytes and decoded as UTF-8,
    // which the Turkish letters need. NULL ends up as an empty string, so a row stored without a
    // subject compares equal to QString().
    row[u"KONU"_s] = QString::fromUtf8(q.value(1).toByteArray());
    return row;
}
} // namespace

// Qt Test calls this before each test function and again before each data row, so seeded numbers
// can start at 1 every time.
void TestManualPassage::init()
{
    // The new database is built before the assignment destroys the old one, so two TestDatabase
    // objects exist side by side for a moment.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
}

// Rows 4 and 9 are listed and the "Aidat" row 7 is left out. The list runs from the highest number
// down, so the oldest row is the last one, index 1.
void TestManualPassage::opensOnTheOldestOfItsOwnRows()
{
    QVERIFY(addPassage(*m_db, 4, u"1"_s, u"Sabah"_s));
    QVERIFY(addPassage(*m_db, 9, u"1"_s, u"Sabah"_s));
    QVERIFY(addPassage(*m_db, 7, u"1"_s, u"Sabah"_s, u"Aidat"_s));
    ScriptedDialogs dialogs;
    FixedClock clock(QTime(10, 0));
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    RecordScreen &r = mp.records();
    QCOMPARE(r.count(), 2);
    QCOMPARE(r.row(0).value(u"SIRAKOD"_s).toInt(), 9);
    QCOMPARE(r.current(), 1);
    QCOMPARE(r.value(u"SIRAKOD"_s).toInt(), 4);
}

void TestManualPassage::newPassageNumberedAfterEveryRow()
{
    // A row of another kind with a larger number: numbering among our own rows only would give
    // its number twice, and a row is found again by its number.
    QVERIFY(addPassage(*m_db, 4, u"1"_s, u"Sabah"_s));
    QVERIFY(addPassage(*m_db, 7, u"1"_s, u"Sabah"_s, u"Aidat"_s));
    ScriptedDialogs dialogs;
    // The half second checks that the stamped time is cut to whole seconds: 10:15:30.500 must
    // appear as 10:15:30 below.
    FixedClock clock(QTime(10, 15, 30, 500));
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    QVERIFY(mp.records().addNew());
    const QVariantMap fresh = mp.records().values();
    QCOMPARE(fresh.value(u"ISLEMAD"_s).toString(), u"Tuvalet Giriş"_s);
    QCOMPARE(fresh.value(u"ISLEMTIPI"_s).toString(), u"Giriş"_s);
    QCOMPARE(fresh.value(u"TARIH"_s).toDate(), kDay);
    QCOMPARE(fresh.value(u"GIDISTARIHI"_s).toDate(), kDay);
    QCOMPARE(fresh.value(u"GELISSAAT"_s).toTime(), QTime(10, 15, 30));
    // A fresh passage is an entry, so the entry date and time are filled and the exit side stays
    // null.
    QVERIFY(fresh.value(u"DONUSTARIHI"_s).isNull());
    QVERIFY(mp.save());
    // The highest number in the table is 7, on the "Aidat" row, so the new passage gets 8.
    // Counting only the listed rows would have given 5.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE SIRAKOD = 8"_s).toInt(), 1);
    QCOMPARE(dialogs.texts().last(), u"Bilgileri Kayıt Edildi"_s);
    QCOMPARE(dialogs.shown().last().icon, Dialogs::Icon::Information);
    QVERIFY(dialogs.shown().last().yesButton);
    // Number 8 is above 4, so the saved row heads the reloaded list.
    QCOMPARE(mp.records().current(), 0);
    QCOMPARE(mp.records().value(u"SIRAKOD"_s).toInt(), 8);
}

void TestManualPassage::newPassageStandsAtTheTop()
{
    QVERIFY(addPassage(*m_db, 4, u"1"_s, u"Sabah"_s));
    QVERIFY(addPassage(*m_db, 9, u"1"_s, u"Sabah"_s));
    ScriptedDialogs dialogs;
    FixedClock clock(QTime(10, 0));
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    RecordScreen &r = mp.records();
    QVERIFY(r.addNew());
    QCOMPARE(r.count(), 3);
    QCOMPARE(r.current(), 0);
    // The unwritten row has no number yet; it gets one when it is saved.
    QVERIFY(r.row(0).value(u"SIRAKOD"_s).isNull());
    QCOMPARE(r.row(1).value(u"SIRAKOD"_s).toInt(), 9);
    QCOMPARE(r.row(2).value(u"SIRAKOD"_s).toInt(), 4);
    // Moving away drops the unwritten row and lands on the row that was asked for.
    QVERIFY(r.moveTo(2));
    // Index 2 meant number 4 while the unwritten row stood at 0. With that row dropped, number 4
    // sits at index 1, so the target has to be shifted and not used as it was given.
    QCOMPARE(r.count(), 2);
    QCOMPARE(r.value(u"SIRAKOD"_s).toInt(), 4);
    QVERIFY(r.addNew());
    QCOMPARE(r.current(), 0);
    dialogs.answerYesNo(true);
    QVERIFY(r.remove()); // an unwritten row is only dropped
    QCOMPARE(r.count(), 2);
    QCOMPARE(r.value(u"SIRAKOD"_s).toInt(), 9);
    // Both written rows are still in the table, although remove() ran with Yes as the scripted
    // answer.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 2);
}

// Only "Giriş" fills the entry side. Any other type here, the empty one included, is treated as an
// exit.
void TestManualPassage::leavingTheType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("entryFields");
    QTest::newRow("Giriş") << u"Giriş"_s << true;
    QTest::newRow("Çıkış") << u"Çıkış"_s << false;
    QTest::newRow("İzinli") << u"İzinli"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestManualPassage::leavingTheType()
{
    QFETCH(QString, type);
    QFETCH(bool, entryFields);
    ScriptedDialogs dialogs;
    FixedClock clock(QTime(11, 20, 5));
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    QVERIFY(mp.records().addNew());
    // Differs from the clock's 7 March on purpose of the check: the stamped date must come from
    // the passage's own TARIH, while the time comes from the clock.
    mp.records().setValue(u"TARIH"_s, QDate(2024, 3, 5));
    mp.records().setValue(u"ISLEMTIPI"_s, type.isEmpty() ? QVariant() : QVariant(type));
    mp.leaveType();
    const QVariantMap v = mp.records().values();
    const QDate day(2024, 3, 5);
    const QTime at(11, 20, 5);
    QCOMPARE(v.value(u"ACIKLAMA"_s).toString(), entryFields ? u"Giriş İzni Verildi Teşekkürler"_s
                                                            : u"Çıkış İzni Verildi Teşekkürler"_s);
    // A null date or time is expected on the opposite side. addNew() has already filled the entry
    // pair, so for an exit leaveType() must clear it as well as fill the exit pair.
    QCOMPARE(v.value(u"GIDISTARIHI"_s).toDate(), entryFields ? day : QDate());
    QCOMPARE(v.value(u"GELISSAAT"_s).toTime(), entryFields ? at : QTime());
    QCOMPARE(v.value(u"DONUSTARIHI"_s).toDate(), entryFields ? QDate() : day);
    QCOMPARE(v.value(u"CIKISSAAT"_s).toTime(), entryFields ? QTime() : at);
}

// The rows pair a seeded situation with the columns "Kaydet" must store. Two judgements show in
// them: the account's, from the window and the entries under that account, which also sets the
// price; and, for a person with KONTOR "True", the daily total over all accounts, which has the
// last word on ACIKLAMA and KONU but leaves the price alone.
void TestManualPassage::save_data()
{
    QTest::addColumn<QTime>("at");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("miktar");    // Sabah's MIKTAR; 0 for no allowance at all
    QTest::addColumn<int>("earlier");   // entries already under Sabah that day
    QTest::addColumn<int>("elsewhere"); // entries that day under another account
    QTest::addColumn<QVariant>("kontor");
    QTest::addColumn<QVariant>("bittar");
    QTest::addColumn<bool>("ekle");
    QTest::addColumn<QString>("aciklama");
    QTest::addColumn<QString>("konu");
    // These three are QVariant so that a column left NULL can be told from one holding an empty
    // text or a zero price.
    QTest::addColumn<QVariant>("bankaAd");
    QTest::addColumn<QVariant>("ogunAdi");
    QTest::addColumn<QVariant>("fiyat");

    const QString in = u"Giriş"_s;
    const QString out = u"Çıkış"_s;
    const QString entryOk = u"Giriş İzni Verildi Teşekkürler"_s;
    const QString exitOk = u"Çıkış İzni Verildi Teşekkürler"_s;
    const QString refused = u"Giriş Reddedildi"_s;
    const QString yes = u"Geçiş Hakkı Var"_s;
    const QString no = u"Geçiş Hakkı Yok"_s;
    const QVariant sabah = u"Sabah"_s;
    const QVariant none;
    // The day before kDay, so the person has already left when the passage takes place.
    const QVariant past = QDate(2024, 3, 6);
    const QVariant credit = u"True"_s;
    // Sabah runs from 08:00 to 12:00: 10:00 falls in it and 13:00 after it.
    const QTime inside(10, 0);
    const QTime outside(13, 0);

    // The two texts differ by a space: BANKAAD gets "Hesap Tanımsız" and OGUNADI "HesapTanımsız".
    QTest::newRow("entry outside every window")
        << outside << in << 3 << 0 << 0 << none << none << true << refused << no
        << QVariant(u"Hesap Tanımsız"_s) << QVariant(u"HesapTanımsız"_s) << QVariant(0.0);
    QTest::newRow("first entry: TUTAR") << inside << in << 5 << 0 << 0 << none << none << true
                                        << entryOk << yes << sabah << sabah << QVariant(1.0);
    // One earlier entry under Sabah makes this the second, so the price is TUTAR1, 2. The price
    // steps with the number of entries already made that day.
    QTest::newRow("second entry: TUTAR1") << inside << in << 5 << 1 << 0 << none << none << true
                                          << entryOk << yes << sabah << sabah << QVariant(2.0);
    QTest::newRow("third entry: TUTAR2") << inside << in << 5 << 2 << 0 << none << none << true
                                         << entryOk << yes << sabah << sabah << QVariant(3.0);
    // The fourth entry stays at TUTAR2, 3, although TUTAR3 holds 4; the steps end at the third
    // price.
    QTest::newRow("fourth entry: TUTAR2 again")
        << inside << in << 5 << 3 << 0 << none << none << true << entryOk << yes << sabah << sabah
        << QVariant(3.0);
    // Two of two are used, so the entry is refused at price 0, but the account is still recorded.
    QTest::newRow("allowance used up") << inside << in << 2 << 2 << 0 << none << none << true
                                       << refused << no << sabah << sabah << QVariant(0.0);
    // A refused exit gets the same "Giriş Reddedildi" text as a refused entry.
    QTest::newRow("exit without a window is refused")
        << outside << out << 3 << 0 << 0 << none << none << true << refused << no
        << QVariant(u"Hesap Tanımsız"_s) << QVariant(u"HesapTanımsız"_s) << QVariant(0.0);
    QTest::newRow("exit in a window is priced like an entry")
        << inside << out << 3 << 1 << 0 << none << none << true << exitOk << yes << sabah << sabah
        << QVariant(2.0);
    // ACIKLAMA keeps what leaveType() wrote, the exit text, and the judgement's columns stay NULL.
    QTest::newRow("İzinli is stored unjudged")
        << inside << u"İzinli"_s << 3 << 0 << 0 << none << none << true << exitOk << QString()
        << none << none << none;
    // The account itself allows this entry, hence the price of 1; the end date then turns it into
    // a refusal without taking the price back.
    QTest::newRow("departed") << inside << in << 3 << 0 << 0 << none << past << true << refused
                              << u"Personel Ayrılmıştır"_s << sabah << sabah << QVariant(1.0);
    // Same person with KONTOR "True": none of the total of 3 is used, and that verdict replaces
    // the refusal for having left.
    QTest::newRow("departed, the daily total allows")
        << inside << in << 3 << 0 << 0 << credit << past << true << entryOk << yes << sabah << sabah
        << QVariant(1.0);
    // Sabah has 0 of 2 used, so the account allows it at price 1. The two entries under "Öğle"
    // bring the day's total to 2 of 2, which refuses it while the price stays.
    QTest::newRow("daily total refuses what the account allowed")
        << inside << in << 2 << 0 << 2 << credit << none << true << refused << no << sabah << sabah
        << QVariant(1.0);
    // No window is found at 13:00, so account and price are those of an undefined one, yet the
    // total of 3 with none used permits the exit.
    QTest::newRow("daily total allows an exit outside every window")
        << outside << out << 3 << 0 << 0 << credit << none << true << exitOk << yes
        << QVariant(u"Hesap Tanımsız"_s) << QVariant(u"HesapTanımsız"_s) << QVariant(0.0);
    QTest::newRow("daily total without any allowance refuses")
        << inside << in << 0 << 0 << 0 << credit << none << true << refused << no
        << QVariant(u"Hesap Tanımsız"_s) << QVariant(u"HesapTanımsız"_s) << QVariant(0.0);
    QTest::newRow("without Ekle: nobody, refused")
        << inside << in << 3 << 0 << 0 << none << none << false << refused << no
        << QVariant(u"Hesap Tanımsız"_s) << QVariant(u"HesapTanımsız"_s) << QVariant(0.0);
}

void TestManualPassage::save()
{
    QFETCH(QTime, at);
    QFETCH(QString, type);
    QFETCH(int, miktar);
    QFETCH(int, earlier);
    QFETCH(int, elsewhere);
    QFETCH(QVariant, kontor);
    QFETCH(QVariant, bittar);
    QFETCH(bool, ekle);
    QFETCH(QString, aciklama);
    QFETCH(QString, konu);
    QFETCH(QVariant, bankaAd);
    QFETCH(QVariant, ogunAdi);
    QFETCH(QVariant, fiyat);

    QVERIFY(addPerson(*m_db, 1, kontor, bittar));
    // With 0 neither the window nor the allowance exists, so no account can be found.
    if (miktar > 0)
        QVERIFY(addAllowance(*m_db, 1, miktar));
    // Runs on through both loops, so the seeded rows are 1 to number and the saved passage becomes
    // number + 1. With earlier 0 and elsewhere 2 the new row is 3.
    int number = 0;
    for (int i = 0; i < earlier; ++i)
        QVERIFY(addPassage(*m_db, ++number, u"1"_s, u"Sabah"_s));
    for (int i = 0; i < elsewhere; ++i)
        QVERIFY(addPassage(*m_db, ++number, u"1"_s, u"Öğle"_s));

    ScriptedDialogs dialogs;
    FixedClock clock(at);
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    QVERIFY(mp.records().addNew());
    if (ekle)
        QVERIFY(mp.choosePerson(1));
    // The type must be set before leaveType(), which picks the entry or exit side by it, and
    // save() comes last because it judges the finished row.
    mp.records().setValue(u"ISLEMTIPI"_s, type);
    mp.leaveType();
    QVERIFY(mp.save());
    // One message in all: a refused passage is stored and reported just like a permitted one.
    QCOMPARE(dialogs.texts(), QStringList{u"Bilgileri Kayıt Edildi"_s});

    const QVariantMap row = storedRow(*m_db, number + 1);
    QCOMPARE(row.value(u"ISLEMTIPI"_s).toString(), type);
    QCOMPARE(row.value(u"ACIKLAMA"_s).toString(), aciklama);
    QCOMPARE(row.value(u"KONU"_s).toString(), konu);
    // Nullness is compared apart from the value, because a null QVariant converts to "" and 0.0
    // and would pass for an empty text or a zero price.
    QCOMPARE(row.value(u"BANKAAD"_s).isNull(), bankaAd.isNull());
    QCOMPARE(row.value(u"BANKAAD"_s).toString(), bankaAd.toString());
    QCOMPARE(row.value(u"OGUNADI"_s).isNull(), ogunAdi.isNull());
    QCOMPARE(row.value(u"OGUNADI"_s).toString(), ogunAdi.toString());
    QCOMPARE(row.value(u"FIYAT"_s).isNull(), fiyat.isNull());
    QCOMPARE(row.value(u"FIYAT"_s).toDouble(), fiyat.toDouble());
    QCOMPARE(row.value(u"ILGILIKISIKOD"_s).toString(), ekle ? u"1"_s : QString());
    QCOMPARE(row.value(u"ILGILIKISIAD"_s).toString(), ekle ? u"Ayşe Yılmaz"_s : QString());
}

// Row 1 belongs to person 2, who has no allowance, and row 2 to person 1, who has one. Judging row
// 1 by anyone but its own person would permit it.
void TestManualPassage::rejudgingAnOlderRowUsesItsOwnPerson()
{
    QVERIFY(addPerson(*m_db, 1));
    QVERIFY(addPerson(*m_db, 2));
    QVERIFY(addAllowance(*m_db, 1, 3)); // only person 1 may enter
    QVERIFY(addPassage(*m_db, 1, u"2"_s, QString()));
    QVERIFY(addPassage(*m_db, 2, u"1"_s, u"Sabah"_s));
    ScriptedDialogs dialogs;
    FixedClock clock(QTime(10, 0));
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    QCOMPARE(mp.records().value(u"SIRAKOD"_s).toInt(), 1);
    mp.records().setValue(u"ISLEMTIPI"_s, u"Giriş"_s);
    mp.leaveType();
    QVERIFY(mp.save());
    const QVariantMap row = storedRow(*m_db, 1);
    QCOMPARE(row.value(u"ILGILIKISIKOD"_s).toString(), u"2"_s);
    QCOMPARE(row.value(u"BANKAAD"_s).toString(), u"Hesap Tanımsız"_s);
    QCOMPARE(row.value(u"ACIKLAMA"_s).toString(), u"Giriş Reddedildi"_s);
    // Saving moves to the head of the list, which is row 2 here and not the row just saved.
    QCOMPARE(mp.records().current(), 0);
}

// Each row would change if the passage counted itself on the second save: 1 of 1 used would refuse
// it, two earlier entries would raise the price from 2 to 3, and a total of 2 of 2 would refuse
// it.
void TestManualPassage::secondKaydetKeepsTheVerdict_data()
{
    QTest::addColumn<int>("miktar");
    QTest::addColumn<int>("earlier");
    QTest::addColumn<QVariant>("kontor");
    QTest::addColumn<double>("fiyat");
    QTest::newRow("the last entry the account allows") << 1 << 0 << QVariant() << 1.0;
    QTest::newRow("a second entry keeps its price") << 3 << 1 << QVariant() << 2.0;
    QTest::newRow("the last entry of the daily total") << 2 << 1 << QVariant(u"True"_s) << 2.0;
}

// The passage being judged is not one of the day's entries it is counted against: "Kaydet"
// again on an unchanged row stores the same verdict and price.
void TestManualPassage::secondKaydetKeepsTheVerdict()
{
    QFETCH(int, miktar);
    QFETCH(int, earlier);
    QFETCH(QVariant, kontor);
    QFETCH(double, fiyat);
    QVERIFY(addPerson(*m_db, 1, kontor));
    QVERIFY(addAllowance(*m_db, 1, miktar));
    for (int i = 0; i < earlier; ++i)
        QVERIFY(addPassage(*m_db, i + 1, u"1"_s, u"Sabah"_s));
    ScriptedDialogs dialogs;
    FixedClock clock(QTime(10, 0));
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    QVERIFY(mp.records().addNew());
    QVERIFY(mp.choosePerson(1));
    mp.records().setValue(u"ISLEMTIPI"_s, u"Giriş"_s);
    mp.leaveType();
    QVERIFY(mp.save());
    const QVariantMap first = storedRow(*m_db, earlier + 1);
    QCOMPARE(first.value(u"ACIKLAMA"_s).toString(), u"Giriş İzni Verildi Teşekkürler"_s);
    QCOMPARE(first.value(u"FIYAT"_s).toDouble(), fiyat);
    // The new row has the highest number and is current again after the save, so the second save()
    // works on the same passage.
    QCOMPARE(mp.records().value(u"SIRAKOD"_s).toInt(), earlier + 1);
    QVERIFY(mp.save());
    QCOMPARE(storedRow(*m_db, earlier + 1), first);
}

void TestManualPassage::kaydetTellsTheTimeInside_data()
{
    QTest::addColumn<QString>("type");
    // Holds a time as text, hours first: from 09:00 to 10:30 gives "01:30:00".
    QTest::addColumn<QString>("minutesInside");
    // The latest entry that day was at 09:00 (09:00 too for the earlier one).
    QTest::newRow("exit") << u"Çıkış"_s << u"01:30:00"_s;
    // For types other than an exit the signal is still sent, with an empty text.
    QTest::newRow("entry") << u"Giriş"_s << QString();
    QTest::newRow("İzinli") << u"İzinli"_s << QString();
}

void TestManualPassage::kaydetTellsTheTimeInside()
{
    QFETCH(QString, type);
    QFETCH(QString, minutesInside);
    // No allowance is added, so the time inside has to be told without one.
    QVERIFY(addPerson(*m_db, 1));
    QVERIFY(addPassage(*m_db, 1, u"1"_s, u"Sabah"_s));
    QVERIFY(addPassage(*m_db, 2, u"1"_s, u"Sabah"_s));
    ScriptedDialogs dialogs;
    FixedClock clock(QTime(10, 30));
    // The institution's switch does not hide it: it is the passage's own figure.
    ManualPassage mp(m_db->db(), dialogs, clock, u"muhasebe@velindo.com"_s);
    QStringList told;
    // Collecting into a list also catches repeated signals: one save must send exactly one.
    connect(&mp, &ManualPassage::saved, this, [&told](const QString &m) { told << m; });
    QVERIFY(mp.open());
    QVERIFY(mp.records().addNew());
    QVERIFY(mp.choosePerson(1));
    mp.records().setValue(u"ISLEMTIPI"_s, type);
    mp.leaveType();
    QVERIFY(mp.save());
    QCOMPARE(told, QStringList{minutesInside});
}

// Three outcomes are kept apart: no value leaves the boxes as they are, a value of empty texts
// clears them, and a filled value shows allowance, used, remaining and time inside. With 3 allowed
// and two seeded entries that is 3, 2 and 1. Where refreshed is false, expected is not compared.
void TestManualPassage::figures_data()
{
    QTest::addColumn<QString>("dogyer");
    QTest::addColumn<QVariant>("kontor");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<AllowanceFigures>("expected");
    const QVariant credit = u"True"_s;
    QTest::newRow("DOGYER with an address leaves the boxes")
        << u"muhasebe@velindo.com"_s << credit << u"Giriş"_s << false << AllowanceFigures{};
    QTest::newRow("not a credit person: emptied")
        << QString() << QVariant() << u"Giriş"_s << true << AllowanceFigures{};
    QTest::newRow("DOGYER False counts as off")
        << u"False"_s << credit << u"Giriş"_s << true
        << AllowanceFigures{u"3"_s, u"2"_s, u"1"_s, QString()};
    QTest::newRow("exit shows the time inside")
        << QString() << credit << u"Çıkış"_s << true
        << AllowanceFigures{u"3"_s, u"2"_s, u"1"_s, u"01:30:00"_s};
}

void TestManualPassage::figures()
{
    QFETCH(QString, dogyer);
    QFETCH(QVariant, kontor);
    QFETCH(QString, type);
    QFETCH(bool, refreshed);
    QFETCH(AllowanceFigures, expected);
    QVERIFY(addPerson(*m_db, 1, kontor));
    QVERIFY(addAllowance(*m_db, 1, 3));
    QVERIFY(addPassage(*m_db, 1, u"1"_s, u"Sabah"_s));
    QVERIFY(addPassage(*m_db, 2, u"1"_s, u"Sabah"_s));
    ScriptedDialogs dialogs;
    FixedClock clock(QTime(10, 30));
    ManualPassage mp(m_db->db(), dialogs, clock, dogyer);
    QVERIFY(mp.open());
    QVERIFY(mp.records().addNew());
    QVERIFY(!mp.figures().has_value()); // no person yet
    QVERIFY(mp.choosePerson(1));
    mp.records().setValue(u"ISLEMTIPI"_s, type);
    mp.leaveType();
    // An empty result alone would not tell a failed query from boxes to be left alone, so the
    // error text is checked first.
    QString error;
    const std::optional<AllowanceFigures> f = mp.figures(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(f.has_value(), refreshed);
    if (f)
        QCOMPARE(*f, expected);
}

// The database rejects the insert. The typed values and the Insert state must survive, so the
// operator can correct the row and save again; one message carries the database's own text, and no
// row is written.
void TestManualPassage::databaseErrorKeepsTheEdits()
{
    ScriptedDialogs dialogs;
    FixedClock clock(QTime(10, 0));
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    QVERIFY(mp.records().addNew());
    // Longer than ILGILIKISIKOD holds.
    mp.records().setValue(u"ILGILIKISIKOD"_s, QString(40, u'9'));
    // A null that still has the type QDate, replacing the day addNew() filled in.
    mp.records().setValue(u"GIDISTARIHI"_s, QVariant(QMetaType::fromType<QDate>()));
    QVERIFY(!mp.save());
    QCOMPARE(mp.records().state(), RecordScreen::State::Insert);
    QCOMPARE(mp.records().value(u"ILGILIKISIKOD"_s).toString(), QString(40, u'9'));
    QCOMPARE(dialogs.shown().size(), 1);
    QVERIFY2(dialogs.texts().first().contains(u"Veritabanının mesajı"_s),
             qPrintable(dialogs.texts().first()));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 0);
}

void TestManualPassage::silDeletesOnlyOnYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// open() lands on the oldest row, number 1, so that is the one deleted on Yes. remove() returns
// whether the row went, and row 2 must stay in both cases.
void TestManualPassage::silDeletesOnlyOnYes()
{
    QFETCH(bool, yes);
    QVERIFY(addPassage(*m_db, 1, u"1"_s, u"Sabah"_s));
    QVERIFY(addPassage(*m_db, 2, u"1"_s, u"Sabah"_s));
    ScriptedDialogs dialogs;
    dialogs.answerYesNo(yes);
    FixedClock clock(QTime(10, 0));
    ManualPassage mp(m_db->db(), dialogs, clock, QString());
    QVERIFY(mp.open());
    QCOMPARE(mp.records().remove(), yes);
    QCOMPARE(dialogs.texts(),
             QStringList{u"Bu Kayıt Silinecektir.\rDevam Etmek İsiyor musunuz ?"_s});
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE SIRAKOD = 1"_s).toInt(), yes ? 0 : 1);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM WHERE SIRAKOD = 2"_s).toInt(), 1);
}

// Runs with a QCoreApplication, so nothing in these tests may create a widget. The .moc include is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestManualPassage)
#include "tst_manualpassage.moc"
