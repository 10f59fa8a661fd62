#include "SoundDatabaseCopy.h"

#include "BackupLock.h"
#include "HostStatementWatchdog.h"
#include "LeftoverFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace SoundDatabaseCopy {

namespace {
bool run(const QSqlDatabase &db, const QString &sql, QString *error)
{
    const HostStatementWatchdog::Watch watch(db);
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    *error = query.lastError().text();
    return false;
}

// 0 when the database is in no backup state, above 0 when it is. Firebird keeps the state twice:
// in the header (MON$BACKUP_STATE) and as the "backing up" flag (64) of a row of RDB$FILES, which
// BEGIN BACKUP sets and END BACKUP clears in its own transaction. A process killed while END
// BACKUP merged leaves the header normal and the flag set, and BEGIN BACKUP then refuses with
// "already in the physical backup mode" for ever; END BACKUP clears it.
int backupState(const QSqlDatabase &db)
{
    const HostStatementWatchdog::Watch watch(db);
    QSqlQuery state(db);
    if (!state.exec(u"SELECT MON$BACKUP_STATE, (SELECT COUNT(*) FROM RDB$FILES "
                    u"WHERE BIN_AND(RDB$FILE_FLAGS, 64) <> 0) FROM MON$DATABASE"_s)
        || !state.next())
        return -1;
    const int header = state.value(0).toInt();
    return header > 0 ? header : (state.value(1).toInt() > 0 ? 1 : 0);
}

bool othersAttached(const QSqlDatabase &db)
{
    const HostStatementWatchdog::Watch watch(db);
    QSqlQuery others(db);
    if (!others.exec(u"SELECT COUNT(*) FROM MON$ATTACHMENTS "
                     u"WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"_s)
        || !others.next())
        return true; // unknown: taken as someone else being there
    return others.value(0).toInt() > 0;
}

// The plain copy, a part at a time, so a kill in the middle leaves a part-copy as it would be.
bool copyFile(const QString &source, const QString &target, const Checkpoint &checkpoint,
              QString *error)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = out.errorString();
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool first = true;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n)) {
            *error = n < 0 ? in.errorString() : out.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (first && checkpoint) {
            out.flush();
            checkpoint("database copy under way");
        }
        first = false;
    }
    if (!out.flush()) {
        *error = out.errorString();
        return false;
    }
    out.setPermissions(in.permissions());
    return true;
}

// Firebird makes the delta file with this process's rights; every process on the database (the
// service, other desks of its group) writes its changes into it until END BACKUP.
void shareDeltaWithGroup(const QString &database)
{
    const QFileInfo delta(database + u".delta"_s);
    if (delta.exists() && delta.ownerId() == ::geteuid())
        QFile::setPermissions(delta.filePath(),
                              delta.permissions() | QFile::ReadGroup | QFile::WriteGroup);
}

// A copy taken in backup mode is marked as such; nbackup -F makes it an ordinary database.
bool fixUp(const QString &target, QString *error)
{
    QProcess nbackup;
    nbackup.start(u"nbackup"_s, {u"-F"_s, target});
    if (!nbackup.waitForStarted(10000)) {
        *error = u"nbackup çalıştırılamadı: %1"_s.arg(nbackup.errorString());
        return false;
    }
    if (!nbackup.waitForFinished(120000) || nbackup.exitStatus() != QProcess::NormalExit
        || nbackup.exitCode() != 0) {
        *error = QString::fromLocal8Bit(nbackup.readAllStandardError()).trimmed();
        if (error->isEmpty())
            *error = u"nbackup tamamlanamadı."_s;
        nbackup.kill();
        nbackup.waitForFinished(1000);
        return false;
    }
    return true;
}
} // namespace

QString busyText(const QString &owner)
{
    QString text = u"Bu veritabanının yedeği şu anda başka bir programda alınıyor"_s;
    if (!owner.isEmpty())
        text += u" (%1)"_s.arg(owner);
    return text + u"; o bitince yeniden deneyin."_s;
}

bool endLeftoverBackup(const QSqlDatabase &db, BackupLock &lock)
{
    if (lock.state() == BackupLock::State::Busy)
        return false;
    const int state = backupState(db);
    const bool left = state > 0
                      && ((lock.state() == BackupLock::State::Held && !lock.owner().isEmpty())
                          || !othersAttached(db));
    bool ended = false;
    if (left) {
        QString ignored;
        ended = run(db, u"ALTER DATABASE END BACKUP"_s, &ignored);
    }
    if (state == 0 || ended)
        lock.markEnded();
    return ended;
}

bool copy(QSqlDatabase live, const QString &source, const QString &target, QString *error,
          const Checkpoint &checkpoint)
{
    const auto reach = [&checkpoint](const char *step) {
        if (checkpoint)
            checkpoint(step);
    };
    QString reason;
    auto fail = [&](const QString &text) {
        if (error)
            *error = u"Database kopyalanamadı: %1\n%2"_s.arg(target, text);
        return false;
    };
    if (QFileInfo::exists(target))
        return fail(u"Bu adda bir dosya zaten var; üzerine yazılmadı."_s);
    if (!live.isOpen())
        return fail(u"Kaynak veritabanı açık değil."_s);
    BackupLock lock(source);
    if (lock.state() == BackupLock::State::Busy)
        return fail(busyText(lock.owner()));
    endLeftoverBackup(live, lock);
    const QFileInfo targetInfo(target);
    LeftoverFiles::removeDead(targetInfo.absolutePath());
    // The copy is made under a name of its own and takes the target's name only once it is
    // whole, so a copy cut short never sits there looking like a finished one.
    const QString partName = LeftoverFiles::ownedName(targetInfo.absolutePath(),
                                                      targetInfo.fileName(), u"kopya"_s);
    if (lock.state() == BackupLock::State::Held && !lock.markBegun())
        return fail(u"Yedekleme kilidi yazılamadı: %1"_s.arg(BackupLock::lockPath(source)));
    reach("backup lock taken");
    if (!run(live, u"ALTER DATABASE BEGIN BACKUP"_s, &reason)) {
        lock.markEnded();
        if (reason.contains(u"already in the physical backup mode"_s, Qt::CaseInsensitive))
            reason = u"Veritabanı başka bir yedekleme (nbackup) sürerken yedekleme kipinde; o "
                     u"bitince yeniden deneyin.\n\nVeritabanının mesajı: "_s
                     + reason;
        return fail(reason);
    }
    shareDeltaWithGroup(source);
    reach("backup begun");
    const bool copied = copyFile(source, partName, checkpoint, &reason);
    reach("database copied, backup not ended");
    // The live database must leave backup mode even when the copy failed.
    QString endReason;
    const bool ended = run(live, u"ALTER DATABASE END BACKUP"_s, &endReason);
    if (ended)
        lock.markEnded();
    lock.release();
    reach("backup ended");
    if (!copied) {
        QFile::remove(partName);
        return fail(reason);
    }
    if (!ended || !fixUp(partName, &reason)) {
        QFile::remove(partName);
        return fail(ended ? reason : endReason);
    }
    reach("copy fixed up");
    if (!QFile::rename(partName, target)) {
        QFile::remove(partName);
        return fail(u"Bu adda bir dosya zaten var; üzerine yazılmadı."_s);
    }
    reach("copy in place");
    return true;
}

} // namespace SoundDatabaseCopy
