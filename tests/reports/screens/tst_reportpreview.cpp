/*
 * Exercises the report preview with the two-page sample report: preparing, searching, zooming,
 * exporting, saving, loading and printing. The sample is built once and shared, and tests that
 * need a different report change a copy. Messages are collected by the scripted dialogs, so a test
 * can tell a quiet success from a failure that was reported. Printed output goes to a PDF whose
 * pages are counted by an outside tool.
 */
#include "../SampleReport.h"
#include "ReportDocument.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Runs pdfinfo, which must be on the PATH, and reads the number after "Pages:". It gives -1 when
// the tool does not start, does not finish within 60 seconds or prints no such line, so a missing
// tool fails the comparison instead of passing.
int pdfPageCount(const QString &fileName)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(u"pdfinfo"_s), {fileName});
    if (!process.waitForFinished(60000))
        return -1;
    const QRegularExpressionMatch match
        = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(process.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyReportIsNotShown();
    void preparesWithProgressWindow();
    void findMarksHits_data();
    void findMarksHits();
    void findNextAndPreviousGoAround();
    void zoomStaysWithinBounds();
    void failedExportIsToldAndPreviewStays();
    void savedReportLoadsAgain();
    void printsThePagesOfTheRange_data();
    void printsThePagesOfTheRange();

private:
    // Built in initTestCase() and only read afterwards, so the tests do not depend on their order.
    PreparedReport m_report;
};

void TestReportPreview::initTestCase()
{
    m_report = sampleReport();
    // The search and print tests count on two pages, so a change of layout that alters this fails
    // here first.
    QCOMPARE(m_report.pages.size(), 2);
}

void TestReportPreview::emptyReportIsNotShown()
{
    ScriptedDialogs dialogs;
    // Only the row count is cleared. The pages are still there, so the count is what decides that
    // the report is empty.
    PreparedReport empty = m_report;
    empty.rowCount = 0;
    // Would block in exec() if it were shown.
    QVERIFY(!ReportPreview::showReport(empty, dialogs));
    QVERIFY(dialogs.shown().isEmpty());
}

void TestReportPreview::preparesWithProgressWindow()
{
    TableReport declaration;
    declaration.columns = {{u"Ad"_s, u"[ADI]"_s}};
    // Enough rows to take the preparation through many steps while the owner window exists.
    QList<QVariantHash> rows(5000, QVariantHash{{u"ADI"_s, u"Ayşe"_s}});
    QWidget owner;
    const PreparedReport report = ReportPreview::prepare(declaration,
                                                         {u"Kurum"_s, {}, QDate(2026, 3, 5)}, rows,
                                                         &owner);
    QCOMPARE(report.rowCount, 5000);
    QCOMPARE(report.lines().size(), 5000);
    // The declaration has only a name column, yet the first cell of the last line is its running
    // number, so prepare() puts a numbering cell in front.
    QCOMPARE(report.lines().last().cells.first(), u"5000"_s);
}

void TestReportPreview::findMarksHits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hits");
    // The heading has a dotted capital İ, which matches a typed "i" only under Turkish case rules.
    // It stands on each of the two pages, which gives 2 hits.
    QTest::newRow("title on both pages, Turkish case") << u"velindo"_s << 2;
    QTest::newRow("dotless i") << u"ışık 1"_s << 11; // 1 and 10 to 19
    QTest::newRow("dotted i is another letter") << u"işık"_s << 0;
    QTest::newRow("nothing typed") << QString() << 0;
    QTest::newRow("absent") << u"Zeynep"_s << 0;
}

void TestReportPreview::findMarksHits()
{
    QFETCH(QString, text);
    QFETCH(int, hits);
    ScriptedDialogs dialogs;
    ReportPreview preview(m_report, dialogs);
    auto *edit = preview.findChild<QLineEdit *>(u"findEdit"_s);
    // setText() emits no returnPressed, so the search has to wait for the key press below.
    edit->setText(text); // typing alone searches nothing yet
    QVERIFY(preview.hits().isEmpty());
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(preview.hits().size(), hits);
    // A search with hits starts on the first one, index 0, and a search without hits has no
    // current one, index -1.
    QCOMPARE(preview.currentHit(), hits ? 0 : -1);
    const QString label = preview.findChild<QLabel *>(u"findLabel"_s)->text().trimmed();
    // Three cases: an empty search leaves the label empty, hits show as "1 / 11", and a text that
    // is absent gets the not-found message.
    QCOMPARE(label, text.isEmpty() ? QString() : hits ? u"1 / %1"_s.arg(hits) : u"Bulunamadı"_s);
    for (const ReportSearch::Hit &hit : preview.hits()) {
        const ReportItem &item = m_report.pages.at(hit.page).items.at(hit.item);
        QVERIFY2(QLocale(QLocale::Turkish).toLower(item.text).contains(text), qPrintable(item.text));
    }
}

void TestReportPreview::findNextAndPreviousGoAround()
{
    ScriptedDialogs dialogs;
    ReportPreview preview(m_report, dialogs);
    preview.resize(800, 600);
    preview.show();
    // Scroll positions mean something only after the window has been laid out, so the test waits
    // for it to be exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *scroll = preview.findChild<QScrollArea *>();
    QCOMPARE(preview.find(u"VELİNDO"_s), 2);
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    preview.findNext();
    QCOMPARE(preview.currentHit(), 1);
    QCOMPARE(preview.hits().at(1).page, 1);
    // The hit on the second page is brought into sight.
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    // Two hits: next from index 1 wraps to 0, and previous from 0 wraps back to 1.
    preview.findNext();
    QCOMPARE(preview.currentHit(), 0);
    preview.findPrevious();
    QCOMPARE(preview.currentHit(), 1);
    QCOMPARE(preview.findChild<QLabel *>(u"findLabel"_s)->text().trimmed(), u"2 / 2"_s);
}

void TestReportPreview::zoomStaysWithinBounds()
{
    ScriptedDialogs dialogs;
    ReportPreview preview(m_report, dialogs);
    auto *pages = preview.findChild<QScrollArea *>()->widget();
    const int height = pages->height();
    preview.zoomIn();
    QVERIFY(preview.zoom() > 1);
    QVERIFY(pages->height() > height);
    preview.setZoom(100);
    // The requests 100 and 0 are pulled to the ends of the range, 4 and 0.25.
    QCOMPARE(preview.zoom(), 4.0);
    const int widest = pages->width();
    preview.setZoom(0);
    QCOMPARE(preview.zoom(), 0.25);
    // From 4 to 0.25 the pages shrink to a sixteenth. The limit of a quarter plus 100 pixels
    // leaves room for margins that do not scale, and still fails if the widget keeps its old
    // width.
    QVERIFY(pages->width() < widest / 4 + 100); // shrinks with the pages
    QCOMPARE(preview.findChild<QLabel *>(u"zoomLabel"_s)->text().trimmed(), u"%25"_s);
}

void TestReportPreview::failedExportIsToldAndPreviewStays()
{
    QTemporaryDir dir;
    // A plain file takes the name that the export path uses as a folder, so no file can be created
    // below it, whatever rights the user has.
    QFile blocker(dir.filePath(u"kapali"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedDialogs dialogs;
    ReportPreview preview(m_report, dialogs);
    preview.show();
    QVERIFY(!preview.exportTo(dir.filePath(u"kapali/liste.pdf"_s)));
    QCOMPARE(dialogs.shown().size(), 1);
    QVERIFY2(dialogs.texts().first().contains(u"klasörüne yazılamıyor"_s),
             qPrintable(dialogs.texts().first()));
    QVERIFY(preview.isVisible());
    QVERIFY(preview.exportTo(dir.filePath(u"liste.csv"_s)));
    // Still the one message from the failed export, so a successful export adds none.
    QCOMPARE(dialogs.shown().size(), 1);
}

void TestReportPreview::savedReportLoadsAgain()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"liste."_s + ReportDocument::suffix);
    ScriptedDialogs dialogs;
    ReportPreview source(m_report, dialogs);
    QVERIFY(source.saveTo(file));

    PreparedReport other = m_report;
    // The target starts with one page and another name, so the checks after loading can only pass
    // if the file replaced its report.
    other.pages.removeLast();
    other.name = u"Başka"_s;
    ReportPreview target(other, dialogs);
    QVERIFY(target.loadFrom(file));
    QCOMPARE(target.report().name, m_report.name);
    QCOMPARE(target.report().lines(), m_report.lines());
    // Two hits need both pages, so the search works on the loaded report and not on the one-page
    // report it replaced.
    QCOMPARE(target.find(u"VELİNDO"_s), 2);

    // A damaged file is told and leaves the shown report alone.
    QFile damaged(dir.filePath(u"bozuk.vrp"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The JSON breaks off after the first key, so it cannot be parsed.
    damaged.write("{\"format\":");
    damaged.close();
    QVERIFY(!target.loadFrom(damaged.fileName()));
    QVERIFY2(dialogs.texts().last().contains(u"bozuk.vrp"_s), qPrintable(dialogs.texts().last()));
    QCOMPARE(target.report().pages.size(), 2);
    // One message in total: the save and the good load were silent, and only the damaged file was
    // reported.
    QVERIFY(dialogs.texts().size() == 1);
}

void TestReportPreview::printsThePagesOfTheRange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("pages");
    // A start of 0 means that no range is set on the printer, which leaves it at its default of
    // all pages.
    QTest::newRow("all") << 0 << 0 << 2;
    QTest::newRow("second only") << 2 << 2 << 1;
    // Pages 2 to 9 of a two-page report come down to page 2 alone.
    QTest::newRow("beyond the end") << 2 << 9 << 1;
}

void TestReportPreview::printsThePagesOfTheRange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, pages);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"baski.pdf"_s));
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
    QString error;
    QCOMPARE(ReportPrinting::printOn(printer, m_report, &error), ReportPrinting::Outcome::Printed);
    QCOMPARE(pdfPageCount(printer.outputFileName()), pages);
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
