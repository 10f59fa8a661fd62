/*
 * Turns the content.xml part of an OpenDocument spreadsheet into cells of a SheetTable. A single
 * QXmlStreamReader moves forward through the part and is passed down by reference:
 * ContentPart::read() looks for the first table, readRow() gathers the cells of one row, and
 * readCell() with readText() consumes one cell. A helper is entered just after its element's start
 * tag and leaves on an end tag, so the caller's loop carries on with what follows. Broken XML, a
 * part that is not there and a numeric cell without a number end the reading by throwing
 * NotReadable.
 */
#include "OdsReader.h"

#include "ZipParts.h"

#include <QXmlStreamReader>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

using NotReadable = SheetTable::NotReadable;

// Blanks written as <text:s text:c="n"/>: a count beyond this is not text anybody typed.
constexpr qint64 kMostBlanks = 1000;

// Compares the local name alone, so a prefix plays no part and the first match in document order
// wins. A missing attribute gives a null string, which looks the same as an empty one to callers
// that test isEmpty().
QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    // A const list: walking a temporary one would copy it for every element.
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == name)
            return a.value().toString();
    }
    return {};
}

// A missing, unreadable, zero or negative count gives 1, so an element stands for at least itself:
// "3" gives 3, "0" and "abc" give 1.
qint64 repeated(const QXmlStreamReader &xml, QStringView name)
{
    bool ok = false;
    const qint64 count = attribute(xml, name).toLongLong(&ok);
    return ok && count > 1 ? count : 1;
}

// atEnd() is also true after a parse error, so the loops here simply stop on broken XML. Calling
// this after a loop is what tells that from a proper end.
void check(const QXmlStreamReader &xml)
{
    if (xml.hasError())
        throw NotReadable();
}

class ContentPart
{
public:
    explicit ContentPart(SheetTable &sheet)
        : m_sheet(sheet)
    {
    }

    void read(QXmlStreamReader &xml)
    {
        bool inTable = false;
        qint64 row = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // Rows are looked for once the first table has started. `row` moves on by the
                // repeat count: a row at 4 repeated 3 times leaves the next one at 7.
                if (!inTable && xml.name() == u"table")
                    inTable = true;
                else if (inTable && xml.name() == u"table-row")
                    row += readRow(xml, row);
            } else if (token == QXmlStreamReader::EndElement && inTable && xml.name() == u"table") {
                break; // only the first sheet
            }
        }
        check(xml);
    }

private:
    // One row element, as many times as it is repeated; returns that number.
    qint64 readRow(QXmlStreamReader &xml, qint64 row)
    {
        // Taken before the loop, because readNext() replaces the attributes of the current
        // element.
        const qint64 times = repeated(xml, u"number-rows-repeated");
        QList<std::pair<qint64, ImportCell>> cells;
        qint64 column = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement
                && (xml.name() == u"table-cell" || xml.name() == u"covered-table-cell")) {
                const qint64 across = repeated(xml, u"number-columns-repeated");
                const ImportCell cell = readCell(xml, row, column);
                // Empty cells are not kept, but `column` still moves past them below, so the cells
                // after a gap keep their place.
                if (cell.kind != ImportCell::Kind::Empty
                    && !(cell.kind == ImportCell::Kind::Text && cell.text.isEmpty())) {
                    // A cell at column 2 repeated 3 times fills 2, 3 and 4, and the next starts at
                    // 5. The run is cut at the first column the sheet does not accept, whatever
                    // the count says.
                    for (qint64 c = column; c < column + across && m_sheet.isInside(0, c); ++c)
                        cells.append({c, cell});
                }
                column += across;
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"table-row") {
                break;
            }
        }
        check(xml);
        // A row without kept cells puts nothing, however often it is repeated. Its count is still
        // returned, so the rows below keep their numbers.
        for (qint64 r = row; r < row + times && !cells.isEmpty(); ++r) {
            for (const auto &[c, cell] : std::as_const(cells)) {
                m_sheet.put(r, c, cell);
            }
        }
        return times;
    }

    // One cell element, read to its end.
    ImportCell readCell(QXmlStreamReader &xml, qint64 row, qint64 column)
    {
        // The attributes have to be read before readText(), which moves the reader off the start
        // tag.
        const QString type = attribute(xml, u"value-type");
        const QString value = attribute(xml, u"value");
        const QString date = attribute(xml, u"date-value");
        const QString boolean = attribute(xml, u"boolean-value");
        // Presence is asked separately because an empty string-value still takes precedence over
        // the paragraphs, and attribute() cannot tell empty from missing.
        const bool hasStringValue
            = xml.attributes().hasAttribute(u"urn:oasis:names:tc:opendocument:xmlns:office:1.0"_s,
                                            u"string-value"_s);
        const QString stringValue = attribute(xml, u"string-value");
        const bool formula = !attribute(xml, u"formula").isEmpty();
        // Read for numbers and dates too, since this is what brings the reader to the cell's end
        // tag.
        const QString text = readText(xml);

        // The stored value counts, not the text shown: a percentage displayed as 25% with the
        // value 0.25 gives 0.25. A missing or malformed value fails the whole reading.
        if (type == u"float"_s || type == u"percentage"_s || type == u"currency"_s) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok)
                throw NotReadable();
            return ImportCell::ofNumber(number);
        }
        if (type == u"date"_s) {
            // The first ten characters drop a time of day: "2024-03-05T08:30:00" gives 2024-03-05.
            // A date that does not parse falls back to the text shown.
            const QDate day = QDate::fromString(date.left(10), u"yyyy-MM-dd"_s);
            return day.isValid() ? ImportCell::ofDate(day) : ImportCell::ofText(text);
        }
        if (type == u"boolean"_s)
            return ImportCell::ofText(boolean == u"true"_s || boolean == u"1"_s ? u"TRUE"_s
                                                                                : u"FALSE"_s);
        if (type == u"string"_s && hasStringValue)
            return ImportCell::ofText(stringValue);
        // Without a type and a text the formula has no saved result to take, so its position is
        // noted on the sheet instead of passing it over silently.
        if (type.isEmpty() && formula && text.isEmpty()) {
            m_sheet.noteFormulaWithoutResult(row, column);
            return {};
        }
        // A string, a time as shown, or a cell that only holds text.
        return ImportCell::ofText(text);
    }

    // The text of a cell's paragraphs, one line each; comments on the cell are left out.
    QString readText(QXmlStreamReader &xml)
    {
        QString text;
        int paragraphs = 0;
        // Characters count while this is above 0, which keeps the indentation between elements out
        // of the text.
        int inParagraph = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = xml.name();
                if (name == u"annotation") {
                    // Jumps to the comment's end tag; its own paragraphs would otherwise be joined
                    // to the cell's text.
                    xml.skipCurrentElement();
                } else if (name == u"p" || name == u"h") {
                    // The break goes before each paragraph but the first, so "a" and "b" give
                    // "a\nb" with nothing trailing.
                    if (paragraphs++ > 0)
                        text += u'\n';
                    ++inParagraph;
                } else if (name == u"s" && inParagraph > 0) {
                    bool ok = false;
                    const qint64 count = attribute(xml, u"c").toLongLong(&ok);
                    // A missing count or 0 gives one blank, 5 gives five, and 5000 is cut to
                    // kMostBlanks.
                    text += QString(qBound<qint64>(1, ok ? count : 1, kMostBlanks), u' ');
                } else if (name == u"tab" && inParagraph > 0) {
                    text += u' ';
                } else if (name == u"line-break" && inParagraph > 0) {
                    text += u'\n';
                }
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = xml.name();
                if (name == u"p" || name == u"h")
                    --inParagraph;
                else if (name == u"table-cell" || name == u"covered-table-cell")
                    break;
            } else if (token == QXmlStreamReader::Characters && inParagraph > 0) {
                // Only the paragraph depth is checked, so text inside nested elements such as
                // spans is taken as well.
                text += xml.text();
            }
        }
        check(xml);
        return text;
    }

    SheetTable &m_sheet;
};

} // namespace

namespace OdsReader {

bool read(const ZipParts &parts, SheetTable &sheet, QString *error)
{
    return sheet.read(
        [&] {
            const std::optional<QByteArray> content = parts.read(u"content.xml"_s);
            if (!content)
                throw NotReadable();
            QXmlStreamReader xml(*content);
            ContentPart(sheet).read(xml);
        },
        error);
}

} // namespace OdsReader
