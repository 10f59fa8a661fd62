#pragma once

#include <QByteArray>
#include <QString>

// How this process's embedded Firebird engine shares database files with other processes.
//
// The engine opens a file for one process alone unless firebird.conf says ServerMode = Classic;
// Firebird reads that file from the root folder that FIREBIRD names, so the program keeps a root of
// its own: the machine's configuration plus that line, the rest linked from the machine's root.
// Processes on one file must also share one lock folder (FIREBIRD_LOCK): two lock folders on one
// file let both write unaware of each other, which corrupts it. The lock folder is therefore
// chosen from where the database lies, never from the environment: ".firebird-lock" in the folder
// that holds the database, reached the same way by every path, link or mount that leads there.
// It is group-writable and passes its group on (setgid), so users of one group share it.
//
// Firebird reads both values once, at the client library's first use, so the first prepare() of a
// process decides for the whole process; the databases it opens later share that lock folder.
namespace FirebirdEnvironment {

struct Setup
{
    QString root;       // FIREBIRD
    QString lockFolder; // FIREBIRD_LOCK
};

// ".firebird-lock" in the canonical folder of `databasePath` (the file need not exist yet).
QString lockFolderFor(const QString &databasePath);

// The machine's firebird.conf made to run the embedded engine in Classic mode: a ServerMode line
// of its own is turned into a comment (Firebird takes the first one) and ServerMode = Classic added.
QByteArray classicConfig(const QByteArray &machineConfig);

// Makes (or finds) the root and the lock folder for `databasePath`, sets FIREBIRD and
// FIREBIRD_LOCK and sets the client library up with them. Must come before any other use of the
// client library. Once a call succeeded, later calls keep its setup and return true. On failure
// returns false with a Turkish message in `error` and leaves the environment as it was.
bool prepare(const QString &databasePath, QString *error);

// The setup prepare() chose; empty before.
Setup current();

// Two shell lines that export the setup, for Firebird's own tools (isql-fb, gbak, nbackup).
QString exportLines(const Setup &setup);

} // namespace FirebirdEnvironment
