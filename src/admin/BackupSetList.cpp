/*
 * Keeps a plain text list of backup sets in the backup folder and deletes the files of the oldest
 * sets on request. A caller loads the list, appends a new set, thins it with keepLast() and then
 * saves it, because the list itself changes only in memory until save(). Names read from the file
 * must fit isSetFileName() before they can reach the deletion.
 */
#include "BackupSetList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
// A list of years of daily sets is a few hundred kilobytes; anything bigger is not ours.
constexpr qint64 kMaxListBytes = 4 << 20;
} // namespace

BackupSetList::BackupSetList(const QString &folder)
    : m_folder(folder)
{
}

QString BackupSetList::fileName()
{
    return u".zamanli-yedekler"_s;
}

bool BackupSetList::isSetFileName(const QString &name)
{
    // The stamp is required and no separator fits: "DERNAMOYEDEK1-20270105-030000.GDB" passes, the
    // plain "DERNAMOYEDEK1.GDB" does not.
    static const QRegularExpression pattern(u"^DERNAMOYEDEK[1-3]?-[0-9]{8}-[0-9]{6}\\.GDB$"_s);
    return pattern.match(name).hasMatch();
}

bool BackupSetList::load(QString *error)
{
    // Cleared first, so a failed load leaves an empty list; a save() after one would replace the
    // file's list with nothing.
    m_sets.clear();
    QFile file(QDir(m_folder).filePath(fileName()));
    if (!file.exists())
        return true;
    if (file.size() > kMaxListBytes || !file.open(QIODevice::ReadOnly)) {
        *error = u"Yedek listesi okunamadı: %1 (%2)"_s.arg(QDir::toNativeSeparators(file.fileName()),
                                                           file.size() > kMaxListBytes
                                                               ? u"dosya çok büyük"_s
                                                               : file.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(file.read(kMaxListBytes));
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        QStringList files;
        for (const QString &name : line.split(u'\t', Qt::SkipEmptyParts)) {
            // A name with a folder in it would reach outside: only bare set names are taken.
            if (isSetFileName(name.trimmed()))
                files.append(name.trimmed());
        }
        if (!files.isEmpty())
            m_sets.append(files);
    }
    return true;
}

bool BackupSetList::save(QString *error) const
{
    QSaveFile file(QDir(m_folder).filePath(fileName()));
    if (file.open(QIODevice::WriteOnly)) {
        for (const QStringList &set : m_sets)
            file.write(set.join(u'\t').toUtf8() + '\n');
        // commit() also fails when an earlier write did, so the writes need no check of their own.
        if (file.commit())
            return true;
    }
    *error = u"Yedek listesi yazılamadı: %1 (%2)"_s.arg(QDir::toNativeSeparators(file.fileName()),
                                                        file.errorString());
    return false;
}

void BackupSetList::keepLast(int keep, QStringList *removed, QStringList *failed)
{
    const QDir dir(m_folder);
    // With four sets and `keep` 2 the two oldest go, one set per round.
    while (m_sets.size() > keep) {
        QStringList left;
        for (const QString &name : m_sets.first()) {
            const QString path = dir.filePath(name);
            // A broken link fails exists() but is still a link, so it is reported as left, not
            // taken for removed.
            const QFileInfo info(path);
            if (!info.exists() && !info.isSymLink())
                continue; // removed by hand meanwhile
            if (info.isFile() && !info.isSymLink() && QFile::remove(path)) {
                removed->append(path);
                continue;
            }
            left.append(name);
            failed->append(u"Eski yedek silinemedi: %1"_s.arg(QDir::toNativeSeparators(path)));
        }
        if (!left.isEmpty()) {
            // Kept in the list, so a later run tries again; the sets after it are newer.
            m_sets.first() = left;
            break;
        }
        m_sets.removeFirst();
    }
}
