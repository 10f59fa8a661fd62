/*
 * Copies the program's database and up to three institution copies into the folder named in the
 * institution's record. run() is the interactive command and ends in one message;
 * backUpDatabaseAs() makes a single copy for another command and reports through its arguments.
 * Both suspend polling, read the folder, create it if needed and call the busy hook around the
 * copying. Each file goes through copyOne(), which picks the connection and hands the work to the
 * copy step given at construction.
 */
#include "DatabaseBackup.h"

#include "AppSettings.h"
#include "DataModule.h"
#include "Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
// Puts terminalFamily back as it was, however the backup ends.
class PollingSuspended
{
public:
    // Saves the family and sets None; the destructor writes the saved value back, so the early
    // returns of the callers need no clean-up. A family set in between is overwritten.
    explicit PollingSuspended(Session &session)
        : m_session(session)
        , m_saved(session.terminalFamily)
    {
        m_session.terminalFamily = TerminalFamily::None;
    }
    ~PollingSuspended() { m_session.terminalFamily = m_saved; }

private:
    Session &m_session;
    TerminalFamily m_saved;
};

// The file of `name` in `folder` whatever the case of its letters: institution copies are
// written as "Dernamo<n>.GDB", and on a file system that tells cases apart the backup still
// finds them.
QString existingFile(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // Reached only when the exact name is absent. An empty result means no such file, and
    // copySet() skips it.
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}
} // namespace

// Without a step of the caller's own, the default one reads m_checkpoint at each copy, so a
// checkpoint set after construction still counts. It holds `this`, which is why the object must
// not be copied.
DatabaseBackup::DatabaseBackup(DataModule &dm, Dialogs &dialogs, CopyStep copy)
    : m_dm(dm)
    , m_dialogs(dialogs)
    , m_copy(copy ? std::move(copy)
                  : CopyStep([this](QSqlDatabase live, const QString &source, const QString &target,
                                    QString *error) {
                        return SoundDatabaseCopy::copy(live, source, target, error, m_checkpoint);
                    }))
{
}

QString DatabaseBackup::title()
{
    return u"Yedek Al"_s;
}

QString DatabaseBackup::emptyFolderText()
{
    return u"Yedek alma işlemi için lütfen Genel Tanımlar Firma Tanımı ekranından pathi "
           u"belirtiniz"_s;
}

QString DatabaseBackup::doneText(const QString &folderText)
{
    return u"Yedekleme İşlemi Tamamladı. Yedeklendiği Klasör --> "_s + folderText;
}

QList<DatabaseBackup::File> DatabaseBackup::files() const
{
    // The program's own path comes straight from the settings, and copyOne() recognises it by
    // comparing with that same value.
    const QString folder = m_dm.settings().dataFolder();
    QList<File> result{{m_dm.settings().databasePath(), u"DERNAMOYEDEK.GDB"_s}};
    for (int n = 1; n <= 3; ++n)
        result.append(
            {existingFile(folder, u"DERNAMO%1.GDB"_s.arg(n)), u"DERNAMOYEDEK%1.GDB"_s.arg(n)});
    return result;
}

QString DatabaseBackup::targetPath(const QString &folderText, const QString &backupName)
{
    // Both kinds of separator become "/" before joining: "D:\Yedek" and "DERNAMOYEDEK.GDB" give
    // "D:/Yedek/DERNAMOYEDEK.GDB", which is then shown in the platform's form.
    QString folder = folderText;
    folder.replace(u'\\', u'/');
    return QDir::toNativeSeparators(folder + u'/' + backupName);
}

QString DatabaseBackup::institutionFolder(QString *error) const
{
    // Read again now: the institution screen may have changed it since the sign-in.
    QSqlQuery query(m_dm.database());
    // With no institution chosen, the one with the lowest BLGLKODU is used.
    const QString code = m_dm.session().activeInstitutionCode;
    if (code.isEmpty()) {
        query.prepare(u"SELECT FIRST 1 TEL3 FROM KOOPERATIF ORDER BY BLGLKODU"_s);
    } else {
        query.prepare(u"SELECT TEL3 FROM KOOPERATIF WHERE BLGLKODU = ?"_s);
        query.addBindValue(code.toDouble());
    }
    if (!query.exec()) {
        *error = query.lastError().text();
        return {};
    }
    // No row and an empty TEL3 look the same to the caller: an empty folder and `error` untouched.
    // `error` must therefore be empty on entry, since the callers tell a failed query by its text.
    return query.next() ? query.value(0).toString() : QString();
}

bool DatabaseBackup::copyOne(const File &file, const QString &target, QString *error)
{
    // The program's database is copied over the connection already open to it; any other source
    // gets a temporary one.
    if (file.source == m_dm.settings().databasePath())
        return m_copy(m_dm.localDatabase(), file.source, target, error);
    // An institution copy may be open too (by this program or a server): it gets a connection
    // of its own for the time of the copy, so it is copied the same sound way.
    const QString name = u"velindo-backup-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool copied = false;
    {
        // The inner block ends the life of `db` before removeDatabase() below: Qt requires that no
        // QSqlDatabase object still uses a connection when it is removed. The random name keeps it
        // from replacing another connection.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_dm.localDatabase(), name);
        db.setDatabaseName(file.source);
        if (db.open()) {
            DataModule::endLeftoverBackup(db);
            copied = m_copy(db, file.source, target, error);
        } else {
            *error = u"Database kopyalanamadı: %1\n%2"_s.arg(target, db.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return copied;
}

void DatabaseBackup::run()
{
    PollingSuspended suspended(m_dm.session());
    QString error;
    const QString folder = institutionFolder(&error);
    if (!error.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Critical, title(),
                          u"Yedek alma yolu okunamadı.\n\nVeritabanının mesajı: "_s + error);
        return;
    }
    if (folder.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Information, title(), emptyFolderText());
        return;
    }
    // mkdir() makes only the last level of the path and its result is not needed: it is also false
    // when the folder is already there. The separators are changed as in targetPath(), so both
    // mean the same folder.
    QDir().mkdir(QString(folder).replace(u'\\', u'/'));

    if (m_busy)
        m_busy(true);
    const SetResult result = copySet(folder);
    if (m_busy)
        m_busy(false);
    const QStringList &failed = result.failed;
    QStringList kept;
    for (const QString &path : result.kept)
        kept.append(QFileInfo(path).fileName());
    // A failed copy is said so: a closing message alone would pass a missing backup off as made.
    if (!failed.isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Warning, title(),
                          u"Yedekleme tamamlanamadı.\n\n"_s + failed.join(u"\n\n"_s));
        return;
    }
    QString text = doneText(folder);
    if (!kept.isEmpty())
        text += u"\n\nBu yedek dosyaları zaten vardı; üzerlerine yazılmadı: "_s
                + kept.join(u", "_s);
    m_dialogs.message(Dialogs::Icon::Information, title(), text);
}

QString DatabaseBackup::stampedName(const QString &backupName, const QString &stamp)
{
    // The last dot counts, so dots earlier in the name stay; a name without one gets the stamp at
    // its end.
    const qsizetype dot = backupName.lastIndexOf(u'.');
    return dot < 0 ? backupName + stamp : backupName.left(dot) + stamp + backupName.mid(dot);
}

// Goes on after a failed copy, so one bad file does not cost the others their backup. A source
// that does not exist appears in none of the three lists. Polling and the busy hook are left to
// the caller, as run() does it.
DatabaseBackup::SetResult DatabaseBackup::copySet(const QString &folder, const QString &stamp)
{
    SetResult result;
    for (const File &file : files()) {
        if (file.source.isEmpty() || !QFileInfo::exists(file.source))
            continue;
        const QString target = targetPath(folder, stampedName(file.backupName, stamp));
        if (QFileInfo::exists(target)) {
            result.kept.append(target);
            continue;
        }
        QString reason;
        if (copyOne(file, target, &reason))
            result.made.append(target);
        else
            result.failed.append(reason);
    }
    return result;
}

bool DatabaseBackup::backUpDatabaseAs(const QString &backupName, QString *target, QString *error)
{
    PollingSuspended suspended(m_dm.session());
    QString reason;
    const QString folder = institutionFolder(&reason);
    if (!reason.isEmpty()) {
        *error = u"Yedek alma yolu okunamadı.\n\nVeritabanının mesajı: "_s + reason;
        return false;
    }
    if (folder.isEmpty()) {
        *error = emptyFolderText();
        return false;
    }
    QDir().mkdir(QString(folder).replace(u'\\', u'/'));
    *target = targetPath(folder, backupName);
    // An existing file is an error here, while copySet() merely notes it as kept: the caller needs
    // a copy of the present state, and an older file would not be one.
    if (QFileInfo::exists(*target)) {
        *error = u"Yedek dosyası zaten var, üzerine yazılmadı: "_s + *target;
        return false;
    }
    if (m_busy)
        m_busy(true);
    // The source is the settings' own path, so copyOne() takes the branch of the live connection.
    const bool copied = copyOne({m_dm.settings().databasePath(), backupName}, *target, error);
    if (m_busy)
        m_busy(false);
    return copied;
}
