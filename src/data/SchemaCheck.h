#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Whether a database holds every table of the program's schema. A file whose making was cut
// short opens like any other but can never record a passage, so the start refuses it.
namespace SchemaCheck {

// The tables of the schema, in the schema's order.
QStringList schemaTables();
// The schema's tables that `db` lacks, in the schema's order. On a database error returns an
// empty list and puts the database's message into `error`.
QStringList missingTables(const QSqlDatabase &db, QString *error);
// The Turkish message for a database at `path` that lacks `missing`.
QString missingTablesText(const QString &path, const QStringList &missing);

} // namespace SchemaCheck
