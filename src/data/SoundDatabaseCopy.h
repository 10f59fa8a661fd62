#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class BackupLock;

// Copies a database file that this process holds open so that the copy is consistent: the live
// database is put into backup mode for the plain file copy, taken out of it again whatever
// happens, and the copy is then fixed up by nbackup. An existing target is never overwritten.
// While the backup state is set, this process holds the database's BackupLock, so no other run
// of the program ends that state under it; a backup state that a copy killed halfway left set is
// ended first (see endLeftoverBackup), and the hidden part-copies of killed copies in the
// target's folder are removed.
namespace SoundDatabaseCopy {

// Called with the name of each step reached, so a test can end the process there.
using Checkpoint = std::function<void(const char *step)>;

// `live` is an open connection on `source`. On failure returns false, leaves no half-made copy
// behind and puts a Turkish message into `error`.
bool copy(QSqlDatabase live, const QString &source, const QString &target, QString *error,
          const Checkpoint &checkpoint = {});

// Ends the backup state of the database `db` (at `lock`'s file) when a copy of this program
// left it set and no longer runs: the lock is held by none and names a copier, or names none
// while nobody else is attached (a state from an older version of the program). A live copy,
// which holds the lock, and someone else's backup (nbackup, attached meanwhile) are left alone.
// True when a state was ended.
bool endLeftoverBackup(const QSqlDatabase &db, BackupLock &lock);

// The Turkish message when another process is copying the database right now.
QString busyText(const QString &owner);

} // namespace SoundDatabaseCopy
