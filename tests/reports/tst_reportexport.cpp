/*
 * Checks that a prepared report keeps its texts when written as PDF, CSV, XLSX, HTML, RTF or page
 * images, and that its own saved form loads back the same or is refused with a message. One sample
 * report of two pages is made before the tests and shared by them; a test that needs another shape
 * changes a copy or builds its own. The written texts are read back without the exporter, by
 * command line tools such as unzip and pdftotext, by Qt's readers or by the small parsers at the
 * top. Damaged documents are made by unpacking a good one, changing its JSON and packing it again.
 */
#include "ReportDocument.h"
#include "ReportExport.h"
#include "SampleReport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Gives back what the program prints. A missing tool, a failed start, a run over 60 seconds or an
// exit code other than 0 ends the whole test program through qFatal, so callers need no error
// path.
QString run(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        qFatal("%s is missing: run scripts/setup", qPrintable(program));
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// QTextDocument drops the tags and resolves the entities, so the tests compare letters as a reader
// sees them, however the exporter escaped them.
QString plainTextOfHtml(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// One CSV line into its fields, quotes undone.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // Walks the line with one state, inside or outside quotes. The text "mola; ""kısa""" comes out
    // as one field, mola; "kısa": the semicolon is kept because it stands inside quotes, and each
    // doubled quote becomes one.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // This case must come before the closing quote, or the first half of a doubled quote
            // would end the field. The length check keeps a quote at the very end of the line from
            // looking past it.
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // No semicolon follows the last field, so it is added here. An empty line therefore gives one
    // empty field, not an empty list.
    fields.append(field);
    return fields;
}

// The cells of the workbook's first sheet by reference ("A1"), shared strings resolved.
QHash<QString, QString> xlsxCells(const QString &fileName)
{
    // A shared cell names its text by position, so the texts are gathered first and in file order.
    // This holds as long as each shared entry has a single t element.
    QStringList shared;
    QXmlStreamReader strings(run(u"unzip"_s, {u"-p"_s, fileName, u"xl/sharedStrings.xml"_s}));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t"_s)
            shared.append(strings.readElementText());
    }
    QHash<QString, QString> cells;
    QXmlStreamReader sheet(run(u"unzip"_s, {u"-p"_s, fileName, u"xl/worksheets/sheet1.xml"_s}));
    QString reference;
    bool isShared = false;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == u"c"_s) {
            reference = sheet.attributes().value(u"r"_s).toString();
            // With t="s" the number in v is an index into the shared texts: a 0 there means the
            // first one. In other cells v is taken as it stands, so a number cell gives its
            // digits.
            isShared = sheet.attributes().value(u"t"_s) == u"s"_s;
        } else if (sheet.name() == u"v"_s) {
            const QString value = sheet.readElementText();
            // An index outside the list gives an empty text, which then fails the comparison in
            // the test instead of stopping the program.
            cells.insert(reference, isShared ? shared.value(value.toInt()) : value);
        }
    }
    return cells;
}

// A saved report is a line naming the format and the packed JSON; tests forge the JSON.
QJsonObject unpacked(const QByteArray &saved)
{
    // qUncompress needs its data to begin right after the line break, where the length written by
    // qCompress stands. Content that can't be unpacked or parsed ends as an empty object.
    return QJsonDocument::fromJson(qUncompress(saved.mid(saved.indexOf('\n') + 1))).object();
}

// Keeps the first line, line break included, and packs the new JSON with a fitting length. The
// forged document thus gets through unpacking, and only its content can be the reason for a
// refusal.
QByteArray repacked(const QByteArray &saved, const QJsonObject &root)
{
    return saved.left(saved.indexOf('\n') + 1)
           + qCompress(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// A file that can't be opened gives empty bytes, so the text checks that follow fail.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest calls initTestCase first and then the other private slots as tests. A slot whose name
// ends in _data fills the table of the test it is named after, and that test runs once for each
// row.
class TestReportExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formatFollowsSuffix_data();
    void formatFollowsSuffix();
    void pdfCarriesTheTexts();
    void csvHoldsThePrintedLines();
    void csvCellsNeverFormulas_data();
    void csvCellsNeverFormulas();
    void xlsxHoldsTheCells();
    void xlsxRefusesWhatASheetCannotHold();
    void htmlAndRtfHoldTheTexts_data();
    void htmlAndRtfHoldTheTexts();
    void rtfPaperIsA4_data();
    void rtfPaperIsA4();
    void imagesOnePerPage_data();
    void imagesOnePerPage();
    void unwritableFolderIsTold_data();
    void unwritableFolderIsTold();
    void preparedReportSavedAndLoaded();
    void damagedDocumentRefused_data();
    void damagedDocumentRefused();

private:
    // Set once in initTestCase and left unchanged by the tests, which would otherwise depend on
    // their order.
    PreparedReport m_report;
    // Removed with its content when the test object goes. The files put here have different names;
    // tests that count files use a directory of their own.
    QTemporaryDir m_dir;
};

void TestReportExport::initTestCase()
{
    m_report = sampleReport();
    // The progress totals and the image names below count on two pages. If this fails, QtTest runs
    // none of the tests.
    QCOMPARE(m_report.pages.size(), 2);
}

void TestReportExport::formatFollowsSuffix_data()
{
    using Format = ReportExport::Format;
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("format"); // -1: none
    QTest::newRow("pdf") << u"a.pdf"_s << int(Format::Pdf);
    // A whole path in capitals: neither the folder nor the case of the suffix may matter.
    QTest::newRow("upper case") << u"/tmp/A.XLSX"_s << int(Format::Xlsx);
    QTest::newRow("htm") << u"a.htm"_s << int(Format::Html);
    QTest::newRow("jpeg") << u"a.jpeg"_s << int(Format::Jpeg);
    // Only the part after the last dot decides.
    QTest::newRow("jpg") << u"a.b.jpg"_s << int(Format::Jpeg);
    QTest::newRow("none") << u"rapor"_s << -1;
    QTest::newRow("unknown") << u"rapor.doc"_s << -1;
}

void TestReportExport::formatFollowsSuffix()
{
    QFETCH(QString, fileName);
    QFETCH(int, format);
    const std::optional<ReportExport::Format> found = ReportExport::formatOf(fileName);
    // Turns "no format" into -1, so that one int column can hold both outcomes.
    QCOMPARE(found ? int(*found) : -1, format);
}

void TestReportExport::pdfCarriesTheTexts()
{
    const QString file = m_dir.filePath(u"liste.pdf"_s);
    QString error;
    QList<qsizetype> told;
    QVERIFY2(ReportExport::writeFile(m_report, file, &error,
                                     Progress([&told](const ProgressStep &step) {
                                         // A failed QCOMPARE leaves only the lambda, not the test.
                                         // The step is then not appended, so the comparison of the
                                         // list below fails too.
                                         QCOMPARE(step.total, 2);
                                         told.append(step.done);
                                     })),
             qPrintable(error));
    QCOMPARE(told, (QList<qsizetype>{1, 2})); // page by page
    // The line break in the pattern ends the number, so that 20 pages would not pass for 2.
    QVERIFY(run(u"pdfinfo"_s, {file}).contains(QRegularExpression(u"Pages:\\s+2\\n"_s)));
    // The "-" sends the text to standard output, where run() picks it up. Words are found only if
    // the PDF lets its glyphs be mapped back to letters, which the Turkish ones put to the test.
    const QString text = run(u"pdftotext"_s, {file, u"-"_s});
    for (const QString &expected :
         {u"VELİNDO GIDA A.Ş."_s, u"PERSONEL LİSTESİ"_s, u"Tarih : 05.03.2026"_s, u"Sıra"_s,
          u"Şirketi : Çağlayan"_s, u"Şirketi : Öztürk"_s, u"Ayşe Işık 50"_s, u"08:50:00"_s,
          u"50 Adet İşlem"_s, u"Sayfa : 1"_s, u"Sayfa : 2"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

void TestReportExport::csvHoldsThePrintedLines()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(ReportExport::write(ReportExport::Format::Csv, m_report, buffer, &error),
             qPrintable(error));
    // Each line ends with a line break, so splitting leaves one empty piece after the last. It is
    // taken off before the lines are counted.
    QStringList lines = QString::fromUtf8(buffer.data()).split(u"\r\n"_s);
    QCOMPARE(lines.takeLast(), QString()); // the last line ends too
    // A group header, 30 rows, the next group's header, 20 rows and the summary.
    QCOMPARE(lines.size(), 53);
    QCOMPARE(csvFields(lines.at(0)), QStringList{u"Şirketi : Çağlayan"_s});
    QCOMPARE(csvFields(lines.at(1)),
             (QStringList{u"1"_s, u"Ayşe Işık 1"_s, u"mola; \"kısa\""_s, u"08:01:00"_s}));
    // The empty cell must still take up its field, or the time would move one column to the left.
    QCOMPARE(csvFields(lines.at(2)),
             (QStringList{u"2"_s, u"Ayşe Işık 2"_s, QString(), u"08:02:00"_s}));
    QCOMPARE(csvFields(lines.at(31)), QStringList{u"Şirketi : Öztürk"_s});
    QCOMPARE(csvFields(lines.at(51)).first(), u"50"_s);
    QCOMPARE(csvFields(lines.at(52)), QStringList{u"50 Adet İşlem"_s});
    // Lines across the page break follow each other.
    for (int i = 2; i <= 30; ++i)
        QCOMPARE(csvFields(lines.at(i)).first(), QString::number(i));
}

// A spreadsheet may run a cell that begins with =, +, -, @ or a tab as a formula. Such cells are
// expected with an apostrophe in front, while amounts, phone numbers and plain texts must stay as
// they are.
void TestReportExport::csvCellsNeverFormulas_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("written");
    QTest::newRow("formula") << u"=HYPERLINK(\"http://x\")"_s << u"'=HYPERLINK(\"http://x\")"_s;
    QTest::newRow("command") << u"-cmd|' /C calc'!A0"_s << u"'-cmd|' /C calc'!A0"_s;
    QTest::newRow("plus") << u"+SUM(A1)"_s << u"'+SUM(A1)"_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
    // A leading sign alone is no reason for the apostrophe: here and in the phone number only
    // digits, separators or spaces follow it.
    QTest::newRow("negative money") << u"-1.234,50"_s << u"-1.234,50"_s;
    QTest::newRow("phone") << u"+90 532 111 22 33"_s << u"+90 532 111 22 33"_s;
    QTest::newRow("time") << u"08:01:00"_s << u"08:01:00"_s;
    // The equals sign counts only as the first character.
    QTest::newRow("name") << u"Ayşe = Işık"_s << u"Ayşe = Işık"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestReportExport::csvCellsNeverFormulas()
{
    QFETCH(QString, cell);
    QFETCH(QString, written);
    // The smallest report the CSV needs: one page with one detail line. The cell under test stands
    // second, so it is also checked behind a separator.
    PreparedReport report;
    report.rowCount = 1;
    report.pages.append(ReportPage{});
    report.pages.first().lines.append(ReportLine{ReportLine::Kind::Detail, {u"1"_s, cell}});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(ReportExport::write(ReportExport::Format::Csv, report, buffer, &error),
             qPrintable(error));
    // chopped(2) takes off the closing line break, which csvFields would keep as part of the last
    // field.
    QCOMPARE(csvFields(QString::fromUtf8(buffer.data()).chopped(2)), (QStringList{u"1"_s, written}));
}

void TestReportExport::xlsxHoldsTheCells()
{
    const QString file = m_dir.filePath(u"liste.xlsx"_s);
    QString error;
    QVERIFY2(ReportExport::writeFile(m_report, file, &error), qPrintable(error));
    const QHash<QString, QString> cells = xlsxCells(file);
    // The heading (institution, title, date), the column heads, then the lines.
    QCOMPARE(cells.value(u"A1"_s), u"VELİNDO GIDA A.Ş."_s);
    QCOMPARE(cells.value(u"A2"_s), u"PERSONEL LİSTESİ"_s);
    QCOMPARE(cells.value(u"A3"_s), u"Tarih : 05.03.2026"_s);
    QCOMPARE(cells.value(u"A4"_s), u"Sıra"_s);
    QCOMPARE(cells.value(u"D4"_s), u"Giriş Saati"_s);
    QCOMPARE(cells.value(u"A5"_s), u"Şirketi : Çağlayan"_s);
    QCOMPARE(cells.value(u"A6"_s), u"1"_s); // a number cell
    QCOMPARE(cells.value(u"B6"_s), u"Ayşe Işık 1"_s);
    QCOMPARE(cells.value(u"C6"_s), u"mola; \"kısa\""_s);
    // The time has to be a text cell. Stored as a spreadsheet time it would come back from
    // xlsxCells as a fraction of a day.
    QCOMPARE(cells.value(u"D6"_s), u"08:01:00"_s);
    QCOMPARE(cells.value(u"A57"_s), u"50 Adet İşlem"_s);
}

void TestReportExport::xlsxRefusesWhatASheetCannotHold()
{
    // A sheet's cell holds 32,767 letters; a longer text must not vanish from a workbook that
    // is reported written.
    PreparedReport report = m_report;
    // 40,000 letters are well over the limit. Only this one cell of the copy is changed, so
    // nothing else can cause the refusal.
    report.pages.first().lines.first().cells = {QString(40000, u'x')};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY(!ReportExport::write(ReportExport::Format::Xlsx, report, buffer, &error));
    QVERIFY2(error.contains(u"32.767"_s), qPrintable(error));
    // The refusal has to come before the first byte reaches the device, or half a workbook would
    // be left behind.
    QVERIFY(buffer.data().isEmpty());
}

void TestReportExport::htmlAndRtfHoldTheTexts_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("html") << u"liste.html"_s;
    QTest::newRow("rtf") << u"liste.rtf"_s;
}

// Both formats end as plain text through plainTextOfHtml, since unrtf turns the RTF into HTML. One
// list of expected texts therefore serves both.
void TestReportExport::htmlAndRtfHoldTheTexts()
{
    QFETCH(QString, fileName);
    const QString file = m_dir.filePath(fileName);
    QString error;
    QVERIFY2(ReportExport::writeFile(m_report, file, &error), qPrintable(error));
    // The RTF is read by another program, so that its escapes are checked by a real reader.
    const QString html = fileName.endsWith(u".rtf"_s) ? run(u"unrtf"_s, {u"--html"_s, file})
                                                      : QString::fromUtf8(readAll(file));
    const QString text = plainTextOfHtml(html);
    for (const QString &expected :
         {u"VELİNDO GIDA A.Ş."_s, u"Tarih : 05.03.2026"_s, u"Giriş Saati"_s, u"Şirketi : Öztürk"_s,
          u"Ayşe Işık 1"_s, u"mola; \"kısa\""_s, u"Ayşe Işık 50"_s, u"50 Adet İşlem"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" in "_s + text.left(400)));
}

// RTF measures paper in twips, 1440 to the inch: 210 mm / 25.4 * 1440 gives 11906 and 297 mm gives
// 16838. The margins of 567 are 10 mm. The backslash that ends the portrait text starts the next
// control word, so a longer number would not match.
void TestReportExport::rtfPaperIsA4_data()
{
    QTest::addColumn<QSizeF>("pageMm");
    QTest::addColumn<QString>("paper");
    QTest::newRow("portrait") << QSizeF(210, 297) << u"\\paperw11906\\paperh16838\\"_s;
    QTest::newRow("landscape") << QSizeF(297, 210)
                               << u"\\paperw16838\\paperh11906\\margl567\\margr567\\margt567"
                                  "\\margb567\\landscape"_s;
}

void TestReportExport::rtfPaperIsA4()
{
    QFETCH(QSizeF, pageMm);
    QFETCH(QString, paper);
    PreparedReport report = m_report;
    // Only the page size is changed; the lines stay those of the sample.
    for (ReportPage &page : report.pages)
        page.sizeMm = pageMm;
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(ReportExport::write(ReportExport::Format::Rtf, report, buffer, &error),
             qPrintable(error));
    // Latin-1 turns each byte into one character, so the control words can be searched for in the
    // raw file.
    const QString rtf = QString::fromLatin1(buffer.data());
    QVERIFY2(rtf.contains(paper), qPrintable(rtf.left(200)));
}

void TestReportExport::imagesOnePerPage_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("bmp") << u"sayfa.bmp"_s;
    QTest::newRow("jpeg") << u"sayfa.jpg"_s;
}

void TestReportExport::imagesOnePerPage()
{
    QFETCH(QString, fileName);
    // A fresh directory for each row, because the files in it are counted.
    QTemporaryDir dir;
    const QString file = dir.filePath(fileName);
    QString error;
    QVERIFY2(ReportExport::writeFile(m_report, file, &error), qPrintable(error));
    // Both suffixes in the table name a known format, so the optional can be read without a check.
    const QStringList names = ReportExport::fileNames(file, *ReportExport::formatOf(file), 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    for (const QString &name : names) {
        const QImage page(name);
        QVERIFY2(!page.isNull(), qPrintable(name));
        // 210 mm / 25.4 * 150 is 1240 pixels and 297 mm gives 1754, both rounded.
        QCOMPARE(page.size(), QSize(1240, 1754)); // A4 at 150 dpi
    }
    // The page number goes before the suffix: sayfa.bmp becomes sayfa-1.bmp.
    QVERIFY(names.first().endsWith(u"/sayfa-1."_s + QFileInfo(fileName).suffix()));
    // A single page keeps the name it was given.
    PreparedReport onePage = m_report;
    onePage.pages.removeLast();
    QTemporaryDir single;
    QVERIFY(ReportExport::writeFile(onePage, single.filePath(fileName), &error));
    QCOMPARE(QDir(single.path()).entryList(QDir::Files), QStringList{fileName});
}

void TestReportExport::unwritableFolderIsTold_data()
{
    QTest::addColumn<QString>("suffix");
    // The rows come from the exporter's own list, so a format added there is tested here as well.
    for (const ReportExport::Format format : ReportExport::allFormats) {
        const QString suffix = ReportExport::suffixOf(format);
        QTest::newRow(qPrintable(suffix)) << suffix;
    }
}

void TestReportExport::unwritableFolderIsTold()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    // A file where the folder should be: no folder can be made there, also for root.
    QFile blocker(dir.filePath(u"kapali"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path leads through the blocker as if it were a folder.
    const QString file = dir.filePath(u"kapali/rapor."_s + suffix);
    QString error;
    QVERIFY(!ReportExport::writeFile(m_report, file, &error));
    QVERIFY2(error.contains(u"klasörüne yazılamıyor"_s), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(dir.filePath(u"kapali"_s))), qPrintable(error));
    // Only the blocker may be left: a failed export must not leave a partial file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"kapali"_s});

    // This folder can be written to, so the refusal can only come from the suffix, and it has its
    // own message.
    QVERIFY(!ReportExport::writeFile(m_report, dir.filePath(u"rapor.doc"_s), &error));
    QVERIFY2(error.contains(u"biçimi bilinmiyor"_s), qPrintable(error));
}

void TestReportExport::preparedReportSavedAndLoaded()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    QList<qsizetype> told;
    // Used for saving and for loading, so the list ends as 1, 2 from the one and 1, 2 from the
    // other.
    const Progress tell([&told](const ProgressStep &step) {
        QCOMPARE(step.total, 2);
        told.append(step.done);
    });
    QVERIFY2(ReportDocument::save(m_report, buffer, &error, tell), qPrintable(error));
    // Opening again puts the position back to the start. It has to be read-only, as opening a
    // QBuffer with WriteOnly alone would clear the saved bytes.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    const std::optional<PreparedReport> loaded = ReportDocument::load(buffer, &error, tell);
    QVERIFY2(loaded, qPrintable(error));
    QCOMPARE(told, (QList<qsizetype>{1, 2, 1, 2}));

    QCOMPARE(loaded->name, m_report.name);
    QCOMPARE(loaded->heading, m_report.heading);
    QCOMPARE(loaded->columnHeads, m_report.columnHeads);
    QCOMPARE(loaded->rowCount, m_report.rowCount);
    QCOMPARE(loaded->lines(), m_report.lines());
    QCOMPARE(loaded->pages.size(), m_report.pages.size());
    for (qsizetype p = 0; p < m_report.pages.size(); ++p) {
        const ReportPage &before = m_report.pages.at(p);
        const ReportPage &after = loaded->pages.at(p);
        QCOMPARE(after.sizeMm, before.sizeMm);
        // A difference in number ends the test here, before the loop reads past the shorter list.
        QCOMPARE(after.items.size(), before.items.size());
        for (qsizetype i = 0; i < before.items.size(); ++i) {
            const ReportItem &a = after.items.at(i);
            const ReportItem &b = before.items.at(i);
            QCOMPARE(a.kind, b.kind);
            QCOMPARE(a.text, b.text);
            QCOMPARE(a.rect, b.rect);
            QCOMPARE(a.font.toString(), b.font.toString());
            QCOMPARE(a.frame, b.frame);
            // A stored image may come back in another pixel format. Both sides are converted so
            // that the colours are compared and not the layout in memory.
            QCOMPARE(a.image.convertToFormat(QImage::Format_RGB32),
                     b.image.convertToFormat(QImage::Format_RGB32));
        }
    }
    // The logo of both pages is stored once.
    QCOMPARE(unpacked(buffer.data()).value(u"images"_s).toArray().size(), 1);
}

// Each row is a broken document with a word its message must hold. In the forged size, the four
// bytes after the first line are where qCompress puts the unpacked length, highest byte first; ff
// ff ff ff claims 4,294,967,295 bytes.
void TestReportExport::damagedDocumentRefused_data()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(ReportDocument::save(m_report, buffer));
    const QByteArray good = buffer.data();

    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QString damaged = u"bozuk"_s;
    QTest::newRow("empty") << QByteArray() << damaged;
    QTest::newRow("not json") << QByteArray("%PDF-1.4") << damaged;
    // The first line is still whole; the packed data breaks off.
    QTest::newRow("cut short") << good.left(good.size() / 2) << damaged;
    // The opposite case: the packed data is whole, but nothing names the format.
    QTest::newRow("no header") << good.mid(good.indexOf('\n') + 1) << damaged;
    // A packed size far beyond any report, which must not be allocated.
    QTest::newRow("forged size") << good.left(good.indexOf('\n') + 1)
                                        + QByteArray("\xff\xff\xff\xffxx")
                                 << u"büyük"_s;
    const QJsonObject root = unpacked(good);
    // If unpacking failed, the rows below would be built from an empty object and be refused for
    // the wrong reason.
    QVERIFY(!root.isEmpty());
    QJsonObject other = root;
    other.insert(u"format"_s, u"x"_s);
    QTest::newRow("another json") << repacked(good, other) << damaged;
    QJsonObject newer = root;
    newer.insert(u"version"_s, 9);
    QTest::newRow("newer version") << repacked(good, newer) << u"sürüm"_s;
    // QJson values are copies, so the changed page has to be put back into the array and the array
    // into the root. The shared root stays as it was, and each row differs from a good document in
    // one place.
    auto withFirstPage = [&](const std::function<void(QJsonObject &)> &change) {
        QJsonObject changed = root;
        QJsonArray pages = changed.value(u"pages"_s).toArray();
        QJsonObject page = pages.at(0).toObject();
        change(page);
        pages[0] = page;
        changed.insert(u"pages"_s, pages);
        return repacked(good, changed);
    };
    QTest::newRow("page too large")
        << withFirstPage([](QJsonObject &page) { page.insert(u"width"_s, 1e9); }) << damaged;
    QTest::newRow("unknown object") << withFirstPage([](QJsonObject &page) {
        QJsonArray items = page.value(u"items"_s).toArray();
        QJsonArray item = items.at(0).toArray();
        // The first element of an item tells its kind, and 7 has to be refused as unknown.
        item[0] = 7;
        items[0] = item;
        page.insert(u"items"_s, items);
    }) << damaged;
    QTest::newRow("short object") << withFirstPage([](QJsonObject &page) {
        // Two values only: the loader must notice that the item ends early instead of reading on.
        page.insert(u"items"_s, QJsonArray{QJsonArray{0, 0}});
    }) << damaged;
}

void TestReportExport::damagedDocumentRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // The buffer reads straight from content, which has to outlive it.
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    QVERIFY(!ReportDocument::load(buffer, &error));
    // Checking the word as well as the refusal shows that the document failed for the reason its
    // row is about.
    QVERIFY2(error.contains(message), qPrintable(error));
}

// Creates the application object that fonts and painting need, then runs the class. The moc file
// is included below because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
