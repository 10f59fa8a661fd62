#pragma once

#include "DatabaseCreator.h"
#include "PassageSums.h"
#include "SchemaCheck.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

using namespace Qt::StringLiterals;

// The database at `path` opened on the connection `name` (the default one when empty); not open
// (with the reason written to `out`) when it cannot be opened.
inline QSqlDatabase openBenchDatabase(const QString &path, QTextStream &out,
                                      const QString &name = QString())
{
    QSqlDatabase db = name.isEmpty() ? QSqlDatabase::addDatabase(u"QIBASE"_s)
                                     : QSqlDatabase::addDatabase(u"QIBASE"_s, name);
    db.setDatabaseName(path);
    db.setUserName(u"SYSDBA"_s);
    db.setPassword(u"rivepolta"_s);
    if (!db.open())
        out << db.lastError().text() << Qt::endl;
    return db;
}

// A new empty database at `path`, opened on the default connection; not open (with the reason
// written to `out`) when it cannot be made.
inline QSqlDatabase createBenchDatabase(const QString &path, QTextStream &out)
{
    QString error;
    if (!DatabaseCreator::create(path, u"SYSDBA"_s, u"rivepolta"_s, &error)) {
        out << error << Qt::endl;
        return QSqlDatabase();
    }
    return openBenchDatabase(path, out);
}

// What opening does to a database of an earlier version: the tables it lacks and the trigger of
// the running sums (filled from the log by PassageSums::fillWhenSafe()). False, with the reason
// written to `out`, when it failed.
inline bool upgradeBenchDatabase(const QSqlDatabase &db, QTextStream &out)
{
    QString error;
    if (!SchemaCheck::addMissingTables(db, &error) || !PassageSums::install(db, &error)) {
        out << "upgrade failed: " << error << Qt::endl;
        return false;
    }
    return true;
}
