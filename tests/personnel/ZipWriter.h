/*
 * Builds zip archives in memory and wraps fragments of sheet XML into small .ods and .xlsx
 * packages, so that a test supplies just the rows it cares about. The writer gathers local headers
 * and deflated data in one buffer and notes in a list what the directory must repeat; finishing
 * copies that buffer and appends the directory and the end record. The two free functions fill a
 * writer with the parts their format needs and return the finished bytes. Entries have to be added
 * before finishing and keep the order of adding.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <zlib.h>

// Writes a zip archive in memory, for spreadsheet files made in a test. Entries are deflated;
// `declaredSize` lets a test forge the unpacked size its directory claims.
class ZipWriter
{
public:
    // A negative declaredSize, the default, stands for the real length of data; 0 or more is
    // written as given, in the local header as well as in the directory. The CRC and the packed
    // size follow the real data either way.
    void add(const QString &name, const QByteArray &data, qint64 declaredSize = -1)
    {
        // One deflate call has to deliver the complete stream, so the buffer is sized up front
        // from compressBound plus some slack and cut to the bytes really produced afterwards.
        QByteArray packed(qsizetype(compressBound(uLong(data.size()))) + 64, Qt::Uninitialized);
        z_stream z{};
        // Negative window bits make zlib emit a raw deflate stream without its own header and
        // checksum, which is what zip method 8 holds.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(packed.data());
        z.avail_out = uInt(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        const quint32 size = quint32(declaredSize < 0 ? data.size() : declaredSize);
        const QByteArray fileName = name.toUtf8();

        // The offset is taken before the local header is appended, because the directory must
        // point at the header's first byte, not at the data. The first entry gets 0; if it has an
        // 8-byte name, the next one starts at 30 + 8 + the first one's packed size.
        Entry entry{fileName, crc, quint32(packed.size()), size, quint32(m_out.size())};
        le(m_out, 0x04034b50, 4);
        le(m_out, 20, 2);
        le(m_out, 0, 2);
        le(m_out, 8, 2); // deflated
        le(m_out, 0, 4); // time and date
        le(m_out, crc, 4);
        le(m_out, entry.packed, 4);
        le(m_out, size, 4);
        le(m_out, quint32(fileName.size()), 2);
        le(m_out, 0, 2);
        m_out += fileName;
        m_out += packed;
        m_entries.append(entry);
    }

    QByteArray finish() const
    {
        // Working on a copy leaves the writer unchanged, so finishing twice gives the same bytes.
        // With no entries the result is just the 22-byte end record.
        QByteArray out = m_out;
        const quint32 directoryStart = quint32(out.size());
        for (const Entry &e : m_entries) {
            le(out, 0x02014b50, 4);
            le(out, 20, 2);
            le(out, 20, 2);
            le(out, 0, 2);
            le(out, 8, 2);
            le(out, 0, 4);
            le(out, e.crc, 4);
            le(out, e.packed, 4);
            le(out, e.size, 4);
            le(out, quint32(e.name.size()), 2);
            le(out, 0, 2); // extra
            le(out, 0, 2); // comment
            le(out, 0, 2); // disk
            le(out, 0, 2); // internal attributes
            le(out, 0, 4); // external attributes
            le(out, e.offset, 4);
            out += e.name;
        }
        // Measured before the end record goes in, since it covers the directory alone: 46 bytes
        // plus the name per entry.
        const quint32 directorySize = quint32(out.size()) - directoryStart;
        le(out, 0x06054b50, 4);
        le(out, 0, 2);
        le(out, 0, 2);
        le(out, quint32(m_entries.size()), 2);
        le(out, quint32(m_entries.size()), 2);
        le(out, directorySize, 4);
        le(out, directoryStart, 4);
        le(out, 0, 2);
        return out;
    }

private:
    struct Entry
    {
        QByteArray name;
        quint32 crc;
        quint32 packed;
        quint32 size;
        quint32 offset;
    };

    // Appends the lowest `bytes` bytes of value, least significant first, and drops the higher
    // ones. 0x04034b50 in 4 bytes becomes 50 4B 03 04, and 20 in 2 bytes becomes 14 00.
    static void le(QByteArray &out, quint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
    }

    // The offsets in m_entries index into this buffer, so it may grow only at its end.
    QByteArray m_out;
    QList<Entry> m_entries;
};

// An .ods file whose first sheet holds `rowsXml` (table:table-row elements).
inline QByteArray odsFile(const QByteArray &rowsXml)
{
    ZipWriter zip;
    zip.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    zip.add(
        QStringLiteral("META-INF/manifest.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>");
    // The prefixes office, table and text are declared here, so rowsXml may use them; it goes in
    // as it stands, without escaping.
    zip.add(QStringLiteral("content.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document-content "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
            "<office:body><office:spreadsheet><table:table table:name=\"Sayfa1\">"
                + rowsXml
                + "</table:table></office:spreadsheet></office:body></office:document-content>");
    return zip.finish();
}

// An .xlsx file whose first sheet is `sheetXml` (the worksheet's children: <dimension>,
// <sheetData>), with shared strings and styles parts only when given, as the smaller writers
// make them.
inline QByteArray xlsxFile(const QByteArray &sheetXml, const QByteArray &sharedStringsXml = {},
                           const QByteArray &stylesXml = {})
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relations
        = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // This string and workbookRelations stay without their closing tags until they are zipped, so
    // that the optional parts can still add elements.
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/"
                       "vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    QByteArray workbookRelations = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                   "package/2006/relationships\">"
                                   "<Relationship Id=\"rId1\" Type=\""
                                   + relations + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The test is for null, not for emptiness: an empty but non-null array still gets its part.
    // The same condition guards the part itself further down, and both must agree, or the package
    // would name a part it lacks.
    if (!sharedStringsXml.isNull()) {
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        workbookRelations += "<Relationship Id=\"rId2\" Type=\"" + relations
                             + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    }
    if (!stylesXml.isNull()) {
        types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
        workbookRelations += "<Relationship Id=\"rId3\" Type=\"" + relations
                             + "/styles\" Target=\"styles.xml\"/>";
    }
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), types + "</Types>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\""
                + relations + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.add(QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"" + main
                + "\" xmlns:r=\"" + relations
                + "\"><sheets><sheet name=\"Sayfa1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                  "</workbook>");
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelations + "</Relationships>");
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"" + main
                + "\" xmlns:r=\"" + relations + "\">" + sheetXml + "</worksheet>");
    if (!sharedStringsXml.isNull())
        zip.add(QStringLiteral("xl/sharedStrings.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"" + main + "\">"
                    + sharedStringsXml + "</sst>");
    if (!stylesXml.isNull())
        zip.add(QStringLiteral("xl/styles.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet xmlns=\"" + main + "\">"
                    + stylesXml + "</styleSheet>");
    return zip.finish();
}
