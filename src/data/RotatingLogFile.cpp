/*
 * Appends lines to a log file, cutting long ones and shifting the numbered older files up before a
 * line that would exceed the size bound.
 */
#include "RotatingLogFile.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

RotatingLogFile::RotatingLogFile(QString path, Bounds bounds)
    : m_path(std::move(path))
    , m_bounds(bounds)
{
}

void RotatingLogFile::rotate()
{
    const auto numbered = [this](int n) { return n == 0 ? m_path : u"%1.%2"_s.arg(m_path).arg(n); };
    // With files = 3, path.2 is removed, then path.1 becomes path.2 and path becomes path.1;
    // highest first, because QFile::rename() does not overwrite.
    QFile::remove(numbered(m_bounds.files - 1));
    for (int n = m_bounds.files - 2; n >= 0; --n)
        QFile::rename(numbered(n), numbered(n + 1));
}

bool RotatingLogFile::append(const QString &line)
{
    QByteArray bytes = line.toUtf8();
    if (bytes.size() > kMaxLineBytes) {
        bytes.truncate(kMaxLineBytes);
        // Not in the middle of a character: back to the start of the last one cut.
        while (!bytes.isEmpty() && (uchar(bytes.back()) & 0xC0) == 0x80)
            bytes.chop(1);
        if (!bytes.isEmpty() && uchar(bytes.back()) >= 0xC0)
            bytes.chop(1);
        bytes += "…";
    }
    bytes += '\n';
    const qint64 size = QFileInfo(m_path).size();
    // An empty or absent file is not rotated, so a line larger than fileBytes is still written.
    if (size > 0 && size + bytes.size() > m_bounds.fileBytes)
        rotate();
    QFile file(m_path);
    // Passages name persons: the file is its owner's only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (file.size() == 0)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(bytes) == bytes.size() && file.flush();
}
