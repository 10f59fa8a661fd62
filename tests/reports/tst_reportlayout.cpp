/*
 * Exercises the report pipeline from placeholder text to finished output. The helpers build items,
 * bands and numbered rows in memory. ReportLayout::layout turns those into pages whose items carry
 * expanded text and page positions in millimetres, and the tests read these back by item name or
 * in placement order. The rendering tests go one step further and hand pages or single items to
 * ReportRenderer, then look at pixels, the PDF bytes or the chosen font size. The tests share no
 * state, so each one builds its own Report.
 */
#include "ReportFormat.h"
#include "ReportLayout.h"
#include "ReportRenderer.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds an item at the origin of its band. The layout adds the page margin and the height already
// used, so an item at (0, 0) in the page header ends up at (10, 10) on an A4 page with 10 mm
// margins.
ReportItem textItem(const QString &name, const QString &text, qreal width = 60, qreal height = 5)
{
    ReportItem item;
    item.name = name;
    item.text = text;
    item.rect = QRectF(0, 0, width, height);
    return item;
}

// Leaves groupField empty unless the caller names one, which only the group header and footer
// bands here do. Bands that total a column also need sumFields, which the caller sets on the
// returned copy.
ReportBand band(ReportBand::Type type, qreal height, const QList<ReportItem> &items,
                const QString &groupField = QString())
{
    ReportBand b;
    b.type = type;
    b.heightMm = height;
    b.items = items;
    b.groupField = groupField;
    return b;
}

// Counts from 1 so that the number in NAME equals the [LINE] value of the same row. A test can
// then spot a skipped or repeated row from the text alone, as in "43. Kişi 43".
QList<QVariantHash> numberedRows(int count)
{
    QList<QVariantHash> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({{u"NAME"_s, u"Kişi %1"_s.arg(i)}});
    return rows;
}

// Returns pointers into page.items rather than copies, so the page must outlive the result and its
// item list must not change meanwhile. No match gives an empty list, so check the size before
// calling first().
QList<const ReportItem *> named(const ReportPage &page, const QString &name)
{
    QList<const ReportItem *> found;
    for (const ReportItem &item : page.items) {
        if (item.name == name)
            found.append(&item);
    }
    return found;
}

// Texts of the page's items in the order they were placed, for checking band order.
QStringList texts(const ReportPage &page)
{
    QStringList out;
    for (const ReportItem &item : page.items)
        out.append(item.text);
    return out;
}

} // namespace

// Qt Test runs the private slots in order, and a slot ending in _data fills the table for the slot
// of the same name. Because the Q_OBJECT class sits in a .cpp file, the .moc include at the end
// must stay, or the meta-object code is not compiled in.
class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void expand_data();
    void expand();
    void detailBreaksIntoPages();
    void summaryThatDoesNotFitGoesToNextPage();
    void groupsOpenAndCloseOnValueChange();
    void groupFootersSumTheirRows();
    void emptyGroupValuesFormOneGroup();
    void groupHeaderKeepsWithItsFirstRow();
    void durations_data();
    void durations();
    void emptyReportHasOnePage();
    void bandTallerThanPageDoesNotLoop();
    void rendersToImageAndPdf();
    void textShrinksToFit_data();
    void textShrinksToFit();
};

void TestReportLayout::expand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << u"AFİYET OLSUN"_s << u"AFİYET OLSUN"_s;
    QTest::newRow("two fields") << u"[ADI] [SOYADI]"_s << u"Ayşe Yılmaz"_s;
    // UNVANI exists in both the row and the report values with different texts, so this case fails
    // if the report value wins.
    QTest::newRow("row before report") << u"[UNVANI]"_s << u"Satır Ünvanı"_s;
    QTest::newRow("report value") << u"Tarih : [TARIH]"_s << u"Tarih : 05.03.2026"_s;
    QTest::newRow("unknown kept") << u"[YOK] x"_s << u"[YOK] x"_s;
    QTest::newRow("unclosed") << u"a [ADI"_s << u"a [ADI"_s;
    // TUZAK holds the text "[ADI]", and ADI is a field of the same row. Expansion has to be a
    // single pass: a second one would turn the result into "Ayşe".
    QTest::newRow("value not expanded again") << u"[TUZAK]"_s << u"[ADI]"_s;
    // A field that is present but null gives empty text, unlike an unknown field, whose
    // placeholder stays in the output with its brackets.
    QTest::newRow("null is empty") << u"<[BOS]>"_s << u"<>"_s;
    QTest::newRow("number") << u"[SAYI] Adet"_s << u"12 Adet"_s;
    // 2.5 must come out with a decimal comma, whatever form the variant's own text conversion
    // would give.
    QTest::newRow("fraction") << u"[KESIR]"_s << u"2,5"_s;
    QTest::newRow("time") << u"[SAAT]"_s << u"07:05:09"_s;
}

void TestReportLayout::expand()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QVariantHash row{{u"ADI"_s, u"Ayşe"_s},
                           {u"SOYADI"_s, u"Yılmaz"_s},
                           {u"UNVANI"_s, u"Satır Ünvanı"_s},
                           {u"TUZAK"_s, u"[ADI]"_s},
                           {u"BOS"_s, QVariant(QMetaType(QMetaType::QString))},
                           {u"SAYI"_s, 12},
                           {u"KESIR"_s, 2.5},
                           {u"SAAT"_s, QTime(7, 5, 9)}};
    const QVariantHash report{{u"UNVANI"_s, u"Kurum"_s}, {u"TARIH"_s, QDate(2026, 3, 5)}};
    QCOMPARE(ReportLayout::expand(text, row, report), expected);
}

void TestReportLayout::detailBreaksIntoPages()
{
    Report report; // A4 with 10 mm margins
    // The page footer is listed first and the page header second on purpose of coverage: placement
    // has to follow the band type, not the position in this list.
    report.bands = {
        band(ReportBand::Type::PageFooter, 8,
             {textItem(u"footer"_s, u"Sayfa : [PAGE] ([LINE] Adet İşlem)"_s)}),
        band(ReportBand::Type::PageHeader, 12, {textItem(u"header"_s, u"[UNVANI]"_s)}),
        band(ReportBand::Type::Detail, 6, {textItem(u"line"_s, u"[LINE]. [NAME]"_s)}),
        band(ReportBand::Type::Summary, 6, {textItem(u"summary"_s, u"[COUNT] Adet İşlem"_s)}),
    };
    const QList<ReportPage> pages = ReportLayout::layout(report, {{u"UNVANI"_s, u"Kurum"_s}},
                                                         numberedRows(100));

    // 297 - 2 * 10 margins - 12 header - 8 footer leaves 257 mm: 42 rows of 6 mm per page.
    QCOMPARE(pages.size(), 3);
    // 257 / 6 gives 42 whole rows with 5 mm to spare, so 100 rows split into 42 + 42 + 16.
    const QList<int> rowsPerPage{42, 42, 16};
    int line = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const ReportPage &page = pages.at(p);
        QCOMPARE(page.sizeMm, QSizeF(210, 297));

        const auto headers = named(page, u"header"_s);
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers.first()->text, u"Kurum"_s);
        QCOMPARE(headers.first()->rect.topLeft(), QPointF(10, 10));

        const auto footers = named(page, u"footer"_s);
        QCOMPARE(footers.size(), 1);
        // The footer is checked before the loop below advances line, so the rows of this page are
        // added here. The three pages expect 42, 84 and 100.
        QCOMPARE(footers.first()->text,
                 u"Sayfa : %1 (%2 Adet İşlem)"_s.arg(p + 1).arg(line + rowsPerPage.at(p)));
        // The footer hangs from the bottom margin, at 297 - 10 - 8 = 279 mm. It stays there on the
        // last page too, where 16 rows leave most of the height empty.
        QCOMPARE(footers.first()->rect.top(), 297.0 - 10 - 8);

        const auto lines = named(page, u"line"_s);
        QCOMPARE(lines.size(), rowsPerPage.at(p));
        // Starts at the lower edge of the 12 mm header, so the first row is held to the same
        // no-gap rule as the later ones.
        qreal previousBottom = headers.first()->rect.top() + 12;
        for (const ReportItem *item : lines) {
            ++line;
            QCOMPARE(item->text, u"%1. Kişi %1"_s.arg(line));
            QCOMPARE(item->rect.top(), previousBottom); // rows follow each other without gaps
            previousBottom = item->rect.top() + 6;
            QVERIFY(previousBottom <= footers.first()->rect.top());
        }
    }
    QCOMPARE(line, 100);

    QVERIFY(named(pages.at(0), u"summary"_s).isEmpty());
    const auto summary = named(pages.last(), u"summary"_s);
    QCOMPARE(summary.size(), 1);
    QCOMPARE(summary.first()->text, u"100 Adet İşlem"_s);
    // The summary has to be placed directly after the last row. If both texts were missing, the
    // comparison would be -1 against 0 and still fail.
    QCOMPARE(texts(pages.last()).indexOf(u"100 Adet İşlem"_s),
             texts(pages.last()).indexOf(u"100. Kişi 100"_s) + 1);
}

void TestReportLayout::summaryThatDoesNotFitGoesToNextPage()
{
    Report report;
    report.pageSizeMm = QSizeF(100, 50);
    report.marginsMm = QMarginsF(5, 5, 5, 5);
    report.bands = {
        band(ReportBand::Type::Detail, 10, {textItem(u"line"_s, u"[LINE]"_s)}),
        band(ReportBand::Type::Summary, 6, {textItem(u"summary"_s, u"[COUNT]"_s)}),
        band(ReportBand::Type::PageFooter, 5, {textItem(u"footer"_s, u"[PAGE] / [LINE]"_s)}),
    };
    // 50 - 10 - 5 leaves 35 mm: three rows fill a page, the summary does not fit beside them.
    const QList<ReportPage> pages = ReportLayout::layout(report, {}, numberedRows(3));
    // Three rows take 30 of the 35 mm, and the remaining 5 mm cannot hold the 6 mm summary. One
    // millimetre less on the summary would make this a single page.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(named(pages.at(0), u"line"_s).size(), 3);
    QCOMPARE(named(pages.at(1), u"line"_s).size(), 0);
    QCOMPARE(named(pages.at(1), u"summary"_s).first()->rect.top(), 5.0);
    // A footer counts the rows printed up to its page.
    QCOMPARE(named(pages.at(0), u"footer"_s).first()->text, u"1 / 3"_s);
    // No row is printed on the second page, yet [LINE] stays at 3 because it is a running count
    // that does not restart per page.
    QCOMPARE(named(pages.at(1), u"footer"_s).first()->text, u"2 / 3"_s);
}

void TestReportLayout::groupsOpenAndCloseOnValueChange()
{
    Report report;
    // Headers are listed from the outer group to the inner one and footers from the inner to the
    // outer, which is also the order in which they print.
    report.bands = {
        band(ReportBand::Type::GroupHeader, 6, {textItem({}, u"H1 [SIRKETI]"_s)}, u"SIRKETI"_s),
        band(ReportBand::Type::GroupHeader, 6, {textItem({}, u"H2 [BOLUM]"_s)}, u"BOLUM"_s),
        band(ReportBand::Type::Detail, 6, {textItem({}, u"[LINE] [ADI]"_s)}),
        band(ReportBand::Type::GroupFooter, 6, {textItem({}, u"F2 [BOLUM]"_s)}, u"BOLUM"_s),
        band(ReportBand::Type::GroupFooter, 6, {textItem({}, u"F1 [SIRKETI]"_s)}, u"SIRKETI"_s),
    };
    auto row = [](const QString &company, const QString &section, const QString &name) {
        return QVariantHash{{u"SIRKETI"_s, company}, {u"BOLUM"_s, section}, {u"ADI"_s, name}};
    };
    // The last two rows share section "y" but differ in company. A change in the outer group must
    // close and reopen the inner one even though the inner value is unchanged.
    const QList<QVariantHash> rows{row(u"A"_s, u"x"_s, u"Ali"_s), row(u"A"_s, u"x"_s, u"Can"_s),
                                   row(u"A"_s, u"y"_s, u"Ece"_s), row(u"B"_s, u"y"_s, u"Nur"_s)};
    const QList<ReportPage> pages = ReportLayout::layout(report, {}, rows);
    QCOMPARE(pages.size(), 1);
    // The section changes inside company A; company B opens its own "y" section again.
    QCOMPARE(texts(pages.first()),
             (QStringList{u"H1 A"_s, u"H2 x"_s, u"1 Ali"_s, u"2 Can"_s, u"F2 x"_s, u"H2 y"_s,
                          u"3 Ece"_s, u"F2 y"_s, u"F1 A"_s, u"H1 B"_s, u"H2 y"_s, u"4 Nur"_s,
                          u"F2 y"_s, u"F1 B"_s}));
}

void TestReportLayout::groupFootersSumTheirRows()
{
    Report report;
    ReportBand outerFooter = band(ReportBand::Type::GroupFooter, 6,
                                  {textItem({}, u"A [GROUPCOUNT] [SUM:FIYAT] [SUM:KALAN]"_s)},
                                  u"SIRKETI"_s);
    // Each field used in a [SUM:...] placeholder of a band is listed in that band's sumFields. The
    // inner footer and the summary total only FIYAT, so they list only that.
    outerFooter.sumFields = {u"FIYAT"_s, u"KALAN"_s};
    ReportBand innerFooter = band(ReportBand::Type::GroupFooter, 6,
                                  {textItem({}, u"B [GROUPCOUNT] [SUM:FIYAT]"_s)}, u"BOLUM"_s);
    innerFooter.sumFields = {u"FIYAT"_s};
    ReportBand summary = band(ReportBand::Type::Summary, 6,
                              {textItem({}, u"T [COUNT] [SUM:FIYAT]"_s)});
    summary.sumFields = {u"FIYAT"_s};
    report.bands = {
        band(ReportBand::Type::GroupHeader, 6, {textItem({}, u"[SIRKETI]"_s)}, u"SIRKETI"_s),
        band(ReportBand::Type::GroupHeader, 6, {textItem({}, u"[BOLUM]"_s)}, u"BOLUM"_s),
        band(ReportBand::Type::Detail, 6, {textItem({}, u"[LINE]"_s)}),
        innerFooter,
        outerFooter,
        summary,
    };
    // The price is taken as a QVariant so that a row can pass a null one, which a plain double
    // could not express.
    auto row = [](const QString &company, const QString &section, const QVariant &price,
                  QTime stay) {
        return QVariantHash{{u"SIRKETI"_s, company},
                            {u"BOLUM"_s, section},
                            {u"FIYAT"_s, price},
                            {u"KALAN"_s, stay}};
    };
    // Floating prices that do not add up exactly in binary, a null price, stays past a day.
    const QList<QVariantHash> rows{row(u"A"_s, u"x"_s, 0.1, QTime(23, 0)),
                                   row(u"A"_s, u"x"_s, 0.2, QTime(2, 10)),
                                   row(u"A"_s, u"y"_s, QVariant(), QTime(0, 0, 5)),
                                   row(u"B"_s, u"y"_s, 2.5, QTime(0, 1))};
    const QList<ReportPage> pages = ReportLayout::layout(report, {}, rows);
    // Company A shows the rules together. Its prices 0.1 + 0.2 must print as "0,3" without binary
    // residue, and its stays 23:00:00 + 02:10:00 + 00:00:05 give 25:10:05 instead of wrapping at
    // midnight. The row with the null price adds 0 to the sum but still counts, hence "B 1 0" and
    // "A 3". Each footer starts again from zero for its next group, while the summary runs over
    // all four rows to 2,8.
    QCOMPARE(texts(pages.first()),
             (QStringList{u"A"_s, u"x"_s, u"1"_s, u"2"_s, u"B 2 0,3"_s, u"y"_s, u"3"_s, u"B 1 0"_s,
                          u"A 3 0,3 25:10:05"_s, u"B"_s, u"y"_s, u"4"_s, u"B 1 2,5"_s,
                          u"A 1 2,5 00:01:00"_s, u"T 4 2,8"_s}));
}

void TestReportLayout::emptyGroupValuesFormOneGroup()
{
    // A NULL column, an empty text and a value the row lacks all print as nothing: one group.
    Report report;
    report.bands = {
        band(ReportBand::Type::GroupHeader, 6, {textItem({}, u"H <[GRUBU]>"_s)}, u"GRUBU"_s),
        band(ReportBand::Type::Detail, 6, {textItem({}, u"[LINE]"_s)}),
    };
    const QList<QVariantHash> rows{{{u"GRUBU"_s, QVariant(QMetaType(QMetaType::QString))}},
                                   {{u"GRUBU"_s, u""_s}},
                                   {},
                                   {{u"GRUBU"_s, u"A"_s}}};
    const QList<ReportPage> pages = ReportLayout::layout(report, {}, rows);
    // One "H <>" for rows 1 to 3 shows that moving between null, empty and absent does not count
    // as a change of value. Only the "A" of row 4 opens a second group.
    QCOMPARE(texts(pages.first()),
             (QStringList{u"H <>"_s, u"1"_s, u"2"_s, u"3"_s, u"H <A>"_s, u"4"_s}));
}

void TestReportLayout::groupHeaderKeepsWithItsFirstRow()
{
    Report report;
    report.pageSizeMm = QSizeF(100, 40);
    report.marginsMm = QMarginsF();
    report.bands = {
        band(ReportBand::Type::GroupHeader, 8, {textItem({}, u"H [SIRKETI]"_s)}, u"SIRKETI"_s),
        band(ReportBand::Type::Detail, 10, {textItem({}, u"[LINE]"_s)}),
    };
    const QList<QVariantHash> rows{{{u"SIRKETI"_s, u"A"_s}},
                                   {{u"SIRKETI"_s, u"A"_s}},
                                   {{u"SIRKETI"_s, u"B"_s}}};
    // 8 + 10 + 10 leaves 12 mm: room for B's header, not for its row as well.
    const QList<ReportPage> pages = ReportLayout::layout(report, {}, rows);
    // B's header needs 8 mm and its row 10 mm, 18 mm together against the 12 mm left. The header
    // must move along with the row instead of standing alone at the foot of page 1.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(texts(pages.at(0)), (QStringList{u"H A"_s, u"1"_s, u"2"_s}));
    QCOMPARE(texts(pages.at(1)), (QStringList{u"H B"_s, u"3"_s}));
}

void TestReportLayout::durations_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << qint64(0) << u"00:00:00"_s;
    QTest::newRow("under a minute") << qint64(59) << u"00:00:59"_s;
    // 25 * 3600 + 600 is 90600 seconds. The hours keep counting past 24, which a QTime could not
    // hold, and the next case shows that they may also grow to three digits.
    QTest::newRow("past a day") << qint64(25 * 3600 + 600) << u"25:10:00"_s;
    QTest::newRow("past a hundred hours") << qint64(100 * 3600 + 1) << u"100:00:01"_s;
}

void TestReportLayout::durations()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    QCOMPARE(ReportFormat::duration(seconds), expected);
}

void TestReportLayout::emptyReportHasOnePage()
{
    Report report;
    report.bands = {
        band(ReportBand::Type::ReportTitle, 20, {textItem(u"title"_s, u"Başlık"_s)}),
        band(ReportBand::Type::Detail, 6, {textItem(u"line"_s, u"[NAME]"_s)}),
        band(ReportBand::Type::PageFooter, 8, {textItem(u"footer"_s, u"Sayfa : [PAGE]"_s)}),
    };
    // Called without rows. The title and the page footer are still printed on one page, and the
    // detail band leaves no item behind.
    const QList<ReportPage> pages = ReportLayout::layout(report, {});
    QCOMPARE(pages.size(), 1);
    QCOMPARE(texts(pages.first()), (QStringList{u"Başlık"_s, u"Sayfa : 1"_s}));
}

void TestReportLayout::bandTallerThanPageDoesNotLoop()
{
    Report report;
    report.pageSizeMm = QSizeF(100, 50);
    // With the default 10 mm margins the page offers 30 mm, so an 80 mm band fits on no page. A
    // layout that kept breaking until the band fits would never end. The expected result is one
    // oversized row per page, with no blank page in front.
    report.bands = {band(ReportBand::Type::Detail, 80, {textItem(u"line"_s, u"[LINE]"_s)})};
    const QList<ReportPage> pages = ReportLayout::layout(report, {}, numberedRows(2));
    QCOMPARE(pages.size(), 2);
    QCOMPARE(texts(pages.at(0)), QStringList{u"1"_s});
    QCOMPARE(texts(pages.at(1)), QStringList{u"2"_s});
}

void TestReportLayout::rendersToImageAndPdf()
{
    Report report;
    report.pageSizeMm = QSizeF(297, 210); // landscape
    ReportItem framed = textItem(u"cell"_s, u"[NAME]"_s, 80, 10);
    framed.frame = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
    framed.lineWidthMm = 0.6;
    ReportItem line;
    line.kind = ReportItem::Kind::Line;
    // 277 mm is the landscape width less both 10 mm margins, so the rule spans the whole printable
    // width.
    line.rect = QRectF(0, 12, 277, 0);
    line.lineWidthMm = 0.5;
    ReportItem logo;
    logo.kind = ReportItem::Kind::Image;
    logo.field = u"LOGO"_s;
    logo.rect = QRectF(200, 0, 20, 10);
    report.bands = {band(ReportBand::Type::Detail, 14, {framed, line, logo})};

    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QList<ReportPage> pages = ReportLayout::layout(report, {{u"LOGO"_s, red}},
                                                         numberedRows(30));
    // The printable height is 190 mm, which holds 13 bands of 14 mm, so 30 rows need three pages.
    // The PDF page count below relies on there being more than one.
    QVERIFY(pages.size() > 1);
    QVERIFY(!pages.first().find(u"cell"_s)->text.isEmpty());

    const QImage image = ReportRenderer::toImage(pages.first(), 100);
    // At 100 dpi, 297 mm is 1169.3 pixels and 210 mm is 826.8, so the size is rounded to the
    // nearest pixel.
    QCOMPARE(image.size(), QSize(1169, 827));
    // The frame's top edge, the rule under the first row and the logo carry ink.
    const qreal px = 100 / 25.4;
    // Sample points are page positions, so the 10 mm margin is added to the item positions. The
    // cell's top edge lies at y = 10, the rule at 10 + 12 = 22, and the logo covers x 210 to 230
    // and y 10 to 20, which puts (220, 15) at its centre.
    QVERIFY(qGray(image.pixel(int(20 * px), int(10 * px))) < 128);
    QVERIFY(qGray(image.pixel(int(150 * px), int(22 * px))) < 128);
    QCOMPARE(image.pixelColor(int(220 * px), int(15 * px)), QColor(Qt::red));

    QTemporaryDir dir;
    const QString file = dir.filePath(u"liste.pdf"_s);
    QString error;
    QVERIFY2(ReportRenderer::writePdf(pages, file, &error), qPrintable(error));
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    QVERIFY(content.startsWith("%PDF"));
    // The newline in the search text matters: without it the page tree's "/Type /Pages" entry
    // would be counted as a page as well.
    QCOMPARE(content.count("/Type /Page\n"), qsizetype(pages.size()));

    // The folder "yok" is never created, so the file cannot be opened. The call has to return
    // false and name the file in the error text.
    QVERIFY(!ReportRenderer::writePdf(pages, dir.filePath(u"yok/liste.pdf"_s), &error));
    QVERIFY2(error.contains(u"liste.pdf"_s), qPrintable(error));
}

void TestReportLayout::textShrinksToFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shrinkToFit");
    QTest::addColumn<bool>("smaller");
    const QString longTitle = u"VELİNDO GIDA TEKSTİL OTOMOTİV İNŞAAT SANAYİ VE TİCARET ANONİM "
                              u"ŞİRKETİ İSTANBUL"_s;
    QTest::newRow("long title shrinks") << longTitle << true << true;
    QTest::newRow("short title keeps its size") << u"VELİNDO"_s << true << false;
    // The same long text with shrinking turned off must keep 12 points, which shows that the flag
    // decides and not the length alone.
    QTest::newRow("fixed size stays") << longTitle << false << false;
}

void TestReportLayout::textShrinksToFit()
{
    QFETCH(QString, text);
    QFETCH(bool, shrinkToFit);
    QFETCH(bool, smaller);
    ReportItem item = textItem({}, text, 72, 14);
    item.font.setPointSizeF(12);
    item.font.setBold(true);
    item.flags = Qt::AlignCenter | Qt::TextWordWrap;
    item.shrinkToFit = shrinkToFit;

    ReportPage page;
    page.sizeMm = QSizeF(80, 20);
    // The page has no items and only supplies a canvas. Font measurements depend on the paint
    // device, so the painter has to work on an image made at the resolution being tested.
    QImage image = ReportRenderer::toImage(page, 203);
    QPainter painter(&image);
    const QFont font = ReportRenderer::fittingFont(painter, item);
    QCOMPARE(font.pointSizeF() < 12, smaller);
    if (shrinkToFit) {
        painter.setFont(font);
        const qreal px = 203 / 25.4;
        // Measures the text again with the returned font, in a room 1 mm narrower than the 72 mm
        // item. Word wrapping makes a narrower room need more height, so the width used here
        // affects the result.
        const QRectF room(0, 0, (72 - 1) * px, 14 * px);
        const QRectF needed = painter.boundingRect(room, item.flags, text);
        QVERIFY(needed.height() <= room.height());
    }
}

// Defines main and creates the application object that the font and painter work needs, so this
// file builds as a test program of its own.
QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
