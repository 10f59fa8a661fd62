/*
 * Reads the first sheet of an .xlsx workbook into a SheetTable. Relationship parts lead from the
 * archive to the workbook and from there to the sheet, the shared strings and the styles; strings
 * and styles are loaded whole before the sheet, because its cells refer to both by index.
 * SheetPart then streams the cells and turns each into text, number or date. Helpers report a
 * broken file by throwing NotReadable, which SheetTable::read turns into a message, so no helper
 * passes an error back.
 */
#include "XlsxReader.h"

#include "ZipParts.h"

#include <QHash>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using NotReadable = SheetTable::NotReadable;

// Element and attribute names without their prefix: the transitional and the strict forms of
// the format use other namespaces for the same names.
bool is(const QXmlStreamReader &xml, QStringView name)
{
    return xml.name() == name;
}

QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    // A const list: walking a temporary one would copy it for every element.
    const QXmlStreamAttributes attributes = xml.attributes();
    // A missing attribute gives an empty string, which callers cannot tell from one that is
    // present but empty.
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == name)
            return a.value().toString();
    }
    return {};
}

// The relationship id of a <sheet>, the attribute "id" of the relationships namespace.
QString relationId(const QXmlStreamReader &xml)
{
    // A const list: walking a temporary one would copy it for every element.
    const QXmlStreamAttributes attributes = xml.attributes();
    // Requiring some namespace, not a particular one, accepts both forms of the format and passes
    // over an "id" without a prefix.
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return {};
}

void check(const QXmlStreamReader &xml)
{
    // atEnd() is also true after a parse error, so a reading loop ends quietly on broken XML. Each
    // loop is therefore followed by this check; without it a truncated part would pass for a short
    // one.
    if (xml.hasError())
        throw NotReadable();
}

// Reads every element of a part in document order; `start` sees each start element.
template<typename Start>
void walk(QXmlStreamReader &xml, Start start)
{
    // `start` may read further on the same reader, as stringItem and SheetPart::cell do; the loop
    // goes on from wherever it stopped, so elements consumed there are not seen here.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            start();
    }
    check(xml);
}

QByteArray part(const ZipParts &parts, const QString &name)
{
    // For parts that must exist. Callers for which a part is optional ask parts.find first.
    const std::optional<QByteArray> data = parts.read(name);
    if (!data)
        throw NotReadable();
    return *data;
}

// "xl/workbook.xml" and "worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml"; a target
// from the root ("/xl/...") stands as it is.
QString resolve(const QString &from, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList path = from.split(u'/');
    // The file name goes, its folder stays. An empty `from`, meaning the archive itself, splits
    // into one empty step, and that is what is removed here.
    path.removeLast();
    // From "xl/workbook.xml", the target "../a/b.xml" drops "xl" and gives "a/b.xml".
    for (const QString &step : target.split(u'/')) {
        if (step == u".."_s && !path.isEmpty())
            path.removeLast();
        else if (step != u"."_s && !step.isEmpty())
            path << step;
    }
    return path.join(u'/');
}

// One link from a part to another, kept under its relationship id.
struct Relation
{
    QString type; // the last word of the type: "officeDocument", "worksheet", "styles", ...
    // Already resolved to a name from the archive root, ready for ZipParts.
    QString target;
};

QHash<QString, Relation> relations(const ZipParts &parts, const QString &of)
{
    // "xl/workbook.xml" has its links in "xl/_rels/workbook.xml.rels". For an empty name
    // lastIndexOf gives -1, both halves are empty, and the result is "_rels/.rels", the links of
    // the archive itself.
    const qsizetype slash = of.lastIndexOf(u'/');
    const QString name = of.left(slash + 1) + u"_rels/"_s + of.mid(slash + 1) + u".rels"_s;
    QHash<QString, Relation> out;
    // A part without links is no error: the caller gets an empty hash.
    if (parts.find(name).isEmpty())
        return out;
    QXmlStreamReader xml(part(parts, name));
    walk(xml, [&] {
        if (is(xml, u"Relationship")) {
            // Only the word after the last slash is kept, so the differing type addresses of the
            // two forms compare equal.
            const QString type = attribute(xml, u"Type");
            out.insert(attribute(xml, u"Id"), {type.mid(type.lastIndexOf(u'/') + 1),
                                               resolve(of, attribute(xml, u"Target"))});
        }
    });
    return out;
}

// The text of a string item (<si>, <is>): every <t>, also those of rich runs, but not the
// phonetic guide (<rPh>) that some East Asian files add.
QString stringItem(QXmlStreamReader &xml)
{
    QString text;
    // Above 0 while inside a phonetic guide, whose <t> elements are then passed over. Runs "Ah"
    // and "met" outside it join to "Ahmet".
    int phonetic = 0;
    // Starts with the reader on the opening tag and stops on the closing one, so the caller's loop
    // continues with the next item.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (is(xml, u"rPh"))
                ++phonetic;
            else if (is(xml, u"t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            if (is(xml, u"rPh"))
                --phonetic;
            else if (is(xml, u"si") || is(xml, u"is"))
                break;
        }
    }
    check(xml);
    return text;
}

std::vector<QString> sharedStrings(const ZipParts &parts, const QString &name)
{
    std::vector<QString> strings;
    // A workbook without shared strings gives an empty list; a cell that still refers to one is
    // then rejected by its index check.
    if (name.isEmpty() || parts.find(name).isEmpty())
        return strings;
    QXmlStreamReader xml(part(parts, name));
    walk(xml, [&] {
        // An item without text is added too, since cells refer to strings by position and a gap
        // would shift all later ones.
        if (is(xml, u"si"))
            strings.push_back(stringItem(xml));
    });
    return strings;
}

// A custom number format is a date when it has a day or year part outside quotes and brackets
// ("dd.mm.yyyy", "[$-41F]d mmmm yyyy"); a plain time ("hh:mm") is not.
bool isDateCode(const QString &code)
{
    bool quoted = false;
    // Brackets hold colours and locales, not date parts: the d in "[Red]0.00" must not count. The
    // depth is kept from falling below 0, or a stray ']' would hide the date letters after it.
    int bracket = 0;
    for (const QChar c : code) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']')
            bracket = qMax(0, bracket - 1);
        else if (!quoted && bracket == 0 && (c == u'd' || c == u'D' || c == u'y' || c == u'Y'))
            return true;
    }
    return false;
}

// Which cell formats (the s="" of a cell) show a date.
std::vector<bool> dateFormats(const ZipParts &parts, const QString &name)
{
    std::vector<bool> dates;
    if (name.isEmpty() || parts.find(name).isEmpty())
        return dates;
    // Codes and format ids are collected first and matched after the loop, so their order in the
    // part does not matter.
    QHash<int, QString> codes;
    std::vector<int> formats;
    QXmlStreamReader xml(part(parts, name));
    // <xf> also occurs in the list of named styles, which a cell's "s" does not index. Counting
    // those would shift every position, so only the ones inside <cellXfs> are taken.
    int inCellFormats = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (is(xml, u"numFmt"))
                codes.insert(attribute(xml, u"numFmtId").toInt(), attribute(xml, u"formatCode"));
            else if (is(xml, u"cellXfs"))
                ++inCellFormats;
            else if (is(xml, u"xf") && inCellFormats > 0)
                formats.push_back(attribute(xml, u"numFmtId").toInt());
        } else if (token == QXmlStreamReader::EndElement && is(xml, u"cellXfs")) {
            --inCellFormats;
        }
    }
    check(xml);
    for (const int id : formats) {
        // Built-in formats are used by id without a code in the part, so fixed ranges decide for
        // them; a code the file gives for the same id takes precedence. Id 14 without a code
        // counts as a date, while any id with the code "0.00" does not.
        const auto code = codes.constFind(id);
        dates.push_back(code == codes.constEnd() ? (id >= 14 && id <= 22) || (id >= 45 && id <= 47)
                                                 : isDateCode(*code));
    }
    return dates;
}

// "B7", "$C$2": the column and row from 0; nothing for anything else.
std::optional<std::pair<qint64, qint64>> address(QStringView text)
{
    qsizetype i = 0;
    qint64 column = 0;
    qint64 row = 0;
    if (i < text.size() && text[i] == u'$')
        ++i;
    for (; i < text.size() && text[i] >= u'A' && text[i] <= u'Z'; ++i) {
        // Letters are digits of base 26 running from 1 to 26: "AA" is 1 * 26 + 1 = 27, returned as
        // column 26. The bound is tested after each letter, so a long run of letters cannot
        // overflow.
        column = column * 26 + (text[i].unicode() - u'A' + 1);
        if (column > (1 << 20))
            return std::nullopt;
    }
    if (i < text.size() && text[i] == u'$')
        ++i;
    for (; i < text.size() && text[i].isDigit(); ++i) {
        row = row * 10 + text[i].digitValue();
        if (row > (1 << 24))
            return std::nullopt;
    }
    // Both parts are required and nothing may follow them: "B", "7", "B7x" and the lower-case "b7"
    // are all refused.
    if (column == 0 || row == 0 || i != text.size())
        return std::nullopt;
    // The row comes first in the pair: "B7" gives 6 and 1.
    return std::make_pair(row - 1, column - 1);
}

// Walks the sheet's XML and puts its cells into the table. It keeps references to the table, the
// strings and the date flags, which must outlive it.
class SheetPart
{
public:
    SheetPart(SheetTable &sheet, const std::vector<QString> &strings,
              const std::vector<bool> &dates, bool from1904)
        : m_sheet(sheet)
        , m_strings(strings)
        , m_dates(dates)
        , m_from1904(from1904)
    {
    }

    void read(QXmlStreamReader &xml)
    {
        // Both start one before the first place, so that a row or cell without an address can take
        // the next one by adding 1.
        qint64 row = -1;
        qint64 column = -1;
        walk(xml, [&] {
            if (is(xml, u"row")) {
                const QString r = attribute(xml, u"r");
                bool ok = false;
                const qint64 number = r.toLongLong(&ok);
                // A missing or unusable number means the row after the previous one.
                row = ok && number > 0 ? number - 1 : row + 1;
                column = -1;
            } else if (is(xml, u"c")) {
                // A cell's own address wins over the row element around it. After "C5", a cell
                // without an address lands in D5.
                if (const auto at = address(attribute(xml, u"r"))) {
                    row = at->first;
                    column = at->second;
                } else {
                    ++column;
                }
                // A cell met before any row element would have row -1; it counts as belonging to
                // the first row.
                cell(xml, qMax<qint64>(row, 0), column);
            }
        });
    }

private:
    void cell(QXmlStreamReader &xml, qint64 row, qint64 column)
    {
        const QString type = attribute(xml, u"t");
        const QString format = attribute(xml, u"s");
        bool hasFormula = false;
        // Optional, because a missing <v> and an empty one are treated differently below.
        std::optional<QString> value;
        std::optional<QString> inlineText;
        // The cell is read to its closing tag before anything is decided, since the formula, the
        // value and the inline text are separate children.
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (is(xml, u"v"))
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (is(xml, u"f"))
                    hasFormula = true;
                else if (is(xml, u"is"))
                    inlineText = stringItem(xml);
            } else if (token == QXmlStreamReader::EndElement && is(xml, u"c")) {
                break;
            }
        }
        check(xml);
        // Inline text has its own element; if that is absent, the plain value is used, and failing
        // that an empty text, which put ignores.
        if (type == u"inlineStr"_s) {
            m_sheet.put(row, column,
                        ImportCell::ofText(inlineText.value_or(value.value_or(QString()))));
            return;
        }
        // A formula without a saved result cannot be computed here, so its place is noted as a
        // problem.
        if (!value) {
            if (hasFormula)
                m_sheet.noteFormulaWithoutResult(row, column);
            return; // a cell with a format and nothing in it
        }
        // Must precede the number branch, where an empty text would fail to convert and reject the
        // whole file.
        if (value->isEmpty())
            return;
        if (type == u"s"_s) {
            bool ok = false;
            // The value is a position in the shared strings, not the text. One past the end means
            // a damaged file: with 3 strings, index 3 throws.
            const qulonglong index = value->trimmed().toULongLong(&ok);
            if (!ok || index >= m_strings.size())
                throw NotReadable();
            m_sheet.put(row, column, ImportCell::ofText(m_strings.at(index)));
        } else if (type == u"str"_s) {
            m_sheet.put(row, column, ImportCell::ofText(*value));
        } else if (type == u"b"_s) {
            // Booleans enter the table as the words TRUE or FALSE; a value other than "1" or
            // "true" counts as FALSE.
            const QString b = value->trimmed();
            m_sheet.put(row, column,
                        ImportCell::ofText(b == u"1"_s || b == u"true"_s ? u"TRUE"_s : u"FALSE"_s));
        } else if (type == u"e"_s) {
            // No cell is put for an error value, only its place and text are noted.
            m_sheet.noteErrorValue(row, column, value->trimmed());
        } else if (type == u"d"_s) {
            // A time alone ("T10:30:00") is no day: it stays the text it is.
            const QDate date = QDate::fromString(value->trimmed().left(10), u"yyyy-MM-dd"_s);
            // Only the first ten characters were parsed, so a day followed by a time keeps the day
            // and loses the time.
            m_sheet.put(row, column,
                        date.isValid() ? ImportCell::ofDate(date) : ImportCell::ofText(*value));
        } else {
            // Covers numeric cells, which usually have no type attribute, and any type not named
            // above.
            bool ok = false;
            const double number = value->trimmed().toDouble(&ok);
            if (!ok)
                throw NotReadable();
            m_sheet.put(row, column, numberCell(number, format));
        }
    }

    ImportCell numberCell(double number, const QString &format) const
    {
        bool ok = false;
        // A cell without a format fails this conversion and stays a number. Under a date format,
        // 1.75 becomes the day after day 0 with its fraction cut off, while 0.5, a time without a
        // day, stays a number. The range is tested before the cast to an integer, which is
        // undefined for values that do not fit.
        const qulonglong xf = format.toULongLong(&ok);
        // Day 0 of the serial dates is 1899-12-30, or 1904-01-01 in a workbook of the 1904 system.
        if (ok && xf < m_dates.size() && m_dates.at(xf) && std::isfinite(number) && number >= 1
            && number < 2958466)
            return ImportCell::ofDate(
                (m_from1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(qint64(number)));
        return ImportCell::ofNumber(number);
    }

    SheetTable &m_sheet;
    const std::vector<QString> &m_strings;
    const std::vector<bool> &m_dates;
    bool m_from1904;
};

} // namespace

namespace XlsxReader {

bool read(const ZipParts &parts, SheetTable &sheet, QString *error)
{
    // The whole reading runs inside sheet.read, so a throw from any helper or from put ends it
    // with false and a message.
    return sheet.read(
        [&] {
            // The usual name, kept when the archive's links name no main document.
            QString workbook = u"xl/workbook.xml"_s;
            for (const Relation &r : relations(parts, QString())) {
                if (r.type == u"officeDocument"_s)
                    workbook = r.target;
            }
            // Read for the workbook actually found, because its targets are resolved against that
            // part's folder.
            const QHash<QString, Relation> links = relations(parts, workbook);
            QString sheetId;
            bool from1904 = false;
            {
                QXmlStreamReader xml(part(parts, workbook));
                walk(xml, [&] {
                    if (is(xml, u"workbookPr")) {
                        const QString value = attribute(xml, u"date1904");
                        from1904 = value == u"1"_s || value == u"true"_s;
                    } else if (is(xml, u"sheet") && sheetId.isEmpty()) {
                        // Taken only while no id is held, so the first sheet listed in the
                        // workbook wins over later ones.
                        sheetId = relationId(xml);
                    }
                });
            }
            QString strings;
            QString styles;
            // Either name stays empty when the workbook has no such link, and the loaders below
            // then return empty lists.
            for (const Relation &r : links) {
                if (r.type == u"sharedStrings"_s)
                    strings = r.target;
                else if (r.type == u"styles"_s)
                    styles = r.target;
            }
            // An id that is missing or unknown yields a default Relation, whose empty target is
            // caught here.
            const QString sheetPart = links.value(sheetId).target;
            if (sheetPart.isEmpty())
                throw NotReadable();
            // Kept in named variables because SheetPart refers to them while it reads.
            const std::vector<QString> shared = sharedStrings(parts, strings);
            const std::vector<bool> dates = dateFormats(parts, styles);
            QXmlStreamReader xml(part(parts, sheetPart));
            SheetPart(sheet, shared, dates, from1904).read(xml);
        },
        error);
}

} // namespace XlsxReader
