/*
 * Stores a prepared report as a plain marker line followed by compressed JSON, and reads it back.
 * While save() converts the pages, one Writer collects names, fonts and images in tables, and the
 * items keep only positions in them; the tables are therefore taken after the last page. load()
 * goes the other way: it checks size, marker, declared unpacked size, format and version, then
 * rebuilds the tables before the pages that refer to them. The first failed check ends loading
 * with a message and no report.
 */
#include "ReportDocument.h"

#include <QBuffer>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString formatName = u"velindo-hazir-rapor"_s;
// load() accepts this number only. A change to the order of Field or to the meaning of a key needs
// a new number, or files written before would be misread.
constexpr int formatVersion = 1;
// Far above a year's list (tens of thousands of pages), below what would exhaust the memory.
constexpr qint64 maxFileSize = 256LL * 1024 * 1024;
// Compared with the unpacked size that the file itself declares, before anything is unpacked.
constexpr quint32 maxJsonSize = 1024U * 1024 * 1024;
// Stands uncompressed at the front, so a foreign file is turned away without unpacking. Its length
// also tells where the packed data begins.
const QByteArray magic = QByteArrayLiteral("VELINDO-HAZIR-RAPOR\n");
constexpr qreal maxPageMm = 2000;

// Returns false so that save() can return the call directly; load() ignores the result and returns
// an empty optional.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Objects go as arrays, with their names, fonts and images in tables, so that a month's list of
// thousands of pages stays a file of some megabytes.
enum Field {
    // These are positions in an item's array and so part of the file format: inserting a field
    // moves all those after it. FieldCount must stay last, as it is the length that load()
    // demands.
    Kind,
    Name,
    X,
    Y,
    Width,
    Height,
    Text,
    Font,
    Flags,
    Shrink,
    Frame,
    LineWidth,
    InLine,
    Image,
    FieldCount
};

// Numbers distinct strings in the order they first appear: "A", "B", "A" give 0, 1, 0. The number
// is the array's length just before the append, so the map and the array must grow together.
class Table
{
public:
    int indexOf(const QString &value)
    {
        auto it = m_indexes.find(value);
        if (it == m_indexes.end()) {
            it = m_indexes.insert(value, int(m_values.size()));
            m_values.append(value);
        }
        return it.value();
    }
    QJsonArray values() const { return m_values; }

private:
    QHash<QString, int> m_indexes;
    QJsonArray m_values;
};

// Serves a single save. Its tables fill as item() is called, so they are complete only after the
// last item.
class Writer
{
public:
    QJsonArray item(const ReportItem &item)
    {
        QJsonArray a;
        // Assigning by index to a QJsonArray needs an existing element, so the array first gets
        // its full length.
        for (int i = 0; i < FieldCount; ++i)
            a.append(0);
        a[Kind] = int(item.kind);
        a[Name] = m_names.indexOf(item.name);
        a[X] = item.rect.x();
        a[Y] = item.rect.y();
        a[Width] = item.rect.width();
        a[Height] = item.rect.height();
        a[Text] = item.text;
        a[Font] = m_fonts.indexOf(item.font.toString());
        a[Flags] = item.flags;
        a[Shrink] = item.shrinkToFit ? 1 : 0;
        a[Frame] = int(item.frame.toInt());
        a[LineWidth] = item.lineWidthMm;
        a[InLine] = item.inLine ? 1 : 0;
        // -1 marks an item without an image. On loading it is outside the list and gives a null
        // image again.
        a[Image] = item.image.isNull() ? -1 : imageIndex(item.image);
        return a;
    }

    QJsonArray images() const { return m_images; }
    QJsonArray names() const { return m_names.values(); }
    QJsonArray fonts() const { return m_fonts.values(); }

private:
    // The logo stands on every page; it is stored once.
    int imageIndex(const QImage &image)
    {
        // Copies of one QImage share a cache key, so a repeated logo is found without comparing
        // pixels. Equal pictures loaded separately have different keys and are stored separately.
        // The key itself is not written to the file.
        auto it = m_imageIndexes.find(image.cacheKey());
        if (it == m_imageIndexes.end()) {
            it = m_imageIndexes.insert(image.cacheKey(), int(m_images.size()));
            m_images.append(QString::fromLatin1(pngOf(image).toBase64()));
        }
        return it.value();
    }

    Table m_names;
    Table m_fonts;
    QHash<qint64, int> m_imageIndexes;
    QJsonArray m_images;
};

// A value that is not an array gives an empty list. An entry that is not a string becomes an empty
// one instead of being skipped, so the positions that items refer to do not shift.
QStringList stringsOf(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out.append(v.toString());
    return out;
}

} // namespace

namespace ReportDocument {

bool save(const PreparedReport &report, QIODevice &device, QString *error, const Progress &progress)
{
    Writer writer;
    QJsonArray pages;
    for (const ReportPage &page : report.pages) {
        QJsonArray items;
        for (const ReportItem &item : page.items)
            items.append(writer.item(item));
        QJsonArray lines;
        for (const ReportLine &line : page.lines)
            lines.append(QJsonObject{{u"kind"_s, int(line.kind)},
                                     {u"cells"_s, QJsonArray::fromStringList(line.cells)}});
        pages.append(QJsonObject{{u"width"_s, page.sizeMm.width()},
                                 {u"height"_s, page.sizeMm.height()},
                                 {u"items"_s, items},
                                 {u"lines"_s, lines}});
        progress.report(pages.size(), report.pages.size());
    }
    const QJsonObject root{{u"format"_s, formatName},
                           {u"version"_s, formatVersion},
                           {u"name"_s, report.name},
                           {u"heading"_s, QJsonArray::fromStringList(report.heading)},
                           {u"columnHeads"_s, QJsonArray::fromStringList(report.columnHeads)},
                           {u"rowCount"_s, qint64(report.rowCount)},
                           {u"images"_s, writer.images()},
                           {u"names"_s, writer.names()},
                           {u"fonts"_s, writer.fonts()},
                           {u"pages"_s, pages}};
    // The JSON and the packed bytes are both held in memory as a whole, and the device gets them
    // in a single write.
    const QByteArray bytes = magic
                             + qCompress(QJsonDocument(root).toJson(QJsonDocument::Compact), 6);
    // A partial write counts as a failure as well, not only the -1 of an outright error.
    if (device.write(bytes) != bytes.size())
        return fail(error, u"Hazır rapor yazılamadı: %1"_s.arg(device.errorString()));
    return true;
}

std::optional<PreparedReport> load(QIODevice &device, QString *error, const Progress &progress)
{
    const QString damaged = u"Dosya bozuk ya da bu programın hazır raporu değil."_s;
    // A sequential device cannot tell its size beforehand; for it, the length check after reading
    // does the work.
    if (!device.isSequential() && device.size() > maxFileSize) {
        fail(error, u"Dosya hazır rapor olamayacak kadar büyük."_s);
        return std::nullopt;
    }
    // One byte more than allowed is requested, so a file of exactly the limit can be told from a
    // larger one.
    const QByteArray bytes = device.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize) {
        fail(error, u"Dosya hazır rapor olamayacak kadar büyük."_s);
        return std::nullopt;
    }
    // qCompress puts the unpacked size first; a forged size must not make us allocate it.
    const QByteArray packed = bytes.mid(magic.size());
    // The four bytes are needed for the size read below; a shorter rest would be indexed past its
    // end.
    if (!bytes.startsWith(magic) || packed.size() < 4) {
        fail(error, damaged);
        return std::nullopt;
    }
    // Big-endian: the bytes 0, 1, 0, 0 give 65536. The uchar casts keep bytes from 128 up from
    // turning negative where char is signed.
    const quint32 unpackedSize = (quint32(uchar(packed[0])) << 24)
                                 | (quint32(uchar(packed[1])) << 16)
                                 | (quint32(uchar(packed[2])) << 8) | quint32(uchar(packed[3]));
    if (unpackedSize > maxJsonSize) {
        fail(error, u"Dosya hazır rapor olamayacak kadar büyük."_s);
        return std::nullopt;
    }
    QJsonParseError parseError;
    // Corrupt packed data unpacks to an empty array, which then fails as JSON, so the check below
    // covers both kinds of damage.
    const QJsonDocument document = QJsonDocument::fromJson(qUncompress(packed), &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || root.value(u"format"_s) != formatName) {
        fail(error, damaged);
        return std::nullopt;
    }
    // A missing version reads as 0 and is refused too.
    if (root.value(u"version"_s).toInt() != formatVersion) {
        fail(error, u"Hazır rapor bu programın tanımadığı bir sürümle kaydedilmiş."_s);
        return std::nullopt;
    }

    // An entry that cannot be decoded stays in the list as a null image, which keeps the later
    // positions right.
    QList<QImage> images;
    for (const QJsonValue &value : root.value(u"images"_s).toArray())
        images.append(QImage::fromData(QByteArray::fromBase64(value.toString().toLatin1()), "PNG"));

    const QStringList names = stringsOf(root.value(u"names"_s));
    QList<QFont> fonts;
    for (const QString &description : stringsOf(root.value(u"fonts"_s))) {
        QFont font;
        font.fromString(description);
        fonts.append(font);
    }

    PreparedReport report;
    report.name = root.value(u"name"_s).toString();
    report.heading = stringsOf(root.value(u"heading"_s));
    report.columnHeads = stringsOf(root.value(u"columnHeads"_s));
    report.rowCount = root.value(u"rowCount"_s).toInteger();
    const QJsonArray pageValues = root.value(u"pages"_s).toArray();
    for (const QJsonValue &pageValue : pageValues) {
        const QJsonObject o = pageValue.toObject();
        ReportPage page;
        page.sizeMm = QSizeF(o.value(u"width"_s).toDouble(), o.value(u"height"_s).toDouble());
        // A page larger than a poster would only make the preview allocate without end.
        if (page.sizeMm.isEmpty() || page.sizeMm.width() > maxPageMm
            || page.sizeMm.height() > maxPageMm) {
            fail(error, damaged);
            return std::nullopt;
        }
        for (const QJsonValue &itemValue : o.value(u"items"_s).toArray()) {
            const QJsonArray a = itemValue.toArray();
            // A missing or non-numeric kind becomes -1 and falls below the range. The cast to the
            // enum comes only after the check, which relies on Text being the lowest kind and
            // Image the highest.
            const int kind = a.at(Kind).toInt(-1);
            if (a.size() != FieldCount || kind < int(ReportItem::Kind::Text)
                || kind > int(ReportItem::Kind::Image)) {
                fail(error, damaged);
                return std::nullopt;
            }
            ReportItem item;
            item.kind = ReportItem::Kind(kind);
            // value() answers a position outside the table with an empty name, and likewise a
            // default font or null image below, so a wrong index does not stop loading.
            item.name = names.value(a.at(Name).toInt());
            item.rect = QRectF(a.at(X).toDouble(), a.at(Y).toDouble(), a.at(Width).toDouble(),
                               a.at(Height).toDouble());
            item.text = a.at(Text).toString();
            item.font = fonts.value(a.at(Font).toInt());
            item.flags = a.at(Flags).toInt();
            item.shrinkToFit = a.at(Shrink).toInt() != 0;
            item.frame = Qt::Edges::fromInt(a.at(Frame).toInt());
            item.lineWidthMm = a.at(LineWidth).toDouble();
            item.inLine = a.at(InLine).toInt() != 0;
            item.image = images.value(a.at(Image).toInt(-1));
            page.items.append(item);
        }
        for (const QJsonValue &lineValue : o.value(u"lines"_s).toArray()) {
            const QJsonObject l = lineValue.toObject();
            // The same range check as for items, with GroupHeader as the lowest kind and Summary
            // as the highest.
            const int kind = l.value(u"kind"_s).toInt(-1);
            if (kind < int(ReportLine::Kind::GroupHeader) || kind > int(ReportLine::Kind::Summary)) {
                fail(error, damaged);
                return std::nullopt;
            }
            page.lines.append({ReportLine::Kind(kind), stringsOf(l.value(u"cells"_s))});
        }
        report.pages.append(page);
        progress.report(report.pages.size(), pageValues.size());
    }
    // A missing "pages" key reads as an empty array, so the loop does not run and the file is
    // refused here.
    if (report.pages.isEmpty()) {
        fail(error, damaged);
        return std::nullopt;
    }
    return report;
}

} // namespace ReportDocument
