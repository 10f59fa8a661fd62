#pragma once

#include <QSqlDatabase>
#include <QString>

// Copies a database file that this process holds open so that the copy is consistent: the live
// database is put into backup mode for the plain file copy, taken out of it again whatever
// happens, and the copy is then fixed up by nbackup. An existing target is never overwritten.
namespace SoundDatabaseCopy {

// `live` is an open connection on `source`. On failure returns false, leaves no half-made copy
// behind and puts a Turkish message into `error`.
bool copy(QSqlDatabase live, const QString &source, const QString &target, QString *error);

} // namespace SoundDatabaseCopy
