#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Resident and peak memory of this process in KiB, from /proc.
namespace ProcessMemory {

inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
inline qint64 rssKiB()
{
    return statusKiB("VmRSS:");
}
inline qint64 peakRssKiB()
{
    return statusKiB("VmHWM:");
}

} // namespace ProcessMemory
