#include "DeliveredSpool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
// "family,slot,inOut,mode,year,month,day,hour,minute,second,user"; the user number last, as it
// is the only text.
QByteArray line(const Identification &id)
{
    QStringList parts;
    for (int v : {int(id.family), id.slot, id.inOut, id.verifyMode, id.year, id.month, id.day, id.hour,
                  id.minute, id.second})
        parts.append(QString::number(v));
    parts.append(id.userNumber);
    return parts.join(u',').toUtf8() + '\n';
}

bool parse(const QByteArray &text, Identification &id)
{
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() < 11)
        return false;
    int values[10];
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
    }
    id.family = TerminalFamily(values[0]);
    id.slot = values[1];
    id.inOut = values[2];
    id.verifyMode = values[3];
    id.year = values[4];
    id.month = values[5];
    id.day = values[6];
    id.hour = values[7];
    id.minute = values[8];
    id.second = values[9];
    id.userNumber = QString::fromUtf8(parts.mid(10).join(','));
    return true;
}
} // namespace

DeliveredSpool::DeliveredSpool(QString path)
    : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = file.readAll();
    file.close();
    QList<QByteArray> lines = all.split('\n');
    // Only a line with its end is whole: what follows the last line end was cut short by a
    // kill in the middle of a write.
    lines.removeLast();
    for (const QByteArray &raw : std::as_const(lines)) {
        const QByteArray text = raw.trimmed();
        if (text.isEmpty())
            continue;
        if (text.startsWith("N ")) {
            m_firstNumber = text.mid(2).toLongLong();
            continue;
        }
        Identification id;
        if (parse(text, id))
            m_records.append(id);
    }
    // A line cut short would run into the next record appended: write the whole records anew.
    if (!all.isEmpty() && !all.endsWith('\n'))
        m_fileWritable = rewrite();
}

void DeliveredSpool::append(const Identification &id)
{
    m_records.append(id);
    if (!m_fileWritable)
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    const QByteArray text = line(id);
    // Flushed on close, so that a program killed right after still has it in the file.
    m_fileWritable = file.open(QIODevice::WriteOnly | QIODevice::Append)
                     && file.write(text) == text.size() && file.flush();
}

void DeliveredSpool::noteFirstNumber(qint64 number)
{
    m_firstNumber = number;
    if (m_fileWritable)
        m_fileWritable = rewrite();
}

bool DeliveredSpool::rewrite()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (m_firstNumber > 0)
        file.write("N " + QByteArray::number(m_firstNumber) + '\n');
    for (const Identification &id : std::as_const(m_records))
        file.write(line(id));
    return file.commit();
}

bool DeliveredSpool::clear()
{
    m_records.clear();
    m_firstNumber = 0;
    m_fileWritable = true;
    // Something else in the file's place (a folder) never held our records.
    return !QFileInfo(m_path).isFile() || QFile::remove(m_path);
}
