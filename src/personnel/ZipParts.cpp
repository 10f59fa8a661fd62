/*
 * Opens a zip archive from bytes in memory and hands out its parts by name. The constructor loads
 * the directory and copies the entry names; find matches a wanted name against that list, and read
 * unpacks the entry under the spelling find returned. Exceptions from liborcus end here, as a
 * closed archive or an empty optional.
 */
#include "ZipParts.h"

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <exception>
#include <vector>

struct ZipParts::Archive
{
    explicit Archive(QByteArrayView data)
        : stream(reinterpret_cast<const uint8_t *>(data.data()), size_t(data.size()))
        , archive(&stream)
    {
    }
    // Must stay declared before archive: members are built in this order, and archive takes the
    // address of stream.
    orcus::zip_archive_stream_blob stream;
    orcus::zip_archive archive;
};

ZipParts::ZipParts(QByteArrayView data)
{
    try {
        auto archive = std::make_unique<Archive>(data);
        archive->archive.load();
        const size_t count = archive->archive.get_file_entry_count();
        for (size_t i = 0; i < count; ++i) {
            const std::string_view name = archive->archive.get_file_entry_name(i);
            m_names << QString::fromUtf8(name.data(), qsizetype(name.size()));
        }
        // Set last, so an exception while loading or listing leaves isOpen() false.
        m_archive = std::move(archive);
    } catch (const std::exception &) {
        m_names.clear();
    }
}

ZipParts::~ZipParts() = default;

QString ZipParts::find(const QString &name) const
{
    // Leading slashes are dropped, so "/xl/workbook.xml" finds the entry "xl/workbook.xml".
    QString wanted = name;
    while (wanted.startsWith(u'/'))
        wanted.remove(0, 1);
    for (const QString &stored : m_names) {
        if (stored.compare(wanted, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return {};
}

std::optional<QByteArray> ZipParts::read(const QString &name) const
{
    const QString stored = find(name);
    if (!m_archive || stored.isEmpty())
        return std::nullopt;
    try {
        std::vector<unsigned char> buffer;
        const QByteArray utf8 = stored.toUtf8();
        if (!m_archive->archive.read_file_entry(std::string_view(utf8.data(), size_t(utf8.size())),
                                                buffer))
            return std::nullopt;
        QByteArray data(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size()));
        // liborcus ends the buffer with a null for its own parsers: it is not part of the part.
        if (data.endsWith('\0'))
            data.chop(1);
        return data;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
