#include "LeftoverFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;

namespace LeftoverFiles {

namespace {
QString hostName()
{
    return QSysInfo::machineHostName();
}
} // namespace

qint64 startTimeOf(qint64 pid)
{
    // The 22nd field of /proc/PID/stat; the command name before it is in parentheses and may
    // hold blanks and parentheses itself, so the fields are counted from its last ')'.
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.read(4096);
    const qsizetype end = text.lastIndexOf(')');
    if (end < 0)
        return 0;
    const QList<QByteArray> fields = text.mid(end + 1).simplified().split(' ');
    return fields.size() > 19 ? fields.at(19).toLongLong() : 0;
}

bool processRuns(qint64 pid, qint64 startTime)
{
    if (pid <= 0)
        return false;
    // A process of another user cannot be signalled but runs all the same.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // The number may have been given to another process since; its start time tells.
    const qint64 now = startTimeOf(pid);
    return startTime == 0 || now == 0 || now == startTime;
}

QString ownedName(const QString &folder, const QString &fileName, const QString &kind)
{
    static std::atomic_int counter{0};
    const qint64 pid = QCoreApplication::applicationPid();
    const QString unique = QString::number(++counter, 36)
                           + QString::number(QRandomGenerator::global()->generate(), 36);
    return QDir(folder).filePath(u".%1.%2-%3-%4-%5@%6"_s.arg(fileName, kind)
                                     .arg(pid)
                                     .arg(startTimeOf(pid))
                                     .arg(unique, hostName()));
}

QStringList removeDead(const QString &folder)
{
    // ".NAME.KIND-PID-START-UNIQUE@HOST"; and ".NAME.olusturuluyor-PID-N", as earlier versions
    // named a database being made (always on this machine: the embedded engine makes it).
    static const QRegularExpression owned(
        u"^\\..+\\.(?:kopya|olusturuluyor)-(\\d+)-(\\d+)-[0-9a-z]+@(.+)$"_s);
    static const QRegularExpression older(u"^\\..+\\.olusturuluyor-(\\d+)-\\d+$"_s);
    QStringList removed;
    if (folder.isEmpty())
        return removed;
    const QDir dir(folder);
    const QStringList entries = dir.entryList({u".*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        bool dead = false;
        if (const QRegularExpressionMatch m = owned.match(entry); m.hasMatch()) {
            dead = m.captured(3) == hostName()
                   && !processRuns(m.captured(1).toLongLong(), m.captured(2).toLongLong());
        } else if (const QRegularExpressionMatch m = older.match(entry); m.hasMatch()) {
            dead = !processRuns(m.captured(1).toLongLong(), 0);
        }
        if (dead && QFile::remove(dir.filePath(entry)))
            removed << entry;
    }
    return removed;
}

} // namespace LeftoverFiles
