#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The parts of a zip archive held in memory (a spreadsheet file), unpacked one at a time on
// request. The archive's declared sizes must have been bounded before (ZipLimits).
class ZipParts
{
public:
    explicit ZipParts(QByteArrayView data);
    ~ZipParts();

    // False when the data is not a zip archive that could be opened.
    bool isOpen() const { return m_archive != nullptr; }
    // The part's name as the archive spells it; the names of a spreadsheet's parts do not
    // depend on case, so a name in another case finds it too. Empty when there is none.
    QString find(const QString &name) const;
    // The unpacked part; nothing when it is missing or does not unpack.
    std::optional<QByteArray> read(const QString &name) const;

private:
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    QStringList m_names;
};
