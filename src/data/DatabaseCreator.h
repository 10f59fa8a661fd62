#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Creates a database file from schema.sql through Firebird's client library (Qt cannot create
// one). Works with the embedded engine for a local path.
class DatabaseCreator
{
public:
    // Creates an empty database at `path` holding every table of the schema. Never overwrites:
    // an existing file is refused. The file is made under a hidden name beside `path` and
    // renamed to `path` only when complete, so `path` never holds a half-made database; a
    // failure drops the hidden file again (a kill leaves it, under its hidden name only). On failure returns false
    // and puts a Turkish message (with the database's own text) into `error`.
    // `afterStep`, when given, runs after the file is made and after every schema statement
    // (the start hands in its crash checkpoint there).
    static bool create(const QString &path, const QString &user, const QString &password,
                       QString *error, const std::function<void()> &afterStep = {});

    // The schema's statements in order, as kept in the program's resources.
    static QStringList schemaStatements();
    // The statements of a schema file of the program's resources, split as isql splits them.
    static QStringList statementsOf(const QString &resource);
};
