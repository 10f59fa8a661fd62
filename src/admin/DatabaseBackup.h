#pragma once

#include "SoundDatabaseCopy.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class DataModule;
class Dialogs;

// "Yedek Al": copies the program's database and the institution copies DERNAMO1 to DERNAMO3 into
// the backup folder of the current institution (KOOPERATIF.TEL3) under their backup names, never
// over an existing file, with polling suspended meanwhile. Every file is copied the way Firebird
// guarantees consistent, since this program or another may be writing to it.
class DatabaseBackup
{
public:
    // Copies the database that `live` is connected to, at `source`, to `target`, which must not
    // exist; false with a Turkish message in `error`. The default is SoundDatabaseCopy; a
    // database a Firebird server holds needs a step of its own.
    using CopyStep = std::function<bool(QSqlDatabase live, const QString &source,
                                        const QString &target, QString *error)>;

    struct File
    {
        QString source;
        QString backupName;
    };

    DatabaseBackup(DataModule &dm, Dialogs &dialogs, CopyStep copy = {});
    DatabaseBackup(const DatabaseBackup &) = delete;
    DatabaseBackup &operator=(const DatabaseBackup &) = delete;

    // Called with true before the files are copied and with false after, so the screen can show
    // that the program is busy.
    void setBusyHook(std::function<void(bool busy)> hook) { m_busy = std::move(hook); }
    // Called at every step of each sound copy, so a test can end the process there.
    void setCheckpoint(SoundDatabaseCopy::Checkpoint checkpoint)
    {
        m_checkpoint = std::move(checkpoint);
    }

    static QString title();
    static QString emptyFolderText();
    static QString doneText(const QString &folderText);

    // The command, ending with one message.
    void run();

    // A fresh copy of the program's database alone, named `backupName` in the backup folder, for
    // a command that must not go on without one. False with a Turkish sentence in `error` when
    // there is no folder, a file of that name is already there or the copy failed; `target` gets
    // the path of the copy.
    bool backUpDatabaseAs(const QString &backupName, QString *target, QString *error);

    // What one run of copySet() did, file by file (the backup names in the folder).
    struct SetResult
    {
        QStringList made;   // copied, the paths of the copies
        QStringList kept;   // a file of that name was there already: not overwritten
        QStringList failed; // the Turkish reasons of the copies that failed
    };
    // Copies every file there is into `folder`, each under its backup name with `stamp` put
    // before ".GDB" (empty: the plain backup names of "Yedek Al"), never over an existing file.
    SetResult copySet(const QString &folder, const QString &stamp = {});

    // The backup folder text of the current institution (the first when none is chosen), read
    // again from the database; empty with `error` left empty when it is not set.
    QString institutionFolder(QString *error) const;

    // The four files, in their order.
    QList<File> files() const;
    // `backupName` with `stamp` before its suffix: "DERNAMOYEDEK1.GDB", "-20270105-030000" ->
    // "DERNAMOYEDEK1-20270105-030000.GDB".
    static QString stampedName(const QString &backupName, const QString &stamp);
    // The backup folder text, the separator, the backup name; a backslash counts as a separator
    // too, so a folder written the Windows way works here as well.
    static QString targetPath(const QString &folderText, const QString &backupName);

private:
    bool copyOne(const File &file, const QString &target, QString *error);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    CopyStep m_copy;
    std::function<void(bool)> m_busy;
    SoundDatabaseCopy::Checkpoint m_checkpoint;
};
