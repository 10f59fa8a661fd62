// The spreadsheet import's file readers on the largest file they take: 20,000 rows of the
// thirteen boxes, as an .xlsx of shared strings (libxlsxwriter), an .xlsx of inline strings and
// an .ods, each read from memory several times.
//
//   bench_importfile [--rows N] [--runs N]

#include "BenchTiming.h"
#include "SpreadsheetReader.h"
#include "ZipWriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each cell its own text, so the shared string table gets no repeats to save on. The
// underscore keeps row 1, column 12 ("Ad1_12") apart from row 11, column 2 ("Ad11_2").
QByteArray cellText(int row, int column)
{
    return "Ad" + QByteArray::number(row) + '_' + QByteArray::number(column);
}

// libxlsxwriter writes to a path, so the workbook goes to disk and is read back into memory. The
// result is empty if the file cannot be opened.
QByteArray sharedStringsXlsx(const QString &path, int rows)
{
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 13; ++c) {
            // Columns 0, 3, 6, 9 and 12 hold numbers and the other eight hold text; the three
            // builders keep the same pattern, so their times compare. Row 2, column 3 holds 2 * 13
            // + 3 = 29.
            if (c % 3 == 0)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), r * 13 + c, nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       cellText(r, c).constData(), nullptr);
        }
    }
    // Closing is what writes the file and frees the workbook, so it must come before the read
    // below.
    workbook_close(book);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray inlineStringsXlsx(int rows)
{
    QByteArray sheet = "<sheetData>";
    for (int r = 0; r < rows; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < 13; ++c) {
            // Cell references count rows from one while r counts from zero, hence r + 1, the same
            // number as in the row element.
            const QByteArray at = importColumnName(c).toLatin1() + QByteArray::number(r + 1);
            sheet += c % 3 == 0
                         ? "<c r=\"" + at + "\"><v>" + QByteArray::number(r * 13 + c) + "</v></c>"
                         : "<c r=\"" + at + "\" t=\"inlineStr\"><is><t>" + cellText(r, c)
                               + "</t></is></c>";
        }
        sheet += "</row>";
    }
    return xlsxFile(sheet + "</sheetData>");
}

// Cells here carry no reference: a cell's place follows from its order, so leaving one out would
// shift the rest of the row.
QByteArray ods(int rows)
{
    QByteArray table;
    for (int r = 0; r < rows; ++r) {
        table += "<table:table-row>";
        for (int c = 0; c < 13; ++c) {
            // A number is written twice, as the typed value in the attribute and as the displayed
            // text in the paragraph.
            const QByteArray n = QByteArray::number(r * 13 + c);
            table += c % 3 == 0 ? "<table:table-cell office:value-type=\"float\" office:value=\""
                                      + n + "\"><text:p>" + n + "</text:p></table:table-cell>"
                                : "<table:table-cell office:value-type=\"string\"><text:p>"
                                      + cellText(r, c) + "</text:p></table:table-cell>";
        }
        table += "</table:table-row>";
    }
    return odsFile(table);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(u"rows"_s, u"Rows of the file."_s, u"N"_s, u"19999"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"Reads of each file."_s, u"N"_s, u"5"_s);
    parser.addOptions({rowsOption, runsOption});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    const int runs = parser.value(runsOption).toInt();
    QTextStream out(stdout);

    QTemporaryDir folder;
    const QByteArray shared = sharedStringsXlsx(folder.filePath(u"shared.xlsx"_s), rows);
    // Times one file that is already built: the bytes are made before the call, so only reading
    // them is measured. A run that yields no table returns false to timeRuns, and the reader's
    // message is printed in place of the times.
    const auto time = [&](const QString &name, const QByteArray &data) {
        qsizetype read = -1;
        QString error;
        const auto times = timeRuns(runs, [&] {
            // Each run parses the whole file again, and read keeps the row count of the latest
            // one.
            const auto table = SpreadsheetReader::read(data, ImportLimits{}, &error);
            read = table ? table->size() : -1;
            return table.has_value();
        });
        if (!times)
            out << name << ": " << error << Qt::endl;
        else
            out << name << " (" << data.size() / 1024 << " KB, " << read
                << " rows): " << times->text() << Qt::endl;
    };
    time(u".xlsx, shared strings"_s, shared);
    time(u".xlsx, inline strings"_s, inlineStringsXlsx(rows));
    time(u".ods"_s, ods(rows));
    return 0;
}
