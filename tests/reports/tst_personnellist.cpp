/*
 * Follows the personnel list from its filter to the printed page. PersonnelList::rows() turns a
 * filter into sorted rows, and layout() of the same kind prepares them as a report with lines,
 * column heads and pages. Kinds 1 and 2 are plain lists; 3 to 6 are grouped by company,
 * department, section and group. The tests that read the register each open a database of their
 * own, while the layout test feeds rows made by hand and needs none.
 */
#include "PersonnelList.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Lets a data column carry the filter in a QVariant. The macro has to stand outside any namespace
// and before the column is added.
Q_DECLARE_METATYPE(PersonnelListFilter)

namespace {

// Five persons; two have no company, one of them stored empty and one missing.
bool fillRegister(TestDatabase &db)
{
    // The values stand in the column order of the INSERT below: SIRA, KARTNO, first name, surname,
    // company, department, section, group. The card numbers do not rise with SIRA, so rows
    // returned in the order of entry would not pass for rows sorted by number.
    const QList<QVariantList> persons = {
        {1, 30, u"Zeynep"_s, u"Arslan"_s, u"Anadolu"_s, u"Üretim"_s, u"Paket"_s, u"A"_s},
        {2, 10, u"Ali"_s, u"Yılmaz"_s, u"Başak"_s, u"Depo"_s, u"Sevk"_s, u"B"_s},
        {3, 20, u"Ali"_s, u"Çelik"_s, QString(), u"Depo"_s, u"Paket"_s, u"A"_s},
        {4, 40, u"Ayşe"_s, u"Kaya"_s, u"Anadolu"_s, u"Üretim"_s, u"Sevk"_s, u"B"_s},
        {5, 50, u"Cem"_s, u"Ak"_s, QVariant(), u"Üretim"_s, u"Sevk"_s, u"A"_s},
    };
    for (const QVariantList &p : persons) {
        if (!db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI, BOLUMU, "
                     "GRUBU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                     p))
            return false;
    }
    return true;
}

// Leaves every other field as the filter's constructor sets it, so the list is not narrowed. Order
// 0 sorts by card number.
PersonnelListFilter filter(int kind, int order = 0)
{
    PersonnelListFilter f;
    f.kind = kind;
    f.order = order;
    return f;
}

} // namespace

// Qt Test runs each slot ending in _data first and then the test of the same name once for every
// row it made.
class TestPersonnelList : public QObject
{
    Q_OBJECT
private slots:
    void listedPersons_data();
    void listedPersons();
    void groupHeaders();
    void trailingBlankIsTheSameGroup();
    void numberNotANumber();
    void layoutOfEachKind_data();
    void layoutOfEachKind();
};

void TestPersonnelList::listedPersons_data()
{
    QTest::addColumn<PersonnelListFilter>("filter");
    // Card numbers in the order the list must show them, so one column checks both the selection
    // and the sorting.
    QTest::addColumn<QList<int>>("numbers");

    QTest::newRow("plain, by number") << filter(1) << QList<int>{10, 20, 30, 40, 50};
    // Order 1 gives the same list as order 0. Sorted by first name it would be 10, 20, 40, 50, 30,
    // from Ali to Zeynep.
    QTest::newRow("by first name is by number") << filter(1, 1) << QList<int>{10, 20, 30, 40, 50};
    // Ak, Arslan, Çelik, Kaya, Yılmaz: Ç has to sort among the letters near C. By character code
    // it would come after Y and put 20 last.
    QTest::newRow("by surname") << filter(2, 2) << QList<int>{50, 30, 20, 40, 10};
    // Depo stands before Üretim. Within a department the expected order is by first name and then
    // surname, so Ali Çelik (20) precedes Ali Yılmaz (10) although his number is higher.
    QTest::newRow("by the department entry") << filter(1, 4) << QList<int>{20, 10, 40, 50, 30};
    // One filter is changed step by step and copied into each row as it is added. What is set
    // stays for the next rows until filter() is assigned again.
    PersonnelListFilter f = filter(1);
    f.numberFrom = u"20"_s;
    f.numberTo = u"40"_s;
    QTest::newRow("number range, both ends") << f << QList<int>{20, 30, 40};
    // With just the lower end left, the limit is dropped altogether instead of listing from 20
    // upwards.
    f.numberTo.clear();
    QTest::newRow("number range needs both ends") << f << QList<int>{10, 20, 30, 40, 50};
    f = filter(1);
    f.firstName = u"Ali"_s;
    QTest::newRow("first name exact") << f << QList<int>{10, 20};
    // "%" stands for any run of characters and "_" for exactly one. "A%" fits both Alis and Ayşe,
    // "_ılmaz" fits Yılmaz alone, and as both must hold, 10 remains.
    f.firstName = u"A%"_s;
    f.lastName = u"_ılmaz"_s;
    QTest::newRow("names as patterns") << f << QList<int>{10};
    f = filter(1);
    // A name without a pattern sign must match whole, so "Al" does not find Ali and the list is
    // empty without being an error.
    f.firstName = u"Al"_s;
    QTest::newRow("no % no prefix") << f << QList<int>{};
    // Üretim has 30, 40 and 50, and group A has 20, 30 and 50; both conditions together leave 30
    // and 50.
    f = filter(2);
    f.department = u"Üretim"_s;
    f.group = u"A"_s;
    QTest::newRow("department and group") << f << QList<int>{30, 50};
    // Grouped kinds ignore the order field; empty and missing values sort as one.
    QTest::newRow("grouped by company") << filter(3, 2) << QList<int>{20, 50, 40, 30, 10};
    QTest::newRow("grouped by department") << filter(4, 6) << QList<int>{20, 10, 40, 50, 30};
    // Paket holds 20 and 30, Sevk holds 10, 40 and 50. Inside a section the first names decide:
    // Ali, Zeynep, then Ali, Ayşe, Cem.
    QTest::newRow("grouped by section") << filter(5) << QList<int>{20, 30, 10, 40, 50};
    // Order 2 would ask for surnames, yet group A comes as Ali (20), Cem (50), Zeynep (30).
    QTest::newRow("grouped by group") << filter(6, 2) << QList<int>{20, 50, 30, 10, 40};
}

void TestPersonnelList::listedPersons()
{
    // From here on the local variable hides the function filter() of the same name.
    QFETCH(PersonnelListFilter, filter);
    QFETCH(QList<int>, numbers);

    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fillRegister(db));
    QString error;
    const auto rows = PersonnelList::rows(db.db(), filter, &error);
    QVERIFY2(rows, qPrintable(error));
    QList<int> got;
    for (const QVariantHash &row : *rows)
        got << row.value(u"KARTNO"_s).toInt();
    QCOMPARE(got, numbers);
}

void TestPersonnelList::groupHeaders()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    QVERIFY(fillRegister(db));
    QString error;
    const auto rows = PersonnelList::rows(db.db(), filter(3), &error);
    QVERIFY2(rows, qPrintable(error));
    // The kind must be the one the rows were read with, since those rows come sorted by company
    // and the headers are put between them.
    const TableReport layout = PersonnelList::layout(3);
    QCOMPARE(layout.titleLines, (QStringList{u"ŞİRKETLERİNE GÖRE"_s, u"PERSONEL LİSTESİ"_s}));
    const PreparedReport report = layout.prepare({u"VELİNDO"_s, {}, QDate(2026, 3, 5)}, *rows);
    QStringList printed;
    // Trimming takes the blank after the colon from a header without a company name. The
    // separators at the end of a person's line stay and show the empty phone and e-mail cells.
    for (const ReportLine &line : report.lines())
        printed << line.cells.join(u'|').trimmed();
    // Persons 20 and 50, one with an empty company and one with none, share the first header. The
    // running number goes on from group to group, and the closing line counts all five.
    QCOMPARE(printed, (QStringList{u"Şirketi :"_s, u"1|20|Ali|Çelik|Depo|Paket||"_s,
                                   u"2|50|Cem|Ak|Üretim|Sevk||"_s, u"Şirketi : Anadolu"_s,
                                   u"3|40|Ayşe|Kaya|Üretim|Sevk||"_s,
                                   u"4|30|Zeynep|Arslan|Üretim|Paket||"_s, u"Şirketi : Başak"_s,
                                   u"5|10|Ali|Yılmaz|Depo|Sevk||"_s, u"5 Adet İşlem"_s}));
    // The company has no column of its own here, because the group header already names it.
    QCOMPARE(report.columnHeads,
             (QStringList{u"Sıra"_s, u"Parmak No"_s, u"Adı"_s, u"Soyadı"_s, u"Departmanı"_s,
                          u"Bölümü"_s, u"Cep Tel"_s, u"E-Mail"_s}));
}

// "B1 " and "B1" are equal for the database, so its sort mixes them: one group, one header.
void TestPersonnelList::trailingBlankIsTheSameGroup()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    // The first names put the padded value between two plain ones: Ali, Can, Ece. Comparing the
    // raw texts would start a new group at Can and another at Ece.
    const QList<QVariantList> persons = {{1, 10, u"Ali"_s, u"B1"_s},
                                         {2, 20, u"Can"_s, u"B1 "_s},
                                         {3, 30, u"Ece"_s, u"B1"_s},
                                         {4, 40, u"Nur"_s, u"B2"_s}};
    for (const QVariantList &p : persons)
        QVERIFY(db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, GRUBU) VALUES (?, ?, ?, ?)"_s, p));
    QString error;
    const auto rows = PersonnelList::rows(db.db(), filter(6), &error);
    QVERIFY2(rows, qPrintable(error));
    const PreparedReport report
        = PersonnelList::layout(6).prepare({u"VELİNDO"_s, {}, QDate(2026, 3, 5)}, *rows);
    // Trimming the text does not hide a surplus header: it would still be an entry of its own,
    // giving four headers instead of two.
    QStringList headers;
    for (const ReportLine &line : report.lines()) {
        if (line.kind == ReportLine::Kind::GroupHeader)
            headers << line.cells.join(u'|').trimmed();
    }
    QCOMPARE(headers, (QStringList{u"Grubu : B1"_s, u"Grubu : B2"_s}));
}

void TestPersonnelList::numberNotANumber()
{
    // The register stays empty, so the refusal can come just from the input and not from any
    // person.
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    PersonnelListFilter f = filter(1);
    f.numberFrom = u"1"_s;
    f.numberTo = u"9999999999"_s; // past what the column holds
    QString error;
    // The filter is refused with a message naming the field and the text entered, and no list is
    // returned, not even an empty one.
    QVERIFY(!PersonnelList::rows(db.db(), f, &error));
    QCOMPARE(error, u"\"Parmak Kart No\" bir sayı olmalıdır: \"9999999999\"."_s);
    f.numberTo = u"iki"_s;
    // checkInput() gives the same message for a word, and does so without a database.
    QCOMPARE(PersonnelList::checkInput(f), u"\"Parmak Kart No\" bir sayı olmalıdır: \"iki\"."_s);
}

void TestPersonnelList::layoutOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QStringList>("titles");
    // Without the leading "Sıra", which every kind has and the test puts in front itself.
    QTest::addColumn<QStringList>("heads");
    QTest::addColumn<QString>("groupHeader"); // of the first person
    QTest::addColumn<bool>("headingOnEveryPage");
    QTest::addColumn<QString>("pageFooter");
    // The cells of that person's line. The first "1" is the running number, the second the card
    // number.
    QTest::addColumn<QStringList>("firstPerson");

    // The one kind on landscape paper and the one that repeats its heading on later pages. It
    // prints both names in a single column, hence "Ad1 Soyad1".
    QTest::newRow("fr1") << 1 << true << QStringList{u"PERSONEL LİSTESİ"_s}
                         << QStringList{u"Parmak/Kart No"_s, u"Ad Soyad"_s, u"Şirketi"_s,
                                        u"Departmanı"_s,     u"Bölümü"_s,   u"Grubu"_s}
                         << QString() << true << u"Sayfa : 1"_s
                         << QStringList{u"1"_s, u"1"_s, u"Ad1 Soyad1"_s, u"Ş"_s,
                                        u"D"_s, u"B"_s, u"G"_s};
    QTest::newRow("fr2") << 2 << false << QStringList{u"PERSONEL TELEFON LİSTESİ"_s}
                         << QStringList{u"Parmak No"_s,  u"Adı"_s,    u"Soyadı"_s, u"Şirketi"_s,
                                        u"Departmanı"_s, u"Bölümü"_s, u"Cep Tel"_s}
                         << QString() << false << u"Sayfa No : 1"_s
                         << QStringList{u"1"_s, u"1"_s, u"Ad1"_s, u"Soyad1"_s,
                                        u"Ş"_s, u"D"_s, u"B"_s,   u"0532"_s};
    QTest::newRow("fr3") << 3 << false << QStringList{u"ŞİRKETLERİNE GÖRE"_s, u"PERSONEL LİSTESİ"_s}
                         << QStringList{u"Parmak No"_s, u"Adı"_s,     u"Soyadı"_s, u"Departmanı"_s,
                                        u"Bölümü"_s,    u"Cep Tel"_s, u"E-Mail"_s}
                         << u"Şirketi : Ş"_s << false << u"Sayfa No : 1"_s
                         << QStringList{u"1"_s, u"1"_s, u"Ad1"_s,  u"Soyad1"_s,
                                        u"D"_s, u"B"_s, u"0532"_s, u"a@b.c"_s};
    // The blank at the end of the first title line belongs to the expected text, as it does for
    // kinds 5 and 6; kind 3 has none.
    QTest::newRow("fr4") << 4 << false
                         << QStringList{u"DEPARTMANLARINA GÖRE "_s, u"PERSONEL LİSTESİ"_s}
                         << QStringList{u"Personel No"_s, u"Adı"_s,     u"Soyadı"_s, u"Şirketi"_s,
                                        u"Bölümü"_s,      u"Cep Tel"_s, u"E-Mail"_s}
                         << u"Departmanı : D"_s << false << u"Sayfa No : 1"_s
                         << QStringList{u"1"_s, u"1"_s, u"Ad1"_s,  u"Soyad1"_s,
                                        u"Ş"_s, u"B"_s, u"0532"_s, u"a@b.c"_s};
    QTest::newRow("fr5") << 5 << false << QStringList{u"BÖLÜMLERİNE GÖRE "_s, u"PERSONEL LİSTESİ"_s}
                         << QStringList{u"Personel No"_s, u"Adı"_s,   u"Soyadı"_s, u"Şirketi"_s,
                                        u"Departmanı"_s,  u"Grubu"_s, u"Cep Tel"_s}
                         << u"Bölümü : B"_s << false << u"Sayfa No : 1"_s
                         << QStringList{u"1"_s, u"1"_s, u"Ad1"_s, u"Soyad1"_s,
                                        u"Ş"_s, u"D"_s, u"G"_s,   u"0532"_s};
    // The grouping column again moves from the heads to the header. This kind prints section and
    // phone but no e-mail.
    QTest::newRow("fr6") << 6 << false << QStringList{u"GRUBUNA GÖRE "_s, u"PERSONEL LİSTESİ"_s}
                         << QStringList{u"Personel No"_s, u"Adı"_s,    u"Soyadı"_s, u"Şirketi"_s,
                                        u"Departmanı"_s,  u"Bölümü"_s, u"Cep Tel"_s}
                         << u"Grubu : G"_s << false << u"Sayfa No : 1"_s
                         << QStringList{u"1"_s, u"1"_s, u"Ad1"_s, u"Soyad1"_s,
                                        u"Ş"_s, u"D"_s, u"B"_s,   u"0532"_s};
}

// Each template printed over enough persons for two pages: paper, heading, heads, group header
// and page footer as the list prints them.
void TestPersonnelList::layoutOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(bool, landscape);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, heads);
    QFETCH(QString, groupHeader);
    QFETCH(bool, headingOnEveryPage);
    QFETCH(QString, pageFooter);
    QFETCH(QStringList, firstPerson);

    QList<QVariantHash> rows;
    // Person 1 has a different letter in each grouping column and all others have "X". A column in
    // the wrong place therefore shows in the first line, and in the grouped kinds person 1 is
    // alone in the first group.
    for (int i = 1; i <= 60; ++i)
        rows.append({{u"KARTNO"_s, i},
                     {u"ADI"_s, u"Ad%1"_s.arg(i)},
                     {u"SOYADI"_s, u"Soyad%1"_s.arg(i)},
                     {u"SIRKETI"_s, i == 1 ? u"Ş"_s : u"X"_s},
                     {u"DEPARTMANI"_s, i == 1 ? u"D"_s : u"X"_s},
                     {u"BOLUMU"_s, i == 1 ? u"B"_s : u"X"_s},
                     {u"GRUBU"_s, i == 1 ? u"G"_s : u"X"_s},
                     {u"CEPTEL"_s, u"0532"_s},
                     {u"EMAIL"_s, u"a@b.c"_s}});
    const PreparedReport report
        = PersonnelList::layout(kind).prepare({u"VELİNDO"_s, {}, QDate(2026, 3, 5)}, rows);
    // Must come before the checks of the second page: texts(1, ...) reads pages.at(1), which has
    // to exist.
    QVERIFY(report.pages.size() >= 2);
    QCOMPARE(report.pages.first().sizeMm, landscape ? QSizeF(297, 210) : QSizeF(210, 297));
    QCOMPARE(report.heading,
             QStringList{u"VELİNDO"_s} + titles + QStringList{u"Tarih : 05.03.2026"_s});
    QCOMPARE(report.columnHeads, QStringList{u"Sıra"_s} + heads);

    // Collects the texts of all items of one name on a page, in the order of the items. Comparing
    // the whole list also finds an item printed twice.
    const auto texts = [&](qsizetype page, const QString &name) {
        QStringList out;
        for (const ReportItem &item : report.pages.at(page).items) {
            if (item.name == name)
                out << item.text;
        }
        return out;
    };
    QCOMPARE(texts(0, u"institutionTitle"_s), QStringList{u"VELİNDO"_s});
    QCOMPARE(texts(0, u"titleLine"_s), titles);
    QCOMPARE(texts(0, u"printDate"_s), QStringList{u"Tarih : 05.03.2026"_s});
    QCOMPARE(texts(1, u"institutionTitle"_s).size(), headingOnEveryPage ? 1 : 0);
    // The column heads must be on the second page for every kind, also where the heading is not
    // repeated.
    QCOMPARE(texts(1, u"columnHead"_s), QStringList{u"Sıra"_s} + heads);
    QCOMPARE(texts(0, u"pageNumber"_s), QStringList{pageFooter});

    const QList<ReportLine> lines = report.lines();
    // A reference into the local list, which therefore has to stay alive through the checks below.
    const ReportLine &first = lines.first();
    // A plain list opens with the first person. A grouped one opens with the header, and the
    // person follows as the second line.
    if (groupHeader.isEmpty()) {
        QCOMPARE(first.kind, ReportLine::Kind::Detail);
        QCOMPARE(first.cells, firstPerson);
    } else {
        QCOMPARE(first.kind, ReportLine::Kind::GroupHeader);
        QCOMPARE(first.cells, QStringList{groupHeader});
        QCOMPARE(lines.at(1).cells, firstPerson);
    }
    // The total covers the whole list, so a grouped kind shows 60 as well and not the size of its
    // last group.
    QCOMPARE(lines.last().cells, QStringList{u"60 Adet İşlem"_s});
}

QTEST_MAIN(TestPersonnelList)
#include "tst_personnellist.moc"
