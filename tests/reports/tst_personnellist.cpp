/*
 * Checks which persons the personnel list returns for a filter, in what order, and how a grouped
 * list looks once laid out. Each test opens a database of its own; the two that expect persons
 * have fillRegister() enter the same five cards, and filter() builds the request. The table-driven
 * test compares card numbers only, while groupHeaders() carries the rows on through layout() and
 * prepare() to the printed lines. The last test expects a card number that cannot be used to be
 * refused with an exact message.
 */
#include "PersonnelList.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Test data columns pass through Qt's meta-type system, so the filter type is declared to it; the
// macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(PersonnelListFilter)

namespace {

// Five persons; two have no company, one of them stored empty and one missing.
bool fillRegister(TestDatabase &db)
{
    // Cards are entered as 30, 10, 20, 40, 50, so a list that merely kept the order of entry would
    // not pass as sorted by number.
    const QList<QVariantList> persons = {
        {1, 30, u"Zeynep"_s, u"Arslan"_s, u"Anadolu"_s, u"Üretim"_s, u"Paket"_s, u"A"_s},
        {2, 10, u"Ali"_s, u"Yılmaz"_s, u"Başak"_s, u"Depo"_s, u"Sevk"_s, u"B"_s},
        {3, 20, u"Ali"_s, u"Çelik"_s, QString(), u"Depo"_s, u"Paket"_s, u"A"_s},
        {4, 40, u"Ayşe"_s, u"Kaya"_s, u"Anadolu"_s, u"Üretim"_s, u"Sevk"_s, u"B"_s},
        {5, 50, u"Cem"_s, u"Ak"_s, QVariant(), u"Üretim"_s, u"Sevk"_s, u"A"_s},
    };
    for (const QVariantList &p : persons) {
        // Values bind by position, so the rows above must keep this column order. The first
        // refused insert ends the filling, and the callers check the result.
        if (!db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI, BOLUMU, "
                     "GRUBU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                     p))
            return false;
    }
    return true;
}

PersonnelListFilter filter(int kind, int order = 0)
{
    PersonnelListFilter f;
    f.kind = kind;
    f.order = order;
    return f;
}

} // namespace

class TestPersonnelList : public QObject
{
    Q_OBJECT
private slots:
    void listedPersons_data();
    void listedPersons();
    void groupHeaders();
    void numberNotANumber();
};

void TestPersonnelList::listedPersons_data()
{
    QTest::addColumn<PersonnelListFilter>("filter");
    QTest::addColumn<QList<int>>("numbers");

    QTest::newRow("plain, by number") << filter(1) << QList<int>{10, 20, 30, 40, 50};
    QTest::newRow("by first name is by number") << filter(1, 1) << QList<int>{10, 20, 30, 40, 50};
    QTest::newRow("by surname") << filter(2, 2) << QList<int>{50, 30, 20, 40, 10};
    // Within a department the order is first name, then surname: in Depo, Ali Çelik (20) comes
    // before Ali Yılmaz (10); in Üretim it runs Ayşe, Cem, Zeynep (40, 50, 30).
    QTest::newRow("by the department entry") << filter(1, 4) << QList<int>{20, 10, 40, 50, 30};
    PersonnelListFilter f = filter(1);
    f.numberFrom = u"20"_s;
    f.numberTo = u"40"_s;
    QTest::newRow("number range, both ends") << f << QList<int>{20, 30, 40};
    f.numberTo.clear();
    QTest::newRow("number range needs both ends") << f << QList<int>{10, 20, 30, 40, 50};
    f = filter(1);
    f.firstName = u"Ali"_s;
    QTest::newRow("first name exact") << f << QList<int>{10, 20};
    // A% alone would match Ali twice and Ayşe; the surname pattern, one letter before "ılmaz",
    // leaves card 10.
    f.firstName = u"A%"_s;
    f.lastName = u"_ılmaz"_s;
    QTest::newRow("names as patterns") << f << QList<int>{10};
    f = filter(1);
    f.firstName = u"Al"_s;
    QTest::newRow("no % no prefix") << f << QList<int>{};
    f = filter(2);
    f.department = u"Üretim"_s;
    f.group = u"A"_s;
    QTest::newRow("department and group") << f << QList<int>{30, 50};
    // Grouped kinds ignore the order field; empty and missing values sort as one.
    QTest::newRow("grouped by company") << filter(3, 2) << QList<int>{20, 50, 40, 30, 10};
    QTest::newRow("grouped by department") << filter(4, 6) << QList<int>{20, 10, 40, 50, 30};
    QTest::newRow("grouped by section") << filter(5) << QList<int>{20, 30, 10, 40, 50};
    QTest::newRow("grouped by group") << filter(6, 2) << QList<int>{20, 50, 30, 10, 40};
}

void TestPersonnelList::listedPersons()
{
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
    const TableReport layout = PersonnelList::layout(3);
    QCOMPARE(layout.titleLines, (QStringList{u"ŞİRKETLERİNE GÖRE"_s, u"PERSONEL LİSTESİ"_s}));
    // The running number goes on from one company to the next. Phone and e-mail were never
    // entered, so each person's line ends in two bars.
    const PreparedReport report = layout.prepare({u"VELİNDO"_s, {}, QDate(2026, 3, 5)}, *rows);
    QStringList printed;
    for (const ReportLine &line : report.lines())
        printed << line.cells.join(u'|').trimmed();
    QCOMPARE(printed, (QStringList{u"Şirketi :"_s, u"1|20|Ali|Çelik|Depo|Paket||"_s,
                                   u"2|50|Cem|Ak|Üretim|Sevk||"_s, u"Şirketi : Anadolu"_s,
                                   u"3|40|Ayşe|Kaya|Üretim|Sevk||"_s,
                                   u"4|30|Zeynep|Arslan|Üretim|Paket||"_s, u"Şirketi : Başak"_s,
                                   u"5|10|Ali|Yılmaz|Depo|Sevk||"_s, u"5 Adet İşlem"_s}));
    QCOMPARE(report.columnHeads,
             (QStringList{u"Sıra"_s, u"Parmak No"_s, u"Adı"_s, u"Soyadı"_s, u"Departmanı"_s,
                          u"Bölümü"_s, u"Cep Tel"_s, u"E-Mail"_s}));
}

void TestPersonnelList::numberNotANumber()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorText()));
    PersonnelListFilter f = filter(1);
    f.numberFrom = u"1"_s;
    f.numberTo = u"9999999999"_s; // past what the column holds
    QString error;
    QVERIFY(!PersonnelList::rows(db.db(), f, &error));
    QCOMPARE(error, u"\"Parmak Kart No\" bir sayı olmalıdır: \"9999999999\"."_s);
    // checkInput() gives the same message from the filter alone, with no database passed.
    f.numberTo = u"iki"_s;
    QCOMPARE(PersonnelList::checkInput(f), u"\"Parmak Kart No\" bir sayı olmalıdır: \"iki\"."_s);
}

QTEST_MAIN(TestPersonnelList)
#include "tst_personnellist.moc"
