#include "SoundDatabaseCopy.h"

#include "HostStatementWatchdog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace SoundDatabaseCopy {

namespace {
bool run(QSqlDatabase &db, const QString &sql, QString *error)
{
    const HostStatementWatchdog::Watch watch(db);
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    *error = query.lastError().text();
    return false;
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

bool copy(QSqlDatabase live, const QString &source, const QString &target, QString *error)
{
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
    // The copy is made under a name of its own and takes the target's name only once it is
    // whole, so a copy cut short never sits there looking like a finished one.
    QTemporaryFile part(QFileInfo(target).absolutePath() + u"/.XXXXXX.kopya"_s);
    if (!part.open())
        return fail(part.errorString());
    part.close();
    const QString partName = part.fileName();
    part.remove();
    if (!run(live, u"ALTER DATABASE BEGIN BACKUP"_s, &reason))
        return fail(reason);
    QFile file(source);
    const bool copied = file.copy(partName);
    if (!copied)
        reason = file.errorString();
    // The live database must leave backup mode even when the copy failed.
    QString endReason;
    const bool ended = run(live, u"ALTER DATABASE END BACKUP"_s, &endReason);
    if (!copied) {
        QFile::remove(partName);
        return fail(reason);
    }
    if (!ended || !fixUp(partName, &reason)) {
        QFile::remove(partName);
        return fail(ended ? reason : endReason);
    }
    if (!QFile::rename(partName, target)) {
        QFile::remove(partName);
        return fail(u"Bu adda bir dosya zaten var; üzerine yazılmadı."_s);
    }
    return true;
}

} // namespace SoundDatabaseCopy
