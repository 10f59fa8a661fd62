/*
 * Turns the bytes of a CSV file into rows of cells in one pass over the decoded text. read()
 * checks the size, decodes, and takes the separator from separatorOf() before its loop starts. In
 * the loop characters gather in `field`, endField() moves them into `row`, and endRow() moves that
 * into the table. A failure gives an empty optional, never the rows read so far.
 */
#include "CsvReader.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace CsvReader {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Rows go only from the end, so an empty row between filled ones keeps its index. A line of bare
// separators counts as empty, one holding "" does not, as that is a text cell.
void dropTrailingEmptyRows(ImportTable &table)
{
    const auto isEmpty = [](const QList<ImportCell> &row) {
        return std::all_of(row.cbegin(), row.cend(), [](const ImportCell &cell) {
            return cell.kind == ImportCell::Kind::Empty;
        });
    };
    while (!table.isEmpty() && isEmpty(table.constLast()))
        table.removeLast();
}

} // namespace

// Counts on raw bytes, which works because UTF-8 uses no ASCII byte inside a longer character. A
// doubled quote flips `quoted` twice and changes nothing. A tie, or no separator at all, gives a
// comma.
char separatorOf(QByteArrayView data)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool quoted = false;
    for (const char c : data) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

std::optional<ImportTable> read(QByteArrayView data, const ImportLimits &limits, QString *error)
{
    if (data.size() > limits.fileBytes) {
        fail(error, u"Dosya çok büyük: en çok %1 MB okunabilir."_s.arg(limits.fileBytes >> 20));
        return std::nullopt;
    }
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    // Stateless makes a character cut off at the end of the data an error instead of a remainder
    // kept for another call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError()) {
        fail(error, u"Dosya UTF-8 biçiminde bir metin dosyası değil."_s);
        return std::nullopt;
    }
    const QChar separator = QLatin1Char(separatorOf(data));

    ImportTable table;
    QList<ImportCell> row;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    const auto endField = [&] {
        if (row.size() < limits.columns)
            row.append(field.isEmpty() && !wasQuoted ? ImportCell() : ImportCell::ofText(field));
        field.clear();
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        table.append(std::move(row));
        row = {};
        // The row is already in the table here, so exactly `limits.rows` rows pass and the next
        // one fails.
        return table.size() <= limits.rows;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < text.size() && text.at(i + 1) == u'"')
                field += text.at(++i);
            else
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
            wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one break; taken as two it would add an empty row after every line.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            if (!endRow()) {
                fail(error, u"Dosyada en çok %1 satır olabilir."_s.arg(limits.rows));
                return std::nullopt;
            }
        } else {
            field += c;
        }
    }
    if (quoted) {
        fail(error, u"Dosyanın sonunda tırnağı kapanmamış bir alan var."_s);
        return std::nullopt;
    }
    // Takes in a last line that has no line break; after a final break nothing is pending and no
    // row is added.
    if ((!field.isEmpty() || wasQuoted || !row.isEmpty()) && !endRow()) {
        fail(error, u"Dosyada en çok %1 satır olabilir."_s.arg(limits.rows));
        return std::nullopt;
    }
    dropTrailingEmptyRows(table);
    return table;
}

} // namespace CsvReader
