/*
 * Formats an Identification as one comma-separated line and appends it to the file, which is
 * opened anew for each line, so no handle is held between calls.
 */
#include "BackupLine.h"

#include "Identification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
QString twoDigits(int n)
{
    // Two is the least width, not a limit: 7 gives "07", 123 stays "123".
    return u"%1"_s.arg(n, 2, 10, QChar(u'0'));
}
} // namespace

QString BackupLine::format(const Identification &id)
{
    // Written from the parts as received, so that even a record whose date cannot be read
    // leaves its line.
    const QString date
        = u"%1.%2.%3"_s.arg(twoDigits(id.day), twoDigits(id.month)).arg(id.year, 4, 10, QChar(u'0'));
    const QString time = u"%1:%2:%3"_s.arg(twoDigits(id.hour), twoDigits(id.minute),
                                           twoDigits(id.second));
    // One arg call fills all five places at once, so a percent sign in userNumber is not taken for
    // a placeholder.
    return u"%1,%2,%3,%4,%5"_s.arg(QString::number(id.slot), id.userNumber,
                                   QString::number(id.inOut), date, time);
}

bool BackupLine::makeFolder(const QString &folder)
{
    return QDir().mkpath(folder)
           && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ExeOwner);
}

bool BackupLine::append(const Identification &id) const
{
    if (m_path.isEmpty())
        return false;
    // The result is not checked: without a folder the open below fails and reports it.
    makeFolder(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray line = format(id).toUtf8() + '\n';
    return file.write(line) == line.size() && file.flush();
}
