/*
 * Checks the passage reports from the log table to the printed page: which rows each kind lists
 * and in what order, the balances rewritten on the way, the pairing of entries with exits, and the
 * refusal of bad input. Passage values go through insert() into ISLEM, PassageReport::rows() reads
 * them back under a filter, and layout().prepare() turns the rows into report lines. Reading is
 * not free of side effects: rows() also rewrites balance columns in ISLEM or, for the daily kind,
 * the DURUM table, so tests plant marker values beforehand and look at them afterwards. FixedClock
 * keeps times that depend on the present constant.
 */
#include "Clock.h"
#include "InstitutionHeading.h"
#include "PassageBalance.h"
#include "PassageReport.h"
#include "ReportExport.h"
#include "TestDatabase.h"
#include "UnitOfWork.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

// QTest keeps data columns in QVariant, so the filter needs a metatype; the macro has to stand at
// global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(PassageReportFilter)

namespace {

const QDate day(2026, 3, 5);
const QString allowed = u"Giriş İzni Verildi Teşekkürler"_s;
const QString refused = u"Giriş Reddedildi"_s;

// Holds the present at 10:30 on the test day. A visit without an exit is measured up to this
// moment, so an entry at 10:00 counts as 30 minutes.
class FixedClock : public Clock
{
public:
    QDate today() const override { return day; }
    QDateTime now() const override { return QDateTime(day, QTime(10, 30)); }
};

// One row of the log, filled by position, so the order of the members is part of every initializer
// below. Trailing members may be left out, in which case price keeps its default of 2.5.
struct Passage
{
    int sirakod;
    QDate date;
    QString type; // "Giriş" or "Çıkış"
    QString outcome;
    QString code; // ILGILIKISIKOD: KART.SIRA
    QString adi;
    QString soyadi;
    QTime in;
    QTime out;
    QString company;
    QString department;
    QString section;
    QString group;
    // insert() writes this to both BANKAAD and OGUNADI.
    QString account;
    double price = 2.5;
};

// HARCANAN starts at -1, a value that no sum of the prices used here can give, so a test can tell
// a row that was refreshed from one that was left alone. Empty texts and invalid times are stored
// as NULL rather than as empty values.
bool insert(TestDatabase &db, const Passage &p)
{
    const auto orNull = [](const QString &text) { return text.isEmpty() ? QVariant() : text; };
    // The terminal number is derived from the person code, 7 giving 107, which matches the KARTNO
    // values the daily test puts into KART. Without a code the number is NULL too.
    const QString card = p.code.isEmpty() ? QString() : QString::number(100 + p.code.toInt());
    return db.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ACIKLAMA, ILGILIKISIKOD, "
                   "ILGILIKISIAD, ADI, SOYADI, PARMAKIZINO, GELISSAAT, CIKISSAAT, SIRKETI, "
                   "DEPARTMAN, BOLUMADI, GRUBU, BANKAAD, OGUNADI, FIYAT, HARCANAN) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1)"_s,
                   {p.sirakod, p.date, p.type, p.outcome, orNull(p.code), p.adi + u' ' + p.soyadi,
                    p.adi, p.soyadi, orNull(card), p.in.isValid() ? QVariant(p.in) : QVariant(),
                    p.out.isValid() ? QVariant(p.out) : QVariant(), orNull(p.company),
                    orNull(p.department), orNull(p.section), orNull(p.group), orNull(p.account),
                    orNull(p.account), p.price});
}

// These are the direction texts stored in ISLEMTIPI; inside Passage the same two names mean the
// entry and exit times.
const QString in = u"Giriş"_s;
const QString out = u"Çıkış"_s;

// Two persons' passages around one day: allowed entries, a refusal, an exit, entries outside
// the time window and outside the date range.
bool fillLog(TestDatabase &db)
{
    // The rows are built to separate near misses. Row 6 shares the first name and the start of the
    // surname with row 1, row 3 is refused inside the time window, and row 5 at 05:30 and row 7 at
    // 23:59:30 lie just outside the default window. Rows 8 and 9 are on the neighbouring days, so
    // they count towards a person's sums but not towards the day's list.
    const QList<Passage> log = {
        {1,
         day,
         in,
         allowed,
         u"7"_s,
         u"Ayşe"_s,
         u"Kaya"_s,
         QTime(8, 0),
         {},
         u"Anadolu"_s,
         u"Üretim"_s,
         u"Paket"_s,
         u"A"_s,
         u"Sabah"_s},
        {2,
         day,
         in,
         allowed,
         u"8"_s,
         u"Bora"_s,
         u"Demir"_s,
         QTime(7, 0),
         {},
         u"Başak"_s,
         u"Depo"_s,
         u"Sevk"_s,
         u"B"_s,
         u"Öğle"_s},
        {3,
         day,
         in,
         refused,
         u"7"_s,
         u"Ayşe"_s,
         u"Kaya"_s,
         QTime(9, 0),
         {},
         u"Anadolu"_s,
         u"Üretim"_s,
         u"Paket"_s,
         u"A"_s,
         u"Sabah"_s},
        {4,
         day,
         out,
         u"Çıkış Yapıldı"_s,
         u"8"_s,
         u"Bora"_s,
         u"Demir"_s,
         {},
         QTime(7, 10),
         u"Başak"_s,
         u"Depo"_s,
         u"Sevk"_s,
         u"B"_s,
         u"Öğle"_s,
         0},
        {5,
         day,
         in,
         allowed,
         u"7"_s,
         u"Ayşe"_s,
         u"Kaya"_s,
         QTime(5, 30),
         {},
         u"Anadolu"_s,
         u"Üretim"_s,
         u"Paket"_s,
         u"A"_s,
         u"Sabah"_s},
        {6,
         day,
         in,
         allowed,
         u"9"_s,
         u"Ayşe"_s,
         u"Kayalı"_s,
         QTime(10, 0),
         {},
         u"Anadolu"_s,
         u"Depo"_s,
         u"Sevk"_s,
         u"A"_s,
         u"Sabah"_s},
        {7,
         day,
         in,
         allowed,
         u"10"_s,
         u"Cem"_s,
         u"Ak"_s,
         QTime(23, 59, 30),
         {},
         u"Anadolu"_s,
         u"Üretim"_s,
         u"Paket"_s,
         u"A"_s,
         u"Sabah"_s},
        {8,
         day.addDays(1),
         in,
         allowed,
         u"8"_s,
         u"Bora"_s,
         u"Demir"_s,
         QTime(6, 30),
         {},
         u"Başak"_s,
         u"Depo"_s,
         u"Sevk"_s,
         u"B"_s,
         u"Öğle"_s},
        {9,
         day.addDays(-1),
         in,
         allowed,
         u"7"_s,
         u"Ayşe"_s,
         u"Kaya"_s,
         QTime(8, 0),
         {},
         u"Anadolu"_s,
         u"Üretim"_s,
         u"Paket"_s,
         u"A"_s,
         u"Sabah"_s,
         4},
    };
    for (const Passage &p : log) {
        if (!insert(db, p))
            return false;
    }
    // Two loads for person 7 make the refresh add them up to 75; the other persons have none. The
    // title in KOOPERATIF is what the PDF test expects in its heading.
    return db.exec(u"INSERT INTO PARAYUKLEME (SIRA, KARTID, FIYATI) VALUES (1, 7, 50)"_s)
           && db.exec(u"INSERT INTO PARAYUKLEME (SIRA, KARTID, FIYATI) VALUES (2, 7, 25)"_s)
           && db.exec(
               u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'VELİNDO GIDA A.Ş.')"_s);
}

// Covers the single test day and leaves the other fields at their defaults. Tests that fetch a
// column called filter hide this function with their local variable.
PassageReportFilter filter(int kind)
{
    PassageReportFilter f;
    f.kind = kind;
    f.from = day;
    f.to = day;
    return f;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// selection.
QList<int> codes(const QList<QVariantHash> &rows, const QString &field = u"SIRAKOD"_s)
{
    QList<int> out;
    for (const QVariantHash &row : rows)
        out.append(row.value(field).toInt());
    return out;
}

} // namespace

// Each slot ending in _data feeds the slot of the same name, which QTest runs once for each row
// with the values fetched by column name.
class TestPassageReport : public QObject
{
    Q_OBJECT
private slots:
    void listedRows_data();
    void listedRows();
    void balanceRewrittenForEveryRowOfTheRange();
    void balanceSumsEveryPersonsWholeLog_data();
    void balanceSumsEveryPersonsWholeLog();
    void dailyEntriesPairedWithTheirExits();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void groupedReportPrintsToPdf();
    void trailingBlankIsTheSameCompany();
};

// The expected lists hold SIRAKOD values from fillLog(). By time the day's rows run 2 (07:00), 1
// (08:00), 6 (10:00), so a list that starts otherwise shows that another key sorts first.
void TestPassageReport::listedRows_data()
{
    QTest::addColumn<PassageReportFilter>("filter");
    QTest::addColumn<QList<int>>("expected");

    // Kinds 0-5 keep allowed entries of the day between 06:00 and 23:59 by entry time.
    QTest::newRow("kind 0, by date and time") << filter(0) << QList<int>{2, 1, 6};
    PassageReportFilter f = filter(0);
    // Row 3 is the refused entry; it must stay out even when the filter asks for that outcome.
    f.outcome = refused;
    QTest::newRow("kind 0, outcome field has no effect") << f << QList<int>{2, 1, 6};
    f = filter(0);
    f.order = 1;
    QTest::newRow("kind 0, by name") << f << QList<int>{1, 6, 2};
    f.order = 6; // "Öğle" before "Sabah" in Turkish order
    QTest::newRow("kind 0, by account") << f << QList<int>{2, 1, 6};
    f = filter(0);
    // The name is compared with first and last name together and works as a LIKE pattern: as it
    // stands it finds only row 1, while a final % also lets in Ayşe Kayalı of row 6.
    f.name = u"Ayşe Kaya"_s;
    QTest::newRow("name without % matches exactly") << f << QList<int>{1};
    f.name = u"Ayşe Kaya%"_s;
    QTest::newRow("name with the user's %") << f << QList<int>{1, 6};
    f.name = u"_ora Demir"_s;
    QTest::newRow("name with the user's _") << f << QList<int>{2};
    f = filter(0);
    f.company = u"Başak"_s;
    QTest::newRow("company") << f << QList<int>{2};
    f = filter(0);
    // The fields narrow the list together: rows 2 and 6 share department and section, and only the
    // group A leaves row 6 alone.
    f.department = u"Depo"_s;
    f.section = u"Sevk"_s;
    f.group = u"A"_s;
    QTest::newRow("department, section and group") << f << QList<int>{6};
    f = filter(0);
    f.account = u"Öğle"_s;
    QTest::newRow("account") << f << QList<int>{2};
    f = filter(0);
    // Row 8 has the earliest time of all, 06:30, yet comes last because the date sorts before the
    // time.
    f.to = day.addDays(1);
    QTest::newRow("two days") << f << QList<int>{2, 1, 6, 8};
    f = filter(0);
    // Row 2 at 07:00 is too early and row 6 at 10:00 too late. Row 3 at 09:00 fits the window but
    // was refused.
    f.timeFrom = QTime(7, 30);
    f.timeTo = QTime(9, 30);
    QTest::newRow("time window on the entry time") << f << QList<int>{1};
    f = filter(0);
    // Moving the end from 23:59 to 23:59:59 lets in row 7 at 23:59:30, so seconds count in the
    // comparison.
    f.timeTo = QTime(23, 59, 59);
    QTest::newRow("time window to the last second") << f << QList<int>{2, 1, 6, 7};
    QTest::newRow("kind 1, by person") << filter(1) << QList<int>{1, 6, 2};
    f = filter(2);
    QTest::newRow("kind 2, by company and name") << f << QList<int>{1, 6, 2};
    // Order 0 gives 2, 1, 6 for kind 0; here the company order has to stay, with both Anadolu rows
    // before Başak.
    f.order = 0;
    QTest::newRow("kind 2 ignores the order field") << f << QList<int>{1, 6, 2};
    f.order = 5;
    QTest::newRow("kind 2 ignores another order") << f << QList<int>{1, 6, 2};
    f = filter(3);
    // Depo comes before Üretim. Within Depo row 6 precedes row 2 although it is three hours later,
    // so time does not decide there.
    f.order = 2;
    QTest::newRow("kind 3, by department") << f << QList<int>{6, 2, 1};
    f = filter(4);
    // Row 1 is alone in Paket; rows 6 and 2 follow from Sevk.
    f.order = 3;
    QTest::newRow("kind 4, by section") << f << QList<int>{1, 6, 2};
    f = filter(5);
    f.order = 0;
    QTest::newRow("kind 5, by group") << f << QList<int>{1, 6, 2};
}

// Runs one filter against the full log, then compares the rows with what the layout of that kind
// refers to. A column or group added to a layout without reading its field fails here instead of
// printing blank.
void TestPassageReport::listedRows()
{
    QFETCH(PassageReportFilter, filter);
    QFETCH(QList<int>, expected);

    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fillLog(db));
    QString error;
    const auto rows = PassageReport::rows(db.db(), filter, FixedClock(), &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(codes(*rows), expected);
    // Every field the kind's layout prints or groups by is read for it.
    const TableReport layout = PassageReport::layout(filter.kind);
    QStringList printed;
    for (const TableReport::Column &column : layout.columns)
        printed << column.text;
    for (const TableReport::Group &group : layout.groups) {
        // Group fields are stored as bare names, so they get brackets here and one pattern finds
        // them along with the placeholders in the texts.
        printed << u"[%1]"_s.arg(group.field);
        for (const QStringList &line : group.headerLines)
            printed << line;
    }
    // Static, so the pattern is compiled once for all data rows. It recognises names made of the
    // capitals A to Z only.
    static const QRegularExpression field(u"\\[([A-Z]+)\\]"_s);
    // Entries carry no exit time, so that column stays empty.
    for (const QVariantHash &row : *rows) {
        QCOMPARE(row.value(u"ACIKLAMA"_s).toString(), allowed);
        QVERIFY(row.value(u"CIKISSAAT"_s).isNull());
        for (auto it = field.globalMatch(printed.join(u' ')); it.hasNext();) {
            const QString name = it.next().captured(1);
            QVERIFY2(row.contains(name), qPrintable(name));
        }
    }
}

// The refresh goes by date range alone, while the list obeys the whole filter. The expected sums
// are computed here with separate queries, so the test does not lean on the code it checks.
void TestPassageReport::balanceRewrittenForEveryRowOfTheRange()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fillLog(db));
    PassageReportFilter f = filter(0);
    f.company = u"Başak"_s; // leaves Ayşe's rows out of the list, not out of the refresh
    QString error;
    QList<int> progress;
    const auto rows = PassageReport::rows(db.db(), f, FixedClock(), &error,
                                          Progress([&](const ProgressStep &step) {
                                              progress << int(step.done);
                                          }));
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(codes(*rows), QList<int>{2});
    // Progress is reported in percent: it has to open at 0 and end at 100, whatever lies between.
    QCOMPARE(progress.first(), 0);
    QCOMPARE(progress.last(), 100);

    // Every row of the day holds the person's sums over all dates, as summed row by row.
    for (int sirakod = 1; sirakod <= 7; ++sirakod) {
        // SIRAKOD 1 to 7 are the rows of the day, including the refusal, the exit and the entries
        // outside the time window.
        const QString code = db.scalar(u"SELECT ILGILIKISIKOD FROM ISLEM WHERE SIRAKOD = ?"_s,
                                       {sirakod})
                                 .toString();
        const double spent = db.scalar(u"SELECT COALESCE(SUM(FIYAT), 0) FROM ISLEM "
                                       "WHERE ILGILIKISIKOD = ?"_s,
                                       {code})
                                 .toDouble();
        // KARTID holds the person code as a number, whereas the log keeps it as text.
        const double loaded = db.scalar(u"SELECT COALESCE(SUM(FIYATI), 0) FROM PARAYUKLEME "
                                        "WHERE KARTID = ?"_s,
                                        {code.toInt()})
                                  .toDouble();
        const QString where = u" FROM ISLEM WHERE SIRAKOD = ?"_s;
        QCOMPARE(db.scalar(u"SELECT HARCANAN"_s + where, {sirakod}).toDouble(), spent);
        QCOMPARE(db.scalar(u"SELECT YUKLENEN"_s + where, {sirakod}).toDouble(), loaded);
        // The remainder may be negative: person 8 has spent 2.5 + 0 + 2.5 = 5 and loaded nothing,
        // which leaves -5.
        QCOMPARE(db.scalar(u"SELECT KALAN"_s + where, {sirakod}).toDouble(), loaded - spent);
    }
    // Ayşe: four passages at 2.5 and 4, 75 loaded.
    QCOMPARE(db.scalar(u"SELECT KALAN FROM ISLEM WHERE SIRAKOD = 1"_s).toDouble(), 75 - 11.5);
    // Rows outside the range keep what they held.
    QCOMPARE(db.scalar(u"SELECT HARCANAN FROM ISLEM WHERE SIRAKOD = 8"_s).toDouble(), -1.0);
    QCOMPARE(db.scalar(u"SELECT HARCANAN FROM ISLEM WHERE SIRAKOD = 9"_s).toDouble(), -1.0);
}

void TestPassageReport::balanceSumsEveryPersonsWholeLog_data()
{
    QTest::addColumn<int>("persons");
    // Few persons are summed one by one, many in one pass over the log: both must agree.
    QTest::newRow("few persons") << 3;
    // The two counts are useful only while they lie on either side of the point where the way of
    // summing changes; if that point moves, they have to move with it.
    QTest::newRow("many persons") << 80;
}

// Calls the refresh directly, without a report around it. Every person gets a different total, so
// sums credited to the wrong person cannot pass unnoticed.
void TestPassageReport::balanceSumsEveryPersonsWholeLog()
{
    QFETCH(int, persons);
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    // Each person has a row on the day and person p has p + 1 earlier rows priced p; person 1's
    // earlier rows carry its code with a trailing blank, which the database counts as the same.
    int sirakod = 0;
    // Numbers the rows itself through the captured counter, so SIRAKOD stays unique across all
    // calls. Names and times stay empty because the sums do not need them.
    const auto add = [&](QDate date, const QString &code, double price) {
        Passage passage{};
        passage.sirakod = ++sirakod;
        passage.date = date;
        passage.type = in;
        passage.outcome = allowed;
        passage.code = code;
        passage.price = price;
        return insert(db, passage);
    };
    for (int p = 1; p <= persons; ++p) {
        QVERIFY(add(day, QString::number(p), 1));
        for (int k = 0; k <= p; ++k)
            QVERIFY(add(day.addDays(-1 - k), QString::number(p) + (p == 1 ? u" "_s : QString()), p));
    }
    // Only person 2 has money loaded; for the others the refresh has to write 0.
    QVERIFY(db.exec(u"INSERT INTO PARAYUKLEME (SIRA, KARTID, FIYATI) VALUES (1, 2, 50)"_s));
    {
        // The refresh works inside the unit given to it and leaves the commit to the caller. The
        // block ends the unit before the checks read the table.
        UnitOfWork unit(db.db());
        QVERIFY(PassageBalance::refresh(unit, day, day));
        QVERIFY(unit.commit());
    }
    for (int p = 1; p <= persons; ++p) {
        // A column name cannot be bound as a parameter, so it is joined into the statement. Date
        // and code together pick the person's single row on the day.
        const auto column = [&](const QString &name) {
            return db
                .scalar(u"SELECT "_s + name
                            + u" FROM ISLEM WHERE TARIH = ? AND "_s
                              u"ILGILIKISIKOD = ?"_s,
                        {day, QString::number(p)})
                .toDouble();
        };
        // The row of the day costs 1 and p + 1 earlier rows cost p each. Person 2 has spent 1 + 3
        // * 2 = 7 and keeps 50 - 7 = 43; person 1 reaches 3 only if the rows with the trailing
        // blank are counted.
        const double spent = 1 + double(p) * (p + 1);
        const double loaded = p == 2 ? 50 : 0;
        QCOMPARE(column(u"HARCANAN"_s), spent);
        QCOMPARE(column(u"YUKLENEN"_s), loaded);
        QCOMPARE(column(u"KALAN"_s), loaded - spent);
    }
    // The earlier rows lie outside the range and keep what they held.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ISLEM WHERE TARIH < ? AND HARCANAN <> -1"_s, {day})
                 .toInt(),
             0);
}

// Follows the daily kind from log rows to stored DURUM rows and on to the footers. Each entry is
// matched with an exit of the same person on the same day; one without an exit is measured against
// the clock.
void TestPassageReport::dailyEntriesPairedWithTheirExits()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    // KARTNO is SIRA plus 100, the same rule insert() uses for the terminal number, so log and
    // card records meet.
    const QList<QVariantList> persons = {{7, 107, u"Ayşe"_s, u"Kaya"_s, u"Anadolu"_s},
                                         {8, 108, u"Bora"_s, u"Demir"_s, u"Başak"_s},
                                         {10, 110, u"Cem"_s, u"Ak"_s, u"Anadolu"_s},
                                         {11, 111, u"Deniz"_s, u"Öz"_s, u"Başak"_s},
                                         {12, 112, u"Ece"_s, u"Su"_s, u"Anadolu"_s}};
    for (const QVariantList &p : persons)
        QVERIFY(db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI) "
                        "VALUES (?, ?, ?, ?, ?, 'Üretim')"_s,
                        p));
    // Puts the one given time into the entry or the exit column according to the type. Names stay
    // empty, so those expected in the report have to come from KART.
    const auto passage = [](int n, QString type, QString outcome, QString code, QTime at,
                            QDate date = day) {
        const bool entry = type == u"Giriş"_s;
        return Passage{
            n,  date, type, outcome, code, {}, {}, entry ? at : QTime(), entry ? QTime() : at,
            {}, {},   {},   {},      {}};
    };
    const QList<Passage> log = {
        // Two entries, the second refused, before one exit: both pair with it.
        passage(1, in, allowed, u"7"_s, QTime(8, 0)),
        passage(2, in, refused, u"7"_s, QTime(8, 5)),
        passage(3, out, u"Çıkış"_s, u"7"_s, QTime(8, 20)),
        // Still inside at 10:30.
        passage(4, in, allowed, u"7"_s, QTime(10, 0)),
        // An entry after the time of day: no time inside, never a negative one.
        passage(5, in, allowed, u"8"_s, QTime(11, 0)),
        // Another day's exit pairs with nothing.
        passage(6, out, u"Çıkış"_s, u"8"_s, QTime(12, 0), day.addDays(1)),
        passage(7, in, allowed, u"10"_s, QTime(9, 0), day.addDays(-1)),
        // An exit in the entry's own second is that entry's exit: the visit took no time, and
        // the person is not still inside.
        passage(8, in, allowed, u"11"_s, QTime(9, 30)),
        passage(9, out, u"Çıkış"_s, u"11"_s, QTime(9, 30)),
    };
    for (const Passage &p : log)
        QVERIFY(insert(db, p));
    // The log compares terminal numbers as text without trailing blanks.
    QVERIFY(db.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, PARMAKIZINO, GELISSAAT) "
                    "VALUES (10, ?, 'Giriş', '112 ', '09:00:00')"_s,
                    {day}));
    // These two rows are written directly because insert() derives the number without blanks. One
    // and two trailing blanks must still mean card 112.
    QVERIFY(db.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, PARMAKIZINO, CIKISSAAT) "
                    "VALUES (11, ?, 'Çıkış', '112  ', '09:10:00')"_s,
                    {day}));
    // A leftover from an earlier run, which the new run has to remove.
    QVERIFY(db.exec(u"INSERT INTO DURUM (PARMAKNO, ACIKLAMA) VALUES (999, 'eski')"_s));

    PassageReportFilter f = filter(PassageReport::DailyKind);
    f.to = QDate();         // the single date
    // Persons of Anadolu still appear in the expected rows, which shows that the company is not
    // applied.
    f.company = u"Başak"_s; // every other field is ignored
    QString error;
    const auto rows = PassageReport::rows(db.db(), f, FixedClock(), &error);
    QVERIFY2(rows, qPrintable(error));

    QStringList got;
    for (const QVariantHash &row : *rows)
        got << QStringList{row.value(u"PERSONELNO"_s).toString(),
                           row.value(u"ADSOYAD"_s).toString(),
                           row.value(u"GIRIS"_s).toTime().toString(u"HH:mm:ss"_s),
                           row.value(u"CIKIS"_s).toTime().toString(u"HH:mm:ss"_s),
                           row.value(u"KALAN"_s).toTime().toString(u"HH:mm:ss"_s),
                           row.value(u"ACIKLAMA"_s).toString(),
                           row.value(u"TARIH"_s).toDate().toString(u"dd.MM.yyyy"_s)}
                   .join(u'|');
    // The open entry of 10:00 gets 00:30:00 from the clock at 10:30, and the one of 11:00 stops at
    // zero. Their exit reads 00:00:00 rather than blank; an invalid QTime would give an empty
    // text, so midnight is what is stored. Cem is missing because his entry belongs to the day
    // before.
    const QStringList expected
        = {u"107|Ayşe Kaya|08:00:00|08:20:00|00:20:00|Giriş - Çıkış Yaptı|05.03.2026"_s,
           u"107|Ayşe Kaya|08:05:00|08:20:00|00:15:00|Giriş - Çıkış Yaptı|05.03.2026"_s,
           u"107|Ayşe Kaya|10:00:00|00:00:00|00:30:00|Giriş Yaptı İçerde|05.03.2026"_s,
           u"108|Bora Demir|11:00:00|00:00:00|00:00:00|Giriş Yaptı İçerde|05.03.2026"_s,
           u"111|Deniz Öz|09:30:00|09:30:00|00:00:00|Giriş - Çıkış Yaptı|05.03.2026"_s,
           u"112|Ece Su|09:00:00|09:10:00|00:10:00|Giriş - Çıkış Yaptı|05.03.2026"_s};
    QCOMPARE(got, expected);
    // The rows are the committed DURUM rows; the last run's are gone.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM DURUM"_s).toInt(), 6);

    // The heading is given by hand, so this part does not depend on a KOOPERATIF row.
    const PreparedReport report
        = PassageReport::layout(PassageReport::DailyKind).prepare({u"VELİNDO"_s, {}, day}, *rows);
    QStringList footers;
    for (const ReportLine &line : report.lines()) {
        if (line.kind == ReportLine::Kind::GroupFooter)
            footers << line.cells.join(u' ');
    }
    // There is one footer for each person, in the order of the rows. For Ayşe it adds 20 + 15 + 30
    // minutes to 01:05:00, so the refused entry counts here too.
    QCOMPARE(footers,
             (QStringList{u"Toplam Kaldığı Saat : 01:05:00"_s, u"Toplam Kaldığı Saat : 00:00:00"_s,
                          u"Toplam Kaldığı Saat : 00:00:00"_s,
                          u"Toplam Kaldığı Saat : 00:10:00"_s}));
}

// Pairs each faulty filter with the exact message. Both ends of the personnel range use the same
// field name in it.
void TestPassageReport::badInputChangesNothing_data()
{
    QTest::addColumn<PassageReportFilter>("filter");
    QTest::addColumn<QString>("message");

    PassageReportFilter f = filter(0);
    f.personnelFrom = u"12a"_s;
    QTest::newRow("personnel number from")
        << f << u"\"Personel No\" bir sayı olmalıdır: \"12a\"."_s;
    f = filter(3);
    // A decimal comma is refused as well: the number has to be whole.
    f.personnelTo = u"1,5"_s;
    QTest::newRow("personnel number to") << f << u"\"Personel No\" bir sayı olmalıdır: \"1,5\"."_s;
    QTest::newRow("unknown kind") << filter(7) << u"Böyle bir geçiş raporu yok: 7."_s;
    f = filter(0);
    f.from = QDate();
    QTest::newRow("no date") << f << u"Geçiş tarihi geçerli bir tarih değil."_s;
}

// Input has to be checked before the first write. checkInput() and rows() must give the same
// message, and the markers planted in both tables must survive.
void TestPassageReport::badInputChangesNothing()
{
    QFETCH(PassageReportFilter, filter);
    QFETCH(QString, message);

    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fillLog(db));
    QVERIFY(db.exec(u"INSERT INTO DURUM (PARMAKNO, ACIKLAMA) VALUES (999, 'eski')"_s));
    QCOMPARE(PassageReport::checkInput(filter), message);
    QString error;
    QVERIFY(!PassageReport::rows(db.db(), filter, FixedClock(), &error));
    QCOMPARE(error, message);
    // The old DURUM row is still there and every HARCANAN is still -1, so neither the daily table
    // nor the balances were touched.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM DURUM"_s).toInt(), 1);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ISLEM WHERE HARCANAN <> -1"_s).toInt(), 0);
}

// Takes the company report through the whole chain to a file and reads the text back out of it.
// This needs the pdftotext program on the search path.
void TestPassageReport::groupedReportPrintsToPdf()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fillLog(db));
    QString error;
    const auto rows = PassageReport::rows(db.db(), filter(2), FixedClock(), &error);
    QVERIFY2(rows, qPrintable(error));
    const auto heading = institutionHeading(db.db(), {}, day, &error);
    QVERIFY2(heading, qPrintable(error));
    const PreparedReport report = PassageReport::layout(2).prepare(*heading, *rows);

    const QString pdf = db.folder() + u"/sirket.pdf"_s;
    QVERIFY2(ReportExport::writeFile(report, pdf, &error), qPrintable(error));
    QProcess text;
    // -layout keeps the text of a printed line together, and the final dash sends the result to
    // standard output.
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // Also false when the program could not be started, so a missing tool fails here and not in
    // the text comparison.
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The count of 3 stands for rows 1, 6 and 2. The printed text is added to the failure message,
    // as the PDF itself is hard to compare by eye.
    for (const QString &expected :
         {u"VELİNDO GIDA A.Ş."_s, u"ŞİRKET ADINA GÖRE"_s, u"PERSONEL LİSTESİ"_s,
          u"Tarih : 05.03.2026"_s, u"Anadolu"_s, u"Başak"_s, u"Ayşe Kayalı"_s, u"Bora Demir"_s,
          u"Giriş İzni Verildi Teşekkürler"_s, u"3 Adet İşlem"_s, u"Sayfa : 1"_s})
        QVERIFY2(printed.contains(expected), qPrintable(expected + u"\n"_s + printed));
    // Row 7 at 23:59:30 falls outside the default window, so its person must not be printed.
    QVERIFY(!printed.contains(u"Cem Ak"_s));
}

// "Anadolu " and "Anadolu" are one company for the database, whose sort mixes them: the report
// prints the company once.
void TestPassageReport::trailingBlankIsTheSameCompany()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    // The names put the spelling with the blank between two without it. Comparing the company text
    // exactly would start a new group at Can and again at Ece, giving three Anadolu headers
    // instead of one.
    const QList<std::pair<QString, QString>> passages{{u"Ali"_s, u"Anadolu"_s},
                                                      {u"Can"_s, u"Anadolu "_s},
                                                      {u"Ece"_s, u"Anadolu"_s},
                                                      {u"Nur"_s, u"Başak"_s}};
    int sirakod = 0;
    for (const auto &[name, company] : passages) {
        ++sirakod;
        const QString code = QString::number(sirakod);
        QVERIFY(insert(
            db,
            {sirakod, day, in, allowed, code, name, u"K"_s, QTime(9, 0), {}, company, {}, {}, {}, {}}));
    }
    QString error;
    const auto rows = PassageReport::rows(db.db(), filter(2), FixedClock(), &error);
    QVERIFY2(rows, qPrintable(error));
    // Merging the groups must not lose rows: all four passages stay in the list.
    QCOMPARE(rows->size(), 4);
    const PreparedReport report = PassageReport::layout(2).prepare({u"VELİNDO"_s, {}, day}, *rows);
    QStringList headers;
    for (const ReportLine &line : report.lines()) {
        // Trimmed because the header may carry either spelling, depending on which row opens the
        // group; the test is about the number of headers.
        if (line.kind == ReportLine::Kind::GroupHeader)
            headers << line.cells.join(u'|').trimmed();
    }
    QCOMPARE(headers, (QStringList{u"Anadolu"_s, u"Başak"_s}));
}

QTEST_MAIN(TestPassageReport)
#include "tst_passagereport.moc"
