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

// Adds to the passage journal (TERMINALKAYIT, the program's own table) the columns that later
// versions gave it and a database made by an earlier one lacks. False with the database's
// message in `error` when one could not be added.
bool addMissingJournalColumns(const QSqlDatabase &db, QString *error);
// Adds the journal's key on (AILE, SLOT, SERINO) when it is missing. A database whose journal
// already holds rows the key would refuse stays without it: false, with a Turkish `warning`.
bool addMissingJournalKey(const QSqlDatabase &db, QString *warning);

// The tables a database made by an earlier version lacks and gets on opening: missingTables()
// does not count them.
QStringList addedOnOpenTables();
// Creates those of addedOnOpenTables() that `db` lacks (the audit trail), with their indexes, as
// the schema gives them. False with the database's message in `error` when one could not be made.
bool addMissingTables(const QSqlDatabase &db, QString *error);
// Creates those of `tables` that `db` lacks, with their indexes, from `statements`.
bool makeMissingTables(const QSqlDatabase &db, const QStringList &tables,
                       const QStringList &statements, QString *error);
// Adds PERSONEL.YETKI, the program user's role, to a database made before users had roles; every
// user found there stays an administrator. False with the database's message in `error`.
bool addMissingUserRoleColumn(const QSqlDatabase &db, QString *error);

// Gives a database made before it the passage log's trigger that posts the event watching desks
// wake on (ISLEM_BILDIR of the schema). False with the database's message in `error` when it
// could not be made (another desk using the log at that moment): watching desks then find the
// passages by their timer alone, and the next opening tries again.
bool addMissingPassageEvent(const QSqlDatabase &db, QString *error);

} // namespace SchemaCheck
