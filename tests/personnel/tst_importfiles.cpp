/*
 * Writes small files into a temporary directory, reads them with ImportFile::read and checks
 * either the table that comes back or the message that refuses the file. Tables are compared as
 * one string, with each cell shown as the line it would give a paste box. The good cases cover CSV
 * quoting and separators, and one set of cells stored both as .xlsx and as .ods; the bad ones
 * cover wrong, damaged and oversized files and a formula without its result. Workbooks come from
 * libxlsxwriter, while the .ods files are hand-written XML rows packed by helpers.
 */
#include "CsvReader.h"
#include "ImportFile.h"
#include "SpreadsheetReader.h"
#include "ZipWriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

// The readers of the import files: what each cell becomes, and the files they refuse.
class TestImportFiles : public QObject
{
    Q_OBJECT

private slots:
    void csv_data();
    void csv();
    void spreadsheetCells_data();
    void spreadsheetCells();
    void badFiles_data();
    void badFiles();

private:
    QString write(const QString &name, const QByteArray &data);
    QString xlsxSample();

    // One directory for all rows, so a later row overwrites an earlier file of the same name. It
    // exists from the start of the test object, which lets badFiles_data build a workbook in it.
    QTemporaryDir m_dir;
};

namespace {

// Rows joined by " / ", cells by "|", each cell as the line it gives a box.
QString shape(const ImportTable &table)
{
    QStringList rows;
    for (const QList<ImportCell> &row : table) {
        QStringList cells;
        for (const ImportCell &cell : row)
            cells << cell.asLine();
        rows << cells.join(u'|');
    }
    return rows.join(u" / "_s);
}

// An .xlsx of `rows` rows of one number each, as its bytes.
QByteArray xlsxRows(const QString &path, int rows)
{
    // Row r holds the number r in its first column. A file that cannot be read back gives a null
    // array.
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows; ++r)
        worksheet_write_number(sheet, lxw_row_t(r), 0, r, nullptr);
    workbook_close(book);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both parts go into the XML as they are, so callers must escape them, as the formula row does
// with &amp; and &quot;.
QByteArray odsCell(const QByteArray &attributes, const QByteArray &text)
{
    return "<table:table-cell " + attributes + "><text:p>" + text + "</text:p></table:table-cell>";
}

} // namespace

QString TestImportFiles::write(const QString &name, const QByteArray &data)
{
    // Returns a null path unless every byte was written, so a half-written file is not mistaken
    // for a case under test.
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

void TestImportFiles::csv_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    QTest::newRow("commas") << QByteArray("Adı,Soyadı\nAyşe,Kaya\n") << u"Adı|Soyadı / Ayşe|Kaya"_s;
    // The header decides: a comma inside a later row is then part of the text.
    QTest::newRow("semicolons, as Turkish spreadsheets write")
        << QByteArray("Adı;Soyadı\r\nAyşe;Kaya, Demir\r\n") << u"Adı|Soyadı / Ayşe|Kaya, Demir"_s;
    // Inside quotes the semicolon is text, a doubled quote is one quote and a line break becomes a
    // blank. The blank already before the break stays, hence the two blanks before "Ad".
    QTest::newRow("quoted separator, doubled quotes and a line break")
        << QByteArray("Adı;Soyadı\n\"Ali; Veli\";\"\"\"Uzun\"\" \nAd\"\n")
        << u"Adı|Soyadı / Ali; Veli|\"Uzun\"  Ad"_s;
    // The mark must not become part of the first caption. Empty lines at the end are dropped, but
    // the empty cells around "Kaya" keep their places. The literal is split because the A of "Adı"
    // would otherwise be read as another hex digit of the last escape.
    QTest::newRow("byte-order mark, empty cells, trailing empty lines")
        << QByteArray("\xEF\xBB\xBF"
                      "Adı,Soyadı,Şirket\n,Kaya,\n\n\n")
        << u"Adı|Soyadı|Şirket / |Kaya|"_s;
    QTest::newRow("no line break at the end") << QByteArray("Adı\nAyşe") << u"Adı / Ayşe"_s;
}

void TestImportFiles::csv()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QString error;
    const std::optional<ImportTable> table = ImportFile::read(write(u"a.csv"_s, data), &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(shape(*table), expected);
}

QString TestImportFiles::xlsxSample()
{
    // One row with one cell per case. The order must match the .ods row in spreadsheetCells and
    // the expected line there; the text formula in the last column exists only here.
    const QString path = m_dir.filePath(u"sample.xlsx"_s);
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format *builtInDate = workbook_add_format(book);
    // Format 14 is a built-in date format that a workbook stores as a bare number without a
    // pattern, so the reader must recognise it by its index.
    format_set_num_format_index(builtInDate, 14);
    lxw_datetime day{2024, 3, 7, 0, 0, 0};
    lxw_datetime lastDay{2025, 12, 31, 0, 0, 0};
    worksheet_write_string(sheet, 0, 0, "Ayşe", nullptr);
    worksheet_write_number(sheet, 0, 1, 12345, nullptr);
    worksheet_write_datetime(sheet, 0, 2, &day, dateFormat);
    worksheet_write_datetime(sheet, 0, 3, &lastDay, builtInDate);
    worksheet_write_number(sheet, 0, 4, 4294967297.0, nullptr);
    worksheet_write_number(sheet, 0, 5, 12.5, nullptr);
    worksheet_write_string(sheet, 0, 6, "07.03.2024", nullptr);
    // The library does not calculate: the last argument is the result saved with the formula, and
    // that is what the reader has to return.
    worksheet_write_formula_num(sheet, 0, 7, "=40+2", nullptr, 42);
    worksheet_write_formula_str(sheet, 0, 8, "=A1&\" K\"", nullptr, "Ayşe K");
    workbook_add_worksheet(book, "İkinci"); // only the first sheet is read
    worksheet_write_string(workbook_get_worksheet_by_name(book, "İkinci"), 0, 0, "x", nullptr);
    // The file is written on closing, so a failure there gives a null path and the caller stops.
    return workbook_close(book) == LXW_NO_ERROR ? path : QString();
}

void TestImportFiles::spreadsheetCells_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << u"xlsx"_s;
    QTest::newRow("ods") << u"ods"_s;
}

// Text, whole and fractional numbers, date cells of a custom and a built-in format, a date
// written as text and formulas with their saved results come out as the lines the paste boxes
// would hold.
void TestImportFiles::spreadsheetCells()
{
    QFETCH(QString, file);
    QString path;
    if (file == u"xlsx"_s) {
        path = xlsxSample();
    } else {
        // The shown text differs from the stored value on purpose: "07.03.24" must come out as
        // 07.03.2024 and "12,5" as 12.5, so the reader has to use the value attributes. The second
        // date also carries a time of midnight, which must not appear in the result.
        const QByteArray row
            = "<table:table-row>" + odsCell("office:value-type=\"string\"", "Ayşe")
              + odsCell("office:value-type=\"float\" office:value=\"12345\"", "12345")
              + odsCell("office:value-type=\"date\" office:date-value=\"2024-03-07\"", "07.03.24")
              + odsCell("office:value-type=\"date\" office:date-value=\"2025-12-31T00:00:00\"",
                        "31.12.25")
              + odsCell("office:value-type=\"float\" office:value=\"4294967297\"", "4294967297")
              + odsCell("office:value-type=\"float\" office:value=\"12.5\"", "12,5")
              + odsCell("office:value-type=\"string\"", "07.03.2024")
              + odsCell("table:formula=\"of:=40+2\" office:value-type=\"float\" "
                        "office:value=\"42\"",
                        "42")
              + "</table:table-row>";
        path = write(u"sample.ods"_s, odsFile(row));
    }
    QVERIFY(!path.isEmpty());
    QString error;
    const std::optional<ImportTable> table = ImportFile::read(path, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(shape(*table),
             file == u"xlsx"_s
                 ? u"Ayşe|12345|07.03.2024|31.12.2025|4294967297|12.5|07.03.2024|42|"
                   "Ayşe K"_s
                 : u"Ayşe|12345|07.03.2024|31.12.2025|4294967297|12.5|07.03.2024|42"_s);
    // The lines alone cannot tell the date cell in column 2 from the same date written as text in
    // column 6, so the kind is checked as well.
    QCOMPARE(table->at(0).at(2).kind, ImportCell::Kind::Date);
}

void TestImportFiles::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");

    const QString notSpreadsheet = u"Dosya okunabilir bir hesap tablosu (.xlsx, .ods) değil."_s;
    QTest::newRow("text named .xlsx")
        << u"a.xlsx"_s << QByteArray("Adı;Soyadı\nAyşe;Kaya\n") << notSpreadsheet;
    ZipWriter other;
    other.add(u"readme.txt"_s, "not a spreadsheet");
    QTest::newRow("a zip of something else") << u"a.ods"_s << other.finish() << notSpreadsheet;
    // The directory of a zip archive stands at its end, so cutting the second half off takes it
    // away.
    QByteArray cut = odsFile("<table:table-row/>");
    cut.chop(cut.size() / 2);
    QTest::newRow("cut short") << u"a.ods"_s << cut << notSpreadsheet;

    // 200 MB of blanks pack into a few hundred kilobytes.
    const QByteArray blanks(200 * 1024 * 1024, ' ');
    ZipWriter bomb;
    bomb.add(u"content.xml"_s, blanks);
    QTest::newRow("zip bomb") << u"bomb.ods"_s << bomb.finish()
                              << u"Dosya açıldığında çok büyük (en çok 64 MB): okunmadı."_s;
    // A workbook part whose packed data is damaged, found by fuzzing: the reader itself aborts
    // the whole program on it.
    QFile damaged(
        QStringLiteral(QT_TESTCASE_SOURCEDIR
                       "/../../tools/fuzz/seeds/fuzz_spreadsheet/damaged-workbook-part.xlsx"));
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QTest::newRow("damaged part") << u"damaged.xlsx"_s << damaged.readAll() << notSpreadsheet;
    // The content is packed from the same 200 MB, but the entry claims 1000 bytes, so a check of
    // the stated size alone would let it through. The lambda runs at once and its result is the
    // row's data.
    QTest::newRow("zip bomb with a forged size") << u"forged.ods"_s << [&blanks] {
        ZipWriter forged;
        forged.add(u"mimetype"_s, "application/vnd.oasis.opendocument.spreadsheet");
        forged.add(u"content.xml"_s, blanks, 1000);
        return forged.finish();
    }() << notSpreadsheet;

    // 25000 rows against a limit of 20000. The workbook below has as many, so both formats are
    // held to the same limit.
    QByteArray rows;
    for (int i = 0; i < 25000; ++i)
        rows += "<table:table-row>" + odsCell("office:value-type=\"float\" office:value=\"1\"", "1")
                + "</table:table-row>";
    QTest::newRow("too many rows")
        << u"rows.ods"_s << odsFile(rows) << u"Dosyada en çok 20000 satır olabilir."_s;
    QTest::newRow("too many rows, xlsx")
        << u"rows.xlsx"_s << xlsxRows(m_dir.filePath(u"made.xlsx"_s), 25000)
        << u"Dosyada en çok 20000 satır olabilir."_s;
    // The reader keeps no text result of an .ods formula: the file is refused, not read as empty.
    QTest::newRow("a formula without its result")
        << u"formula.ods"_s
        << odsFile("<table:table-row>" + odsCell("office:value-type=\"string\"", "Ayşe")
                   + "</table:table-row><table:table-row><table:table-cell/>"
                   + odsCell("table:formula=\"of:=[.A1]&amp;&quot; K&quot;\" "
                             "office:value-type=\"string\" office:string-value=\"Ayşe K\"",
                             "Ayşe K")
                   + "</table:table-row>")
        << u"B2 hücresindeki formülün sonucu dosyada yok; formülleri değerlere çevirip dosyayı"
           " yeniden kaydediniz."_s;
    // Neither byte can occur in UTF-8. The literal is split so that the "e" after the second
    // escape is not read as one more hex digit.
    QTest::newRow("csv not UTF-8") << u"a.csv"_s
                                   << QByteArray("Ad\xFD\nAy\xFE"
                                                 "e\n")
                                   << u"Dosya UTF-8 biçiminde bir metin dosyası değil."_s;
    QTest::newRow("csv quote left open") << u"a.csv"_s << QByteArray("Adı\n\"Ayşe\n")
                                         << u"Dosyanın sonunda tırnağı kapanmamış bir alan var."_s;
    QTest::newRow("another kind of file")
        << u"a.txt"_s << QByteArray("Adı\n") << u"Bu dosya türünden personel alınamaz"_s;
    // 17 MB against the limit of 16 MB. The content is one plain field without any other fault, so
    // size is the reason for the refusal.
    QTest::newRow("too large") << u"big.csv"_s << QByteArray(17 * 1024 * 1024, 'a')
                               << u"Dosya çok büyük: en çok 16 MB okunabilir."_s;
}

void TestImportFiles::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    const QString path = write(name, data);
    QVERIFY(!path.isEmpty());
    QString error;
    const std::optional<ImportTable> table = ImportFile::read(path, &error);
    // If a file is read against expectation, the failure shows the table; value_or keeps the
    // message harmless when there is none.
    QVERIFY2(!table, qPrintable(shape(table.value_or(ImportTable()))));
    // Only the beginning is compared, since a message may go on with details after the part given
    // here.
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestImportFiles)
#include "tst_importfiles.moc"
