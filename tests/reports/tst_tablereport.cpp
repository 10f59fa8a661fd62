/*
 * Checks how a declared table report is laid out on pages: where pages break, what repeats on each
 * of them, how groups open, close and add up, and which lines the exports get. Each test takes the
 * same small declaration, changes it where needed, and calls prepare() with a heading and
 * generated rows. The result is examined in two ways, as placed items found by name and as the
 * plain lines behind them. No state is shared between the tests.
 */
#include "TableReport.h"

#include <QBuffer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A small list declared the way the passage reports and personnel lists are: persons grouped by
// company, the time each stayed, a total per company and a count at the end.
TableReport visitsByCompany(bool headingOnEveryPage)
{
    // The running number "Sıra" is not among the columns declared here; prepare() puts it in front
    // of them.
    TableReport report;
    report.name = u"Şirket Bazında Ziyaretler"_s;
    report.titleLines = {u"ŞİRKET ADINA GÖRE"_s, u"PERSONEL LİSTESİ"_s};
    report.headingOnEveryPage = headingOnEveryPage;
    report.columns = {{u"Personel No"_s, u"[KARTNO]"_s, 1},
                      {u"Ad Soyad"_s, u"[ADI] [SOYADI]"_s, 3},
                      {u"Kaldığı Saat"_s, u"[KALAN]"_s, 1}};
    TableReport::Group company;
    // A new value in this field closes the running group and opens the next, so the rows have to
    // arrive sorted by it.
    company.field = u"SIRKETI"_s;
    company.headerLines = {{u"Şirketi : [SIRKETI]"_s}};
    // The sum in brackets refers to a field that is also listed in sums.
    company.footer = {u"Toplam Kaldığı Saat :"_s, u"[SUM:KALAN]"_s};
    company.sums = {u"KALAN"_s};
    report.groups = {company};
    // [COUNT] becomes the number of all rows, while [LINE] in the page footer becomes the number
    // of the last row printed so far, such as 38 at the foot of page 1.
    report.summary = u"[COUNT] Adet İşlem"_s;
    report.pageFooterLeft = u"[LINE] Adet İşlem"_s;
    report.pageCaption = u"Sayfa No : "_s;
    return report;
}

// The first inA rows belong to one company and the next inB to the other, already in group order.
// Card numbers run from 1001. Each stay is half an hour, so a total in hours is half the number of
// rows.
QList<QVariantHash> visits(int inA, int inB)
{
    QList<QVariantHash> rows;
    for (int i = 1; i <= inA + inB; ++i)
        rows.append({{u"SIRKETI"_s, i <= inA ? u"Anadolu"_s : u"Başak"_s},
                     {u"KARTNO"_s, 1000 + i},
                     {u"ADI"_s, u"Kişi"_s},
                     {u"SOYADI"_s, QString::number(i)},
                     {u"KALAN"_s, QTime(0, 30)}});
    return rows;
}

ReportHeading heading()
{
    // The logo as the institution record holds it: encoded image bytes.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    // An image can only be saved to a device that is open for writing. PNG keeps the size of 60 by
    // 30, which a test compares later.
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return {u"VELİNDO GIDA A.Ş."_s, png, QDate(2026, 3, 5)};
}

// Items of one kind share a name, such as the four column heads, so the result keeps their order
// on the page. Its size also serves as a count, 0 meaning that nothing was printed.
QStringList textsNamed(const ReportPage &page, const QString &name)
{
    QStringList out;
    for (const ReportItem &item : page.items) {
        if (item.name == name)
            out.append(item.text);
    }
    return out;
}

// The "Sıra" of the first and last detail line of a page.
QPair<int, int> detailRange(const ReportPage &page)
{
    QList<int> numbers;
    for (const ReportLine &line : page.lines) {
        if (line.kind == ReportLine::Kind::Detail)
            numbers.append(line.cells.first().toInt());
    }
    // A page without detail lines gives 0 and 0, since first() and last() must not be called on an
    // empty list.
    return numbers.isEmpty() ? QPair<int, int>(0, 0) : qMakePair(numbers.first(), numbers.last());
}

using Ranges = QList<QPair<int, int>>;

} // namespace

class TestTableReport : public QObject
{
    Q_OBJECT
private slots:
    void pagesGroupsAndFooters_data();
    void pagesGroupsAndFooters();
    void linesInPrintOrder();
    void columnHeadsAfterEachGroupHeader();
    void landscapeAndProgress();
};

// On page 1 the parts add up to 23 + 7 + 8 + 38 * 6 = 266 mm. Page 2 with a heading holds 37 rows,
// one fewer, because the company changes after row 60 and both a total and a new header take their
// place there.
void TestTableReport::pagesGroupsAndFooters_data()
{
    QTest::addColumn<bool>("headingOnEveryPage");
    QTest::addColumn<Ranges>("detailsPerPage");
    QTest::addColumn<QList<int>>("headingsPerPage");

    // Page 1 holds the heading (23 mm), the column heads (7) and then the first group's header
    // (8) and 38 rows of 6 mm above the page footer. Without a heading, later pages take 3 more.
    QTest::newRow("heading on every page")
        << true << Ranges{{1, 38}, {39, 75}, {76, 100}} << QList<int>{1, 1, 1};
    // The 23 mm set free leave room for three whole rows of 6 mm, so page 2 ends with row 78
    // instead of 75.
    QTest::newRow("heading once") << false << Ranges{{1, 38}, {39, 78}, {79, 100}}
                                  << QList<int>{1, 0, 0};
}

void TestTableReport::pagesGroupsAndFooters()
{
    QFETCH(bool, headingOnEveryPage);
    QFETCH(Ranges, detailsPerPage);
    QFETCH(QList<int>, headingsPerPage);

    const PreparedReport prepared
        = visitsByCompany(headingOnEveryPage).prepare(heading(), visits(60, 40));
    QCOMPARE(prepared.rowCount, 100);
    // Has to hold before the loop, which reads the expected values by page index.
    QCOMPARE(prepared.pages.size(), detailsPerPage.size());
    for (qsizetype p = 0; p < prepared.pages.size(); ++p) {
        const ReportPage &page = prepared.pages.at(p);
        QCOMPARE(page.sizeMm, QSizeF(210, 297));
        QCOMPARE(detailRange(page), detailsPerPage.at(p));

        const int headings = headingsPerPage.at(p);
        QCOMPARE(textsNamed(page, u"institutionTitle"_s).size(), headings);
        if (headings) {
            QCOMPARE(textsNamed(page, u"institutionTitle"_s), QStringList{u"VELİNDO GIDA A.Ş."_s});
            QCOMPARE(textsNamed(page, u"titleLine"_s),
                     (QStringList{u"ŞİRKET ADINA GÖRE"_s, u"PERSONEL LİSTESİ"_s}));
            QCOMPARE(textsNamed(page, u"printDate"_s), QStringList{u"Tarih : 05.03.2026"_s});
            const ReportItem *logo = page.find(u"logo"_s);
            // Checked because the next lines read through the pointer. The other find() results
            // are used directly, as the comparisons above have shown that those items exist.
            QVERIFY(logo);
            QCOMPARE(logo->image.size(), QSize(60, 30));
            // From left to right: logo, institution title, date. The date may touch the title's
            // edge, the logo may not.
            QVERIFY(logo->rect.right() < page.find(u"institutionTitle"_s)->rect.left());
            QVERIFY(page.find(u"printDate"_s)->rect.left()
                    >= page.find(u"institutionTitle"_s)->rect.right());
            // The column heads come under the heading, also where it is printed once.
            QVERIFY(page.find(u"columnHead"_s)->rect.top()
                    > page.find(u"titleLine"_s)->rect.bottom());
        }
        // The column heads stand on every page, "Sıra" first.
        QCOMPARE(textsNamed(page, u"columnHead"_s),
                 (QStringList{u"Sıra"_s, u"Personel No"_s, u"Ad Soyad"_s, u"Kaldığı Saat"_s}));
        QCOMPARE(textsNamed(page, u"pageNumber"_s), QStringList{u"Sayfa No : %1"_s.arg(p + 1)});
        // The count in the footer runs on from page to page, so it equals the last row number of
        // this page, not the rows on it.
        QCOMPARE(textsNamed(page, u"pageFooterLeft"_s),
                 QStringList{u"%1 Adet İşlem"_s.arg(detailsPerPage.at(p).second)});
    }

    // Each company opens with its header and closes with its total; 60 and 40 half hours run
    // past a day.
    QStringList groupTexts;
    // Collected over all pages, so a header printed again after a page break would show up as an
    // extra text. Anadolu runs over two pages and still has one header.
    for (const ReportPage &page : prepared.pages) {
        for (const ReportItem &item : page.items) {
            if (item.name == u"groupHeader"_s || item.name == u"groupFooter"_s)
                groupTexts.append(item.text);
        }
    }
    // 60 * 30 minutes are 30 hours, which must not start again at midnight and read 06:00:00. Each
    // footer gives two items, the label and the sum.
    QCOMPARE(groupTexts,
             (QStringList{u"Şirketi : Anadolu"_s, u"Toplam Kaldığı Saat :"_s, u"30:00:00"_s,
                          u"Şirketi : Başak"_s, u"Toplam Kaldığı Saat :"_s, u"20:00:00"_s}));
    QCOMPARE(textsNamed(prepared.pages.last(), u"summary"_s), QStringList{u"100 Adet İşlem"_s});
}

void TestTableReport::linesInPrintOrder()
{
    // Three rows fit on one page, so only the order and the content of the lines matter here.
    const PreparedReport prepared = visitsByCompany(true).prepare(heading(), visits(2, 1));
    using Kind = ReportLine::Kind;
    // The row number runs on across groups, 3 being the first row of Başak, while the sum starts
    // again at zero for each group.
    const QList<ReportLine> expected{
        {Kind::GroupHeader, {u"Şirketi : Anadolu"_s}},
        {Kind::Detail, {u"1"_s, u"1001"_s, u"Kişi 1"_s, u"00:30:00"_s}},
        {Kind::Detail, {u"2"_s, u"1002"_s, u"Kişi 2"_s, u"00:30:00"_s}},
        {Kind::GroupFooter, {u"Toplam Kaldığı Saat :"_s, u"01:00:00"_s}},
        {Kind::GroupHeader, {u"Şirketi : Başak"_s}},
        {Kind::Detail, {u"3"_s, u"1003"_s, u"Kişi 3"_s, u"00:30:00"_s}},
        {Kind::GroupFooter, {u"Toplam Kaldığı Saat :"_s, u"00:30:00"_s}},
        {Kind::Summary, {u"3 Adet İşlem"_s}},
    };
    QCOMPARE(prepared.lines(), expected);
    QCOMPARE(prepared.heading, (QStringList{u"VELİNDO GIDA A.Ş."_s, u"ŞİRKET ADINA GÖRE"_s,
                                            u"PERSONEL LİSTESİ"_s, u"Tarih : 05.03.2026"_s}));
    QCOMPARE(prepared.columnHeads,
             (QStringList{u"Sıra"_s, u"Personel No"_s, u"Ad Soyad"_s, u"Kaldığı Saat"_s}));
    QVERIFY(!prepared.isEmpty());
    // Without rows the report counts as empty, although a heading was given.
    QVERIFY(visitsByCompany(true).prepare(heading(), {}).isEmpty());
}

void TestTableReport::columnHeadsAfterEachGroupHeader()
{
    // A framed person block followed by the column heads, as in a list grouped by person.
    TableReport report = visitsByCompany(true);
    // Replaces the single header line by two lines of label and value. The card number comes from
    // the first row of the group.
    report.groups.first().headerLines = {{u"Personel No"_s, u"[KARTNO]"_s},
                                         {u"Şirketi"_s, u"[SIRKETI]"_s}};
    report.groups.first().framed = true;
    // Moves the column heads from the top of the page to below each group header.
    report.groups.first().columnHeadsInHeader = true;
    report.showPrintDate = false;
    const PreparedReport prepared = report.prepare(heading(), visits(1, 2));
    const ReportPage &page = prepared.pages.first();

    QVERIFY(textsNamed(page, u"printDate"_s).isEmpty());
    // The date has to be gone from the heading texts too, not only from the placed items.
    QVERIFY(!prepared.heading.join(u' ').contains(u"Tarih"_s));
    // Heads after each of the two group headers, none in a page-wide header.
    QCOMPARE(textsNamed(page, u"columnHead"_s).count(u"Sıra"_s), 2);
    // Both lists fill in page order, so the same index stands for the same group in each.
    QList<qreal> headTops;
    QList<qreal> groupBottoms;
    for (const ReportItem &item : page.items) {
        if (item.name == u"columnHead"_s && item.text == u"Sıra"_s)
            headTops.append(item.rect.top());
        // This label is the first cell of the block's last line. It therefore has to carry the
        // left and the bottom edge of the frame, and its bottom is where the block ends.
        if (item.name == u"groupHeader"_s && item.text == u"Şirketi"_s) {
            groupBottoms.append(item.rect.bottom());
            QVERIFY(item.frame & Qt::BottomEdge);
            QVERIFY(item.frame & Qt::LeftEdge);
        }
    }
    QCOMPARE(headTops.size(), 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY(headTops.at(i) >= groupBottoms.at(i));
    // The exports see the block's two lines, not the heads it repeats.
    const QList<ReportLine> lines = prepared.lines();
    QCOMPARE(lines.size(), 10); // two blocks of two lines, three rows, two totals, the count
    using Kind = ReportLine::Kind;
    QCOMPARE(lines.at(0), (ReportLine{Kind::GroupHeader, {u"Personel No"_s, u"1001"_s}}));
    QCOMPARE(lines.at(1), (ReportLine{Kind::GroupHeader, {u"Şirketi"_s, u"Anadolu"_s}}));
    // The rows follow straight after the two header lines; a line of column heads in between would
    // be found here.
    QCOMPARE(lines.at(2).kind, Kind::Detail);
}

void TestTableReport::landscapeAndProgress()
{
    TableReport report = visitsByCompany(true);
    report.landscape = true;
    QList<qsizetype> told;
    const PreparedReport prepared = report.prepare(heading(), visits(700, 300),
                                                   Progress([&told](const ProgressStep &step) {
                                                       // The total counts rows, 700 + 300, not pages.
                                                       QCOMPARE(step.total, 1000);
                                                       told.append(step.done);
                                                   }));
    QCOMPARE(prepared.pages.first().sizeMm, QSizeF(297, 210));
    // 297 - 10: the page number has to stay clear of the right margin on the wider page as well.
    QVERIFY(prepared.pages.first().find(u"pageNumber"_s)->rect.right() <= 287);
    // How often progress is told is left open. It must come several times, never run backwards and
    // end at the full count.
    QVERIFY(told.size() >= 5);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QCOMPARE(told.last(), 1000);
}

QTEST_MAIN(TestTableReport)
#include "tst_tablereport.moc"
