/*
 * Fills a test database with three persons and checks that the report on one of them holds that
 * person's records from six tables and no text of the others. fill() runs before each test, so a
 * test may delete rows freely. PersonDataReport::rows() gives one hash per printed value, keyed by
 * section, record number and column, and the two helpers count records or pick out a value. The
 * export test passes the same rows through layout() and prepare() to the file writer and reads the
 * CSV back.
 */
#include "PersonDataReport.h"
#include "ReportExport.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// These titles are compared whole with the BOLUM value of the rows, so a section renamed in the
// report has to be renamed here too.
const QString kKart = u"Personel Kaydı (KART)"_s;
const QString kAllowances = u"Geçiş Hakları (HAKEDIS)"_s;
const QString kCredits = u"Kontör Hakları (KONTORHAKKI)"_s;
const QString kPassages = u"Geçişler (ISLEM)"_s;
const QString kLoads = u"Para Yüklemeleri (PARAYUKLEME)"_s;
const QString kAudit = u"Değişiklik Kayıtları (DEGISIKLIKKAYDI)"_s;

// Person 7 and two others whose numbers share its digits (17, 70), each with a row in every
// table, so that a match on a part of the number or a missing condition shows at once.
bool fill(TestDatabase &db)
{
    struct Person
    {
        // Goes into KART as SIRA and UYENO and into the other tables as KARTID or ILGILIKISIKOD;
        // the card number is 100 more, so person 7 has card 107.
        int sira;
        QString first, last, phone;
    };
    const Person persons[] = {{7, u"Ayşe"_s, u"Kaya"_s, u"5551110007"_s},
                              {17, u"Bora"_s, u"Demir"_s, u"5551110017"_s},
                              {70, u"Cemre"_s, u"Ünal"_s, u"5551110070"_s}};
    // Runs on over all persons: 1 and 2 belong to person 7, 3 and 4 to 17, 5 and 6 to 70. It also
    // numbers the change records, which stay clear of 107, 117, 170 and 200 used further down.
    int passage = 0;
    for (const Person &p : persons) {
        const QString name = p.first + u' ' + p.last;
        const bool ok
            = db.exec(
                  u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, CEPTEL, TCKIMLIK, RESIM)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {p.sira, QString::number(p.sira), 100 + p.sira, p.first, p.last, p.phone,
                   u"1000000%1"_s.arg(p.sira, 4, 10, QChar(u'0')), QByteArray(10, 'x')})
              && db.exec(u"INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR) VALUES"
                         " (?, '2026-01-01', '2026-12-31', ?, 3)"_s,
                         {p.sira, u"Hesap %1"_s.arg(p.sira)})
              && db.exec(u"INSERT INTO KONTORHAKKI (TARIH, KONTOR, KARTID, TARIHB) VALUES"
                         " ('2026-02-01', ?, ?, '2026-03-01')"_s,
                         {p.sira * 10, p.sira})
              && db.exec(u"INSERT INTO PARAYUKLEME (SIRA, KARTID, KARTNO, ADSOYAD, TARIH, FIYATI)"
                         " VALUES (?, ?, ?, ?, '2026-02-01', ?)"_s,
                         {p.sira, p.sira, 100 + p.sira, name, p.sira * 1.5});
        if (!ok)
            return false;
        // The change record has no column for the person. It names the passage in KONU, as in
        // "SIRAKOD = 3", and that passage names person 17.
        for (int i = 0; i < 2; ++i) {
            ++passage;
            if (!db.exec(
                    u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD, ILGILIKISIAD,"
                    " TEL, KONU, GELISSAAT) VALUES (?, '2026-03-05', 'Giriş', ?, ?, ?,"
                    " 'Geçiş Hakkı Var', '08:00:00')"_s,
                    {passage, QString::number(p.sira), name, p.phone}))
                return false;
            // A change by hand to each passage, and one deleted passage of each person.
            if (!db.exec(u"INSERT INTO DEGISIKLIKKAYDI (KAYITNO, KULLANICI, ZAMAN, EYLEM, KONU)"
                         " VALUES (?, 'admin', '2026-03-05 09:00:00', 'Tuvalet Hareket Kaydet',"
                         " ?)"_s,
                         {passage, u"SIRAKOD = %1"_s.arg(passage)}))
                return false;
        }
        // The deleted passage as a JSON array with one object. Its number, 907 for person 7, is
        // not in ISLEM, so the person has to be found in this text and not through a passage row.
        const QString before = u"[{\"ILGILIKISIAD\":\"%1\",\"ILGILIKISIKOD\":\"%2\",\"SIRAKOD\":"
                               "%3,\"TEL\":\"%4\"}]"_s.arg(name)
                                   .arg(p.sira)
                                   .arg(900 + p.sira)
                                   .arg(p.phone);
        if (!db.exec(u"INSERT INTO DEGISIKLIKKAYDI (KAYITNO, KULLANICI, ZAMAN, EYLEM, KONU, ONCEKI)"
                     " VALUES (?, 'admin', '2026-03-06 09:00:00', 'Satır Sil', ?, ?)"_s,
                     {100 + p.sira, u"SIRAKOD = %1"_s.arg(900 + p.sira), before}))
            return false;
    }
    // A statement on the SQL screen names nobody's passage.
    return db.exec(u"INSERT INTO DEGISIKLIKKAYDI (KAYITNO, KULLANICI, ZAMAN, EYLEM, KONU) VALUES"
                   " (200, 'admin', '2026-03-07 09:00:00', 'SQL Çalıştır',"
                   " 'UPDATE ISLEM SET TEL = NULL')"_s)
           && db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'VELİNDO')"_s);
}

// The records of each section, as (section, record) pairs counted per section.
QHash<QString, int> recordsPerSection(const QList<QVariantHash> &rows)
{
    // A record gives several rows, one per value, and the set folds them into one pair. Two
    // passages with many values each leave two pairs for their section, hence a count of 2.
    QSet<std::pair<QString, int>> records;
    for (const QVariantHash &row : rows)
        records.insert({row.value(u"BOLUM"_s).toString(), row.value(u"KAYIT"_s).toInt()});
    // A section without rows gets no key at all, so comparing the whole hash also shows a section
    // that is missing or one too many.
    QHash<QString, int> counts;
    for (const auto &record : records)
        ++counts[record.first];
    return counts;
}

// Gives the value of the first matching row, so for passages that is the first one listed. An
// empty text means there is no such row, as the report is expected to give no empty values.
QString valueOf(const QList<QVariantHash> &rows, const QString &section, const QString &field)
{
    for (const QVariantHash &row : rows)
        if (row.value(u"BOLUM"_s) == section && row.value(u"SUTUN"_s) == field)
            return row.value(u"DEGER"_s).toString();
    return {};
}

} // namespace

// Everything held about one person, and nothing about anyone else.
class TestPersonDataReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_db.reset(); }
    void everySectionOfThePersonOnly_data();
    void everySectionOfThePersonOnly();
    void nobodyGivesNoRows();
    void exportsAsCsvAndXlsx();

private:
    // Made anew by init() and dropped by cleanup() for every test and every data row, so no change
    // to the tables reaches the next one.
    std::unique_ptr<TestDatabase> m_db;
};

void TestPersonDataReport::init()
{
    // When a check in here fails, Qt Test skips the test function, so the tests can use m_db
    // without asking.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(fill(*m_db));
}

void TestPersonDataReport::everySectionOfThePersonOnly_data()
{
    QTest::addColumn<int>("sira");
    QTest::addColumn<QString>("name");
    // Looked for as parts of each value, so none of them may occur inside a text that rightly
    // belongs to the person.
    QTest::addColumn<QStringList>("others"); // texts of the other persons
    QTest::newRow("7") << 7 << u"Ayşe Kaya"_s
                       << QStringList{u"Bora"_s,       u"Demir"_s,    u"5551110017"_s, u"Cemre"_s,
                                      u"5551110070"_s, u"Hesap 17"_s, u"Hesap 70"_s};
    QTest::newRow("17") << 17 << u"Bora Demir"_s
                        << QStringList{u"Ayşe"_s,       u"5551110007"_s, u"Cemre"_s,
                                       u"5551110070"_s, u"Hesap 7"_s,    u"Hesap 70"_s};
    // "Hesap 7" cannot be listed here: the person's own "Hesap 70" contains it.
    QTest::newRow("70") << 70 << u"Cemre Ünal"_s
                        << QStringList{u"Ayşe"_s, u"5551110007"_s, u"Bora"_s, u"5551110017"_s};
}

void TestPersonDataReport::everySectionOfThePersonOnly()
{
    QFETCH(int, sira);
    QFETCH(QString, name);
    QFETCH(QStringList, others);
    QString error;
    const auto rows = PersonDataReport::rows(m_db->db(), sira, &error);
    QVERIFY2(rows, qPrintable(error));
    // One register row, allowance, credit and load; two passages; their two changes and the
    // deleted one.
    const QHash<QString, int> expected{{kKart, 1},     {kAllowances, 1}, {kCredits, 1},
                                       {kPassages, 2}, {kLoads, 1},      {kAudit, 3}};
    // The three change records of person 17 are those on passages 3 and 4 and the deleted 917. The
    // statement from the SQL screen would make a fourth if it were taken in.
    QCOMPARE(recordsPerSection(*rows), expected);
    QCOMPARE(valueOf(*rows, kKart, u"SIRA"_s), QString::number(sira));
    // The picture is reported by its size, here the ten bytes fill() stored, and not by its
    // content.
    QCOMPARE(valueOf(*rows, kKart, u"RESIM"_s), u"Resim (10 bayt)"_s);
    QCOMPARE(valueOf(*rows, kAllowances, u"BASTAR"_s), u"01.01.2026"_s);
    QCOMPARE(valueOf(*rows, kPassages, u"ILGILIKISIAD"_s), name);
    QCOMPARE(valueOf(*rows, kPassages, u"KONU"_s), u"Geçiş Hakkı Var"_s);
    QCOMPARE(valueOf(*rows, kLoads, u"ADSOYAD"_s), name);
    // A column without a value must give no row, rather than a row with an empty value. The names
    // and numbers of the others are looked for in every section, the change records included.
    for (const QVariantHash &row : *rows) {
        const QString value = row.value(u"DEGER"_s).toString();
        QVERIFY2(!value.isEmpty(), qPrintable(row.value(u"ALAN"_s).toString()));
        for (const QString &other : others)
            QVERIFY2(!value.contains(other),
                     qPrintable(row.value(u"BOLUM"_s).toString() + u": "_s + value));
    }
}

void TestPersonDataReport::nobodyGivesNoRows()
{
    QString error;
    // Passages of a person no longer in the register do not make a report of their own.
    QVERIFY(m_db->exec(u"DELETE FROM KART WHERE SIRA = 70"_s));
    // Person 70 still has rows in the other tables, 8 was never there, and 1 << 40 does not fit in
    // 32 bits. All three must end the same way.
    for (const qint64 sira : {qint64(70), qint64(8), qint64(1) << 40}) {
        const auto rows = PersonDataReport::rows(m_db->db(), sira, &error);
        // Finding nobody is a success with an empty list; a result without a value stands for an
        // error.
        QVERIFY2(rows, qPrintable(error));
        QVERIFY(rows->isEmpty());
    }
}

void TestPersonDataReport::exportsAsCsvAndXlsx()
{
    QString error;
    const auto rows = PersonDataReport::rows(m_db->db(), 7, &error);
    QVERIFY2(rows, qPrintable(error));
    const PreparedReport report
        = PersonDataReport::layout(7).prepare(ReportHeading{u"VELİNDO"_s, {}, QDate(2026, 3, 8)},
                                              *rows);
    const QString csv = m_db->folder() + u"/kisi.csv"_s;
    QVERIFY2(ReportExport::writeFile(report, csv, &error), qPrintable(error));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Each title must come through to the text, Turkish letters included, since the file is read
    // as UTF-8.
    for (const QString &section : {kKart, kAllowances, kCredits, kPassages, kLoads, kAudit})
        QVERIFY2(text.contains(section), qPrintable(section));
    // The number is the one fill() builds for person 7: "1000000" followed by 7 padded to four
    // digits, "0007".
    QVERIFY(text.contains(u"7;1;TC Kimlik No (TCKIMLIK);10000000007"_s));
    QVERIFY(!text.contains(u"Bora"_s));
    const QString xlsx = m_db->folder() + u"/kisi.xlsx"_s;
    QVERIFY2(ReportExport::writeFile(report, xlsx, &error), qPrintable(error));
    // QFileInfo gives size 0 for a missing file as well, so this covers both a missing and an
    // empty workbook.
    QVERIFY(QFileInfo(xlsx).size() > 0);
}

QTEST_GUILESS_MAIN(TestPersonDataReport)
#include "tst_persondatareport.moc"
