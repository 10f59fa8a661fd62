/*
 * Checks what the import reader makes of .csv, .xlsx and .ods files, and with which message it
 * refuses a file. Each data row supplies file content, mostly as bytes built in memory; the test
 * writes it into a temporary folder and passes the path to ImportFile::read. A table that was read
 * is flattened by shape into one line of text for comparison, while a refusal must give no table
 * and an error that begins with the expected message. Hand-written sheet XML covers forms that a
 * writing library would not produce.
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
    void xlsxCellKinds_data();
    void xlsxCellKinds();
    void odsCellKinds_data();
    void odsCellKinds();
    void badFiles_data();
    void badFiles();

private:
    // Returns the full path, or an empty one when the file could not be opened or written
    // completely.
    QString write(const QString &name, const QByteArray &data);
    QString xlsxSample();

    // Shared by all the tests and removed with the test object. Names such as a.csv are reused:
    // opening for writing empties the earlier file first.
    QTemporaryDir m_dir;
};

namespace {

// Rows joined by " / ", cells by "|", each cell as the line it gives a box.
QString shape(const ImportTable &table)
{
    // Empty cells and rows stay visible in the result: a row with two empty cells before 1 becomes
    // "||1", and an empty row between two others leaves " /  / ".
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
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // Row r holds the number r in its first column, so each row has a value and none can be
    // dropped as empty.
    for (int r = 0; r < rows; ++r)
        worksheet_write_number(sheet, lxw_row_t(r), 0, r, nullptr);
    // The library writes the file when the workbook is closed, so reading it back must come after
    // this call.
    workbook_close(book);
    QFile file(path);
    // Empty bytes mean the file could not be opened again.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both parts go into the XML as they are, so callers escape them themselves, as with &amp; and
// &quot; in the formulas, and may pass markup such as spans as the text.
QByteArray odsCell(const QByteArray &attributes, const QByteArray &text)
{
    return "<table:table-cell " + attributes + "><text:p>" + text + "</text:p></table:table-cell>";
}

} // namespace

QString TestImportFiles::write(const QString &name, const QByteArray &data)
{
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
    // Inside quotes, a separator is text, a doubled quote is one quote and a line break becomes a
    // blank, since a cell must fit on one line of a box. The blank before the break stays, which
    // is why two blanks stand before Ad.
    QTest::newRow("quoted separator, doubled quotes and a line break")
        << QByteArray("Adı;Soyadı\n\"Ali; Veli\";\"\"\"Uzun\"\" \nAd\"\n")
        << u"Adı|Soyadı / Ali; Veli|\"Uzun\"  Ad"_s;
    // The literal is split after the mark because a hex escape would otherwise take the A of Adı
    // as a further digit. The final comma yields an empty third cell, and the empty lines at the
    // end yield no rows.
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
    // The file's ending picks the reader, so the name must end in .csv here.
    const std::optional<ImportTable> table = ImportFile::read(write(u"a.csv"_s, data), &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(shape(*table), expected);
}

QString TestImportFiles::xlsxSample()
{
    const QString path = m_dir.filePath(u"sample.xlsx"_s);
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    // One date cell gets a format spelled out in the file and the next a format known by its
    // number alone. The reader has to recognise both as dates, because the cells themselves hold
    // plain numbers.
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format *builtInDate = workbook_add_format(book);
    format_set_num_format_index(builtInDate, 14);
    lxw_datetime day{2024, 3, 7, 0, 0, 0};
    lxw_datetime lastDay{2025, 12, 31, 0, 0, 0};
    worksheet_write_string(sheet, 0, 0, "Ayşe", nullptr);
    worksheet_write_number(sheet, 0, 1, 12345, nullptr);
    worksheet_write_datetime(sheet, 0, 2, &day, dateFormat);
    worksheet_write_datetime(sheet, 0, 3, &lastDay, builtInDate);
    // This is 2 to the power of 32, plus 1; a reader that narrowed it to 32 bits would return 1.
    worksheet_write_number(sheet, 0, 4, 4294967297.0, nullptr);
    worksheet_write_number(sheet, 0, 5, 12.5, nullptr);
    // The same day as the third cell, but as text: it must pass through unchanged.
    worksheet_write_string(sheet, 0, 6, "07.03.2024", nullptr);
    // The library does not calculate formulas, so the result to be saved with each one is given by
    // hand.
    worksheet_write_formula_num(sheet, 0, 7, "=40+2", nullptr, 42);
    worksheet_write_formula_str(sheet, 0, 8, "=A1&\" K\"", nullptr, "Ayşe K");
    workbook_add_worksheet(book, "İkinci"); // only the first sheet is read
    // Gives the second sheet a value that would show up in the compared text if that sheet were
    // read too.
    worksheet_write_string(workbook_get_worksheet_by_name(book, "İkinci"), 0, 0, "x", nullptr);
    // An error on closing means there is no usable file; the caller sees it as an empty path.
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
        // The shown texts differ from the stored values on purpose: "07.03.24" against 2024-03-07,
        // and "12,5" against 12.5. The expected line can only come from the stored values.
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
              + odsCell("table:formula=\"of:=[.A1]&amp;&quot; K&quot;\" "
                        "office:value-type=\"string\" office:string-value=\"Ayşe K\"",
                        "Ayşe K")
              + "</table:table-row>";
        path = write(u"sample.ods"_s, odsFile(row));
    }
    QVERIFY(!path.isEmpty());
    QString error;
    const std::optional<ImportTable> table = ImportFile::read(path, &error);
    QVERIFY2(table, qPrintable(error));
    // One expected line serves both formats, so the same sheet must give the same table whichever
    // way it was saved.
    QCOMPARE(shape(*table),
             u"Ayşe|12345|07.03.2024|31.12.2025|4294967297|12.5|07.03.2024|42|Ayşe K"_s);
    // The date cell and the text "07.03.2024" look alike in shape, so the kind has to be checked
    // separately.
    QCOMPARE(table->at(0).at(2).kind, ImportCell::Kind::Date);
}

void TestImportFiles::xlsxCellKinds_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<QString>("expected");
    // Wraps cells in a sheet of a single row; cases with several rows write their XML out or
    // extend this one.
    const auto row = [](const QByteArray &cells, int r = 1) {
        return "<sheetData><row r=\"" + QByteArray::number(r) + "\">" + cells
               + "</row></sheetData>";
    };
    // A cell's s attribute counts from 0 into cellXfs: 0 is a plain number, 1 the custom format
    // dd.mm.yyyy and 2 the built-in date format 14.
    const QByteArray dateStyle = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode="
                                 "\"dd.mm.yyyy\"/></numFmts><cellXfs count=\"3\"><xf numFmtId="
                                 "\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs>";
    // Written by many tools instead of shared strings.
    QTest::newRow("inline strings")
        << row("<c r=\"A1\" t=\"inlineStr\"><is><t>Ayşe</t></is></c>"
               "<c r=\"B1\" t=\"inlineStr\"><is><r><t>Ka</t></r><r><rPr><b/></rPr>"
               "<t xml:space=\"preserve\">ya </t></r><rPh><t>x</t></rPh></is></c>")
        << QByteArray() << QByteArray() << u"Ayşe|Kaya "_s;
    // The value is an index from 0 into the shared strings: A1 holds 1 and gets the second entry,
    // B1 holds 0 and gets the first. The runs "Ka" and "ya" are joined, and the phonetic text is
    // left out.
    QTest::newRow("shared strings, rich and phonetic")
        << row("<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>")
        << QByteArray("<si><t>Ayşe</t></si><si><r><t>Ka</t></r><r><t>ya</t></r>"
                      "<rPh sb=\"0\" eb=\"1\"><t>カヤ</t></rPh></si>")
        << QByteArray() << u"Kaya|Ayşe"_s;
    // A string stored in the cell itself is read alike with and without a formula beside it; the
    // formula's own text never reaches the table.
    QTest::newRow("plain and formula strings")
        << row("<c r=\"A1\" t=\"str\"><v>Ayşe</v></c>"
               "<c r=\"B1\" t=\"str\"><f>A1&amp;\" K\"</f><v>Ayşe K</v></c>")
        << QByteArray() << QByteArray() << u"Ayşe|Ayşe K"_s;
    QTest::newRow("numbers, plain and of formulas")
        << row("<c r=\"A1\"><v>500</v></c><c r=\"B1\" t=\"n\"><v>12.5</v></c>"
               "<c r=\"C1\"><f>40+2</f><v>42</v></c><c r=\"D1\"><v>4294967297</v></c>")
        << QByteArray() << QByteArray() << u"500|12.5|42|4294967297"_s;
    // The stored 1 and 0 come out as TRUE and FALSE, the same words the .ods reader gives.
    QTest::newRow("booleans, plain and of formulas")
        << row("<c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><f>1=2</f><v>0</v></c>")
        << QByteArray() << QByteArray() << u"TRUE|FALSE"_s;
    // The format alone decides: 45358 is 07.03.2024 under style 1 but stays 45358 under style 0.
    // An ISO cell that holds just a time has no day to write, so it is kept as it stands.
    QTest::newRow("dates: ISO cells and numbers in date formats")
        << row("<c r=\"A1\" t=\"d\"><v>2024-03-07</v></c>"
               "<c r=\"B1\" t=\"d\"><v>2025-12-31T00:00:00</v></c>"
               "<c r=\"C1\" s=\"1\"><v>45358</v></c><c r=\"D1\" s=\"2\"><v>46022</v></c>"
               "<c r=\"E1\" s=\"0\"><v>45358</v></c><c r=\"F1\" t=\"d\"><v>T10:30:00</v></c>")
        << QByteArray() << dateStyle
        << u"07.03.2024|31.12.2025|07.03.2024|31.12.2025|45358|T10:30:00"_s;
    // Without addresses, position follows from order: each cell is one column after the last, and
    // each row one below the previous.
    QTest::newRow("cells and rows without their addresses")
        << QByteArray("<sheetData><row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>5</v></c>"
                      "</row><row><c t=\"inlineStr\"><is><t>b</t></is></c></row></sheetData>")
        << QByteArray() << QByteArray() << u"a|5 / b"_s;
    // A1 has a format and no value, and B1 an empty string: both are empty cells that still hold
    // their place before C1. Row 2 is absent from the file but appears as an empty row, so B3
    // keeps its row number.
    QTest::newRow("empty and formatted cells, a gap of rows")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" t=\"str\">"
                      "<v></v></c><c r=\"C1\"><v>1</v></c></row><row r=\"3\"><c r=\"B3\">"
                      "<v>2</v></c></row></sheetData>")
        << QByteArray() << dateStyle << u"||1 /  / |2"_s;
    // The declared size is no promise: the cells say where they are.
    QTest::newRow("a declared size smaller than the sheet")
        << "<dimension ref=\"A1\"/>"
               + row("<c r=\"A1\" t=\"inlineStr\"><is><t>Adı</t></is></c>"
                     "<c r=\"B1\" t=\"inlineStr\"><is><t>Soyadı</t></is></c>")
                     .replace("</sheetData>", "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is>"
                                              "<t>Ali</t></is></c><c r=\"B2\"><v>7</v></c></row>"
                                              "</sheetData>")
        << QByteArray() << QByteArray() << u"Adı|Soyadı / Ali|7"_s;
    // The declared 900000 rows exceed the 20000 allowed, yet the file is read, since the limit
    // applies to cells that are really there.
    QTest::newRow("a declared size larger than the limits")
        << "<dimension ref=\"A1:ZZ900000\"/>"
               + row("<c r=\"A1\" t=\"inlineStr\"><is><t>Adı</t></is></c>")
        << QByteArray() << QByteArray() << u"Adı"_s;
}

// Every kind of cell an .xlsx may hold, in files made by hand as the smaller writers make them.
void TestImportFiles::xlsxCellKinds()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, strings);
    QFETCH(QByteArray, styles);
    QFETCH(QString, expected);
    QString error;
    const std::optional<ImportTable> table
        = ImportFile::read(write(u"kinds.xlsx"_s, xlsxFile(sheet, strings, styles)), &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(shape(*table), expected);
}

void TestImportFiles::odsCellKinds_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("expected");
    const auto row = [](const QByteArray &cells, const QByteArray &attributes = {}) {
        return "<table:table-row " + attributes + ">" + cells + "</table:table-row>";
    };
    // Booleans, currencies and percentages come from the stored value, so "%50" gives 0.5 and
    // "12,50 TL" gives 12.5. A time is taken from its shown text, 10:30, not from PT10H30M00S.
    QTest::newRow("booleans, currencies, percentages, times")
        << row(odsCell("office:value-type=\"boolean\" office:boolean-value=\"true\"", "DOĞRU")
               + odsCell("office:value-type=\"currency\" office:currency=\"TRY\" "
                         "office:value=\"12.5\"",
                         "12,50 TL")
               + odsCell("office:value-type=\"percentage\" office:value=\"0.5\"", "%50")
               + odsCell("office:value-type=\"time\" office:time-value=\"PT10H30M00S\"", "10:30")
               + odsCell("table:formula=\"of:=1=2\" office:value-type=\"boolean\" "
                         "office:boolean-value=\"false\"",
                         "YANLIŞ"))
        << u"TRUE|12.5|0.5|10:30|FALSE"_s;
    // text:s with a count of 2 gives two blanks and a tab gives one. Paragraphs are joined by a
    // blank, a comment's text is skipped, and a cell without a value type falls back on its text.
    QTest::newRow("texts: blanks, spans, paragraphs, a comment, no value type")
        << row(odsCell("office:value-type=\"string\"",
                       "Ay<text:span>şe</text:span><text:s text:c=\"2\"/>K<text:tab/>L")
               + "<table:table-cell office:value-type=\"string\"><office:annotation><text:p>not"
                 "</text:p></office:annotation><text:p>a</text:p><text:p>b</text:p>"
                 "</table:table-cell>"
               + odsCell({}, "türsüz"))
        << u"Ayşe  K L|a b|türsüz"_s;
    // The first row counts twice: x, x, 3, the empty cell covered by the span, y. The filler after
    // it repeats an empty row 1048570 times and must be dropped unexpanded; counted as rows, it
    // would break the limit of 20000.
    QTest::newRow("repeated rows and cells, a covered cell")
        << row("<table:table-cell table:number-columns-repeated=\"2\" "
               "office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
               "<table:table-cell table:number-columns-spanned=\"2\" "
               "office:value-type=\"float\" office:value=\"3\"><text:p>3</text:p>"
               "</table:table-cell><table:covered-table-cell/>"
                   + odsCell("office:value-type=\"string\"", "y"),
               "table:number-rows-repeated=\"2\"")
               + row("<table:table-cell table:number-columns-repeated=\"1024\"/>",
                     "table:number-rows-repeated=\"1048570\"")
        << u"x|x|3||y / x|x|3||y"_s;
    // Empty rows are dropped at the end of a sheet but kept before a value, so c stays in the
    // third row, where the file has it.
    QTest::newRow("empty rows before the first value")
        << row("<table:table-cell/>", "table:number-rows-repeated=\"2\"")
               + row(odsCell("office:value-type=\"string\"", "c"))
        << u" /  / c"_s;
}

// Every kind of cell an .ods may hold, and the repetitions it saves space with.
void TestImportFiles::odsCellKinds()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, expected);
    QString error;
    const std::optional<ImportTable> table = ImportFile::read(write(u"kinds.ods"_s, odsFile(rows)),
                                                              &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(shape(*table), expected);
}

void TestImportFiles::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");

    // The general refusal, shared by the cases whose content cannot be read as a spreadsheet,
    // whatever the cause.
    const QString notSpreadsheet = u"Dosya okunabilir bir hesap tablosu (.xlsx, .ods) değil."_s;
    QTest::newRow("text named .xlsx")
        << u"a.xlsx"_s << QByteArray("Adı;Soyadı\nAyşe;Kaya\n") << notSpreadsheet;
    // A valid archive under an .ods name, but without the parts of a spreadsheet: being a zip is
    // not enough.
    ZipWriter other;
    other.add(u"readme.txt"_s, "not a spreadsheet");
    QTest::newRow("a zip of something else") << u"a.ods"_s << other.finish() << notSpreadsheet;
    QByteArray cut = odsFile("<table:table-row/>");
    // A zip keeps its directory at the end, so dropping the second half leaves the entries without
    // it.
    cut.chop(cut.size() / 2);
    QTest::newRow("cut short") << u"a.ods"_s << cut << notSpreadsheet;

    // 200 MB of blanks pack into a few hundred kilobytes.
    const QByteArray blanks(200 * 1024 * 1024, ' ');
    ZipWriter bomb;
    bomb.add(u"content.xml"_s, blanks);
    // The size is stated truthfully here, so the refusal can name the 64 MB limit that 200 MB
    // exceeds.
    QTest::newRow("zip bomb") << u"bomb.ods"_s << bomb.finish()
                              << u"Dosya açıldığında çok büyük (en çok 64 MB): okunmadı."_s;
    // A workbook part whose packed data is damaged, found by fuzzing: the reader itself aborts
    // the whole program on it.
    QFile damaged(
        QStringLiteral(QT_TESTCASE_SOURCEDIR
                       "/../../tools/fuzz/seeds/fuzz_spreadsheet/damaged-workbook-part.xlsx"));
    // Without this check, a missing sample would give empty bytes, which could be refused with the
    // same message, and the row would pass without testing the damaged part.
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QTest::newRow("damaged part") << u"damaged.xlsx"_s << damaged.readAll() << notSpreadsheet;
    // A directory whose count says 0 entries holds more, one of them packed into 2 GB, found by
    // fuzzing: the unpacker reads them all and made room for that size.
    QFile longer(QStringLiteral(QT_TESTCASE_SOURCEDIR
                                "/../../tools/fuzz/seeds/fuzz_spreadsheet/"
                                "regression-directory-longer-than-its-count.xlsx"));
    QVERIFY(longer.open(QIODevice::ReadOnly));
    QTest::newRow("a directory longer than its count")
        << u"longer.xlsx"_s << longer.readAll() << notSpreadsheet;
    // The entry claims 1000 bytes but holds 200 MB. The claim is under the 64 MB limit, so the
    // general message is expected instead of the one about size. The lambda is called at once, to
    // build the bytes within the row.
    QTest::newRow("zip bomb with a forged size") << u"forged.ods"_s << [&blanks] {
        ZipWriter forged;
        forged.add(u"mimetype"_s, "application/vnd.oasis.opendocument.spreadsheet");
        forged.add(u"content.xml"_s, blanks, 1000);
        return forged.finish();
    }() << notSpreadsheet;

    QByteArray rows;
    // The rows are written out one by one and each holds a value, so all 25000 count towards the
    // limit.
    for (int i = 0; i < 25000; ++i)
        rows += "<table:table-row>" + odsCell("office:value-type=\"float\" office:value=\"1\"", "1")
                + "</table:table-row>";
    QTest::newRow("too many rows")
        << u"rows.ods"_s << odsFile(rows) << u"Dosyada en çok 20000 satır olabilir."_s;
    // The workbook is built under its own name and handed on as bytes; the test then writes them
    // to rows.xlsx like the data of any other row.
    QTest::newRow("too many rows, xlsx")
        << u"rows.xlsx"_s << xlsxRows(m_dir.filePath(u"made.xlsx"_s), 25000)
        << u"Dosyada en çok 20000 satır olabilir."_s;
    // A file written by a program that never computed its formulas: refused, not read as empty.
    QTest::newRow("a formula without its result")
        << u"formula.ods"_s
        << odsFile("<table:table-row>" + odsCell("office:value-type=\"string\"", "Ayşe")
                   + "</table:table-row><table:table-row><table:table-cell/>"
                   + "<table:table-cell table:formula=\"of:=[.A1]&amp;&quot; K&quot;\"/>"
                   + "</table:table-row>")
        << u"B2 hücresindeki formülün sonucu dosyada yok; formülleri değerlere çevirip dosyayı"
           " yeniden kaydediniz."_s;
    // C2 has a formula but no value element. Reading it as empty would silently lose data, so the
    // message names the cell to correct.
    QTest::newRow("a formula without its result, xlsx")
        << u"formula.xlsx"_s
        << xlsxFile("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\">"
                    "<c r=\"C2\"><f>A1+1</f></c></row></sheetData>")
        << u"C2 hücresindeki formülün sonucu dosyada yok; formülleri değerlere çevirip dosyayı"
           " yeniden kaydediniz."_s;
    // The stored error text is repeated in the message together with the cell's address, which
    // comes from the file: B4, although it is the first cell present.
    QTest::newRow("an error value")
        << u"error.xlsx"_s
        << xlsxFile("<sheetData><row r=\"4\"><c r=\"B4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                    "</row></sheetData>")
        << u"B4 hücresinde bir hata değeri var (#DIV/0!); hücreyi düzeltip dosyayı yeniden"
           " kaydediniz."_s;
    // Index 3 points past a list of one string. The whole file is refused; the cell is not read as
    // empty.
    QTest::newRow("a shared string that is not there")
        << u"strings.xlsx"_s
        << xlsxFile("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>"
                    "</sheetData>",
                    "<si><t>a</t></si>")
        << notSpreadsheet;
    QTest::newRow("a workbook without its sheet") << u"nosheet.xlsx"_s << [] {
        ZipWriter zip;
        zip.add(u"[Content_Types].xml"_s, "<Types/>");
        return zip.finish();
    }() << notSpreadsheet;
    // The file holds just two rows, but the second is numbered 25000. The limit applies to the
    // row's position, because the gap would have to be filled with empty rows.
    QTest::newRow("a row past the limit, xlsx")
        << u"far.xlsx"_s
        << xlsxFile("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"25000\">"
                    "<c r=\"A25000\"><v>1</v></c></row></sheetData>")
        << u"Dosyada en çok 20000 satır olabilir."_s;
    // The bytes FD and FE never occur in UTF-8. The second literal is split so that the e after FE
    // is not read as part of the hex escape.
    QTest::newRow("csv not UTF-8") << u"a.csv"_s
                                   << QByteArray("Ad\xFD\nAy\xFE"
                                                 "e\n")
                                   << u"Dosya UTF-8 biçiminde bir metin dosyası değil."_s;
    // The quote opens in the second line and the file ends inside it, so the rest of the text
    // cannot be divided into cells with certainty.
    QTest::newRow("csv quote left open") << u"a.csv"_s << QByteArray("Adı\n\"Ayşe\n")
                                         << u"Dosyanın sonunda tırnağı kapanmamış bir alan var."_s;
    QTest::newRow("another kind of file")
        << u"a.txt"_s << QByteArray("Adı\n") << u"Bu dosya türünden personel alınamaz"_s;
    // One megabyte over the limit and otherwise plain ASCII, so the size is the one reason to
    // refuse it.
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
    // If a file is read against expectation, the failure output shows the table it gave; value_or
    // supplies an empty one when there is none.
    QVERIFY2(!table, qPrintable(shape(table.value_or(ImportTable()))));
    // Compares the beginning alone, so a message may go on with further details, as the one for an
    // unsupported kind of file can.
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

// The readers need no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestImportFiles)
#include "tst_importfiles.moc"
