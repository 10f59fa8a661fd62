#include "ScheduledBackup.h"

#include "AppSettings.h"
#include "BackupSetList.h"
#include "Clock.h"
#include "DataModule.h"
#include "DatabaseBackup.h"
#include "JournalLine.h"
#include "PollOnceCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

void say(QTextStream &log, int priority, const QString &text)
{
    log << JournalLine::format(priority, text) << Qt::endl;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Tried rather than judged by its rights: a folder on a disk mounted read-only, or one that only
// root's rights would let through, is found out before any copy begins.
bool canWriteInto(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(u".yazma-denemesi-XXXXXX"_s));
    return probe.open();
}

// The folder the set goes to; empty with the reason said when there is none to write into.
QString targetFolder(DataModule &dm, Dialogs &dialogs, const QString &toFolder,
                     const QString &institution, QTextStream &log)
{
    QString folder = toFolder;
    if (folder.isEmpty()) {
        QString error;
        const QString code = PollOnceCommand::institutionCode(dm.localDatabase(), institution,
                                                              &error);
        if (code.isEmpty()) {
            say(log, JournalLine::Error,
                u"Yedek alınmadı: %1 Yedek klasörünü --to KLASÖR ile verin."_s.arg(error));
            return {};
        }
        dm.session().activeInstitutionCode = code;
        folder = DatabaseBackup(dm, dialogs).institutionFolder(&error);
        if (!error.isEmpty()) {
            say(log, JournalLine::Error,
                u"Yedek alma yolu okunamadı. Veritabanının mesajı: %1"_s.arg(error));
            return {};
        }
        if (folder.isEmpty()) {
            say(log, JournalLine::Error,
                u"Yedek alınmadı: %1 (ya da yedek klasörünü --to KLASÖR ile verin)."_s.arg(
                    DatabaseBackup::emptyFolderText()));
            return {};
        }
        folder.replace(u'\\', u'/');
        // As "Yedek Al": the one level of the folder is made when it is missing.
        QDir().mkdir(folder);
    }
    const QFileInfo info(folder);
    QString reason;
    if (!info.exists())
        reason = u"böyle bir klasör yok"_s;
    else if (!info.isDir())
        reason = u"bu bir klasör değil, bir dosya"_s;
    else if (!canWriteInto(info.absoluteFilePath()))
        reason = u"bu klasöre yazma izni yok"_s;
    if (!reason.isEmpty()) {
        say(log, JournalLine::Error,
            u"Yedek alınmadı: %1 klasörüne yazılamıyor (%2)."_s.arg(shown(folder), reason));
        return {};
    }
    return info.absoluteFilePath();
}

// The moment's stamp. A set of that second being there already (a run by hand just after the
// timer's), the next second is waited for, so that every set has a name of its own and the
// names sort as the sets were made.
QString freeStamp(DatabaseBackup &backup, const QString &folder, const Clock &clock)
{
    const auto taken = [&](const QString &stamp) {
        const QList<DatabaseBackup::File> files = backup.files();
        return std::any_of(files.begin(), files.end(), [&](const DatabaseBackup::File &file) {
            return QFileInfo::exists(
                DatabaseBackup::targetPath(folder,
                                           DatabaseBackup::stampedName(file.backupName, stamp)));
        });
    };
    QString stamp = clock.now().toString(u"-yyyyMMdd-HHmmss"_s);
    for (int waited = 0; taken(stamp) && waited < 30; ++waited) {
        QThread::msleep(100);
        stamp = clock.now().toString(u"-yyyyMMdd-HHmmss"_s);
    }
    return stamp;
}

int keepSetting(const AppSettings &settings, QTextStream &log)
{
    const QString text = settings.value(u"BackupKeep"_s).toString().trimmed();
    if (text.isEmpty())
        return ScheduledBackup::kDefaultKeep;
    bool ok = false;
    const int keep = text.toInt(&ok);
    if (ok && keep > 0)
        return keep;
    say(log, JournalLine::Warning,
        u"BackupKeep ayarı geçersiz (\"%1\"; 1 ya da daha büyük bir tam sayı olmalı): eski "
        "yedekler silinmedi."_s.arg(text));
    return 0;
}

} // namespace

namespace ScheduledBackup {

QString listFileName()
{
    return BackupSetList::fileName();
}

int run(DataModule &dm, Dialogs &dialogs, const QString &toFolder, const QString &institution,
        const Clock &clock, QTextStream &log)
{
    const QString folder = targetFolder(dm, dialogs, toFolder, institution, log);
    if (folder.isEmpty())
        return 1;
    // Two runs at once (the timer and one by hand) take turns on the folder's list.
    QLockFile turn(QDir(folder).filePath(listFileName() + u".kilit"_s));
    turn.setStaleLockTime(0);
    if (!turn.tryLock(60000)) {
        say(log, JournalLine::Error,
            u"Yedek alınmadı: bu klasöre başka bir yedekleme yazıyor (%1)."_s.arg(
                shown(turn.fileName())));
        return 1;
    }
    BackupSetList sets(folder);
    QString error;
    if (!sets.load(&error)) {
        say(log, JournalLine::Error, u"Yedek alınmadı: %1"_s.arg(error));
        return 1;
    }

    DatabaseBackup backup(dm, dialogs);
    const DatabaseBackup::SetResult result = backup.copySet(folder,
                                                            freeStamp(backup, folder, clock));
    for (const QString &path : result.made)
        say(log, JournalLine::Info, u"Yedek alındı: %1"_s.arg(shown(path)));
    for (const QString &reason : result.failed)
        say(log, JournalLine::Error, reason);
    for (const QString &path : result.kept)
        say(log, JournalLine::Error,
            u"Bu adda bir yedek zaten var; üzerine yazılmadı: %1"_s.arg(shown(path)));
    if (!result.made.isEmpty()) {
        QStringList names;
        for (const QString &path : result.made)
            names.append(QFileInfo(path).fileName());
        // Listed even when the set is not whole, so that its files go with the retention too.
        sets.append(names);
    }
    const bool whole = result.failed.isEmpty() && result.kept.isEmpty() && !result.made.isEmpty();
    // Older sets go only once a new one is whole: a failing backup never costs a good one.
    const int keep = whole ? keepSetting(dm.settings(), log) : 0;
    if (keep > 0) {
        QStringList removed;
        QStringList failed;
        sets.keepLast(keep, &removed, &failed);
        for (const QString &path : removed)
            say(log, JournalLine::Info, u"Eski yedek silindi: %1"_s.arg(shown(path)));
        for (const QString &reason : failed)
            say(log, JournalLine::Warning, reason);
    }
    if (!result.made.isEmpty() && !sets.save(&error))
        say(log, JournalLine::Warning, error);
    if (!whole) {
        say(log, JournalLine::Error,
            u"Yedekleme tamamlanamadı: %1 klasörüne yedek seti eksik alındı."_s.arg(shown(folder)));
        return 1;
    }
    say(log, JournalLine::Info,
        u"Yedekleme tamamlandı: %1 dosya, klasör %2; bu komutun aldığı son %3 yedek seti "
        "tutuluyor."_s.arg(result.made.size())
            .arg(shown(folder))
            .arg(keep > 0 ? QString::number(keep) : u"tüm"_s));
    return 0;
}

} // namespace ScheduledBackup
