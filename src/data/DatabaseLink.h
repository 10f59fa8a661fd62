#pragma once

#include <QSqlDatabase>
#include <QString>

class DataModule;

// Whether the data module's main connection still reaches its database, and opening it again
// where it pointed. A database server that went away (killed, restarted, a cable pulled) leaves
// the connection "open" in Qt's eyes while every statement fails; only a new attach mends it.
namespace DatabaseLink {

// True when a trivial statement runs on `db`.
bool answers(const QSqlDatabase &db);

// Where `db` points, as the operator should read it: "host/port:path" or the path.
QString target(const QSqlDatabase &db);

// Opens the main connection again on the same host, port and path. A host is probed first, so
// an unreachable one fails within HostConnectTimeoutMs. False with a Turkish reason in `error`.
bool reopen(DataModule &dm, QString *error);

} // namespace DatabaseLink
