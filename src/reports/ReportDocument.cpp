#include "ReportDocument.h"

#include <QBuffer>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString formatName = u"velindo-hazir-rapor"_s;
constexpr int formatVersion = 1;
// Far above a year of passages (some thousand pages), far below what would exhaust the memory.
constexpr qint64 maxFileSize = 512LL * 1024 * 1024;
constexpr qreal maxPageMm = 2000;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QJsonArray rectJson(const QRectF &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QRectF rectOf(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    return QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble());
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class Writer
{
public:
    QJsonObject item(const ReportItem &item)
    {
        QJsonObject o{{u"kind"_s, int(item.kind)},
                      {u"name"_s, item.name},
                      {u"rect"_s, rectJson(item.rect)},
                      {u"flags"_s, item.flags},
                      {u"lineWidth"_s, item.lineWidthMm}};
        if (item.kind == ReportItem::Kind::Text) {
            o.insert(u"text"_s, item.text);
            o.insert(u"font"_s, item.font.toString());
            o.insert(u"shrink"_s, item.shrinkToFit);
            o.insert(u"frame"_s, int(item.frame.toInt()));
            o.insert(u"inLine"_s, item.inLine);
        } else if (item.kind == ReportItem::Kind::Image && !item.image.isNull()) {
            o.insert(u"image"_s, imageIndex(item.image));
        }
        return o;
    }

    QJsonArray images() const { return m_images; }

private:
    // The logo stands on every page; it is stored once.
    int imageIndex(const QImage &image)
    {
        auto it = m_indexes.find(image.cacheKey());
        if (it == m_indexes.end()) {
            it = m_indexes.insert(image.cacheKey(), int(m_images.size()));
            m_images.append(QString::fromLatin1(pngOf(image).toBase64()));
        }
        return it.value();
    }

    QHash<qint64, int> m_indexes;
    QJsonArray m_images;
};

QStringList stringsOf(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out.append(v.toString());
    return out;
}

} // namespace

namespace ReportDocument {

bool save(const PreparedReport &report, QIODevice &device, QString *error)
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
    }
    const QJsonObject root{{u"format"_s, formatName},
                           {u"version"_s, formatVersion},
                           {u"name"_s, report.name},
                           {u"heading"_s, QJsonArray::fromStringList(report.heading)},
                           {u"columnHeads"_s, QJsonArray::fromStringList(report.columnHeads)},
                           {u"rowCount"_s, qint64(report.rowCount)},
                           {u"images"_s, writer.images()},
                           {u"pages"_s, pages}};
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    if (device.write(bytes) != bytes.size())
        return fail(error, u"Hazır rapor yazılamadı: %1"_s.arg(device.errorString()));
    return true;
}

std::optional<PreparedReport> load(QIODevice &device, QString *error)
{
    const QString damaged = u"Dosya bozuk ya da bu programın hazır raporu değil."_s;
    if (!device.isSequential() && device.size() > maxFileSize) {
        fail(error, u"Dosya hazır rapor olamayacak kadar büyük."_s);
        return std::nullopt;
    }
    const QByteArray bytes = device.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize) {
        fail(error, u"Dosya hazır rapor olamayacak kadar büyük."_s);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || root.value(u"format"_s) != formatName) {
        fail(error, damaged);
        return std::nullopt;
    }
    if (root.value(u"version"_s).toInt() != formatVersion) {
        fail(error, u"Hazır rapor bu programın tanımadığı bir sürümle kaydedilmiş."_s);
        return std::nullopt;
    }

    QList<QImage> images;
    for (const QJsonValue &value : root.value(u"images"_s).toArray())
        images.append(QImage::fromData(QByteArray::fromBase64(value.toString().toLatin1()),
                                       "PNG"));

    PreparedReport report;
    report.name = root.value(u"name"_s).toString();
    report.heading = stringsOf(root.value(u"heading"_s));
    report.columnHeads = stringsOf(root.value(u"columnHeads"_s));
    report.rowCount = root.value(u"rowCount"_s).toInteger();
    for (const QJsonValue &pageValue : root.value(u"pages"_s).toArray()) {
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
            const QJsonObject i = itemValue.toObject();
            const int kind = i.value(u"kind"_s).toInt(-1);
            if (kind < int(ReportItem::Kind::Text) || kind > int(ReportItem::Kind::Image)) {
                fail(error, damaged);
                return std::nullopt;
            }
            ReportItem item;
            item.kind = ReportItem::Kind(kind);
            item.name = i.value(u"name"_s).toString();
            item.rect = rectOf(i.value(u"rect"_s));
            item.flags = i.value(u"flags"_s).toInt();
            item.lineWidthMm = i.value(u"lineWidth"_s).toDouble();
            item.text = i.value(u"text"_s).toString();
            if (i.contains(u"font"_s))
                item.font.fromString(i.value(u"font"_s).toString());
            item.shrinkToFit = i.value(u"shrink"_s).toBool();
            item.frame = Qt::Edges::fromInt(i.value(u"frame"_s).toInt());
            item.inLine = i.value(u"inLine"_s).toBool(true);
            const int image = i.value(u"image"_s).toInt(-1);
            if (image >= 0 && image < images.size())
                item.image = images.at(image);
            page.items.append(item);
        }
        for (const QJsonValue &lineValue : o.value(u"lines"_s).toArray()) {
            const QJsonObject l = lineValue.toObject();
            const int kind = l.value(u"kind"_s).toInt(-1);
            if (kind < int(ReportLine::Kind::GroupHeader) || kind > int(ReportLine::Kind::Summary)) {
                fail(error, damaged);
                return std::nullopt;
            }
            page.lines.append({ReportLine::Kind(kind), stringsOf(l.value(u"cells"_s))});
        }
        report.pages.append(page);
    }
    if (report.pages.isEmpty()) {
        fail(error, damaged);
        return std::nullopt;
    }
    return report;
}

} // namespace ReportDocument
