#pragma once

#include "HostStatementWatchdog.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class PreparedStatements;

// One transaction on a connection: begun on construction, rolled back on destruction unless
// commit() succeeded. Queries must be made after construction (a statement prepared before the
// transaction runs outside it). It fails closed: once a statement inside it has failed, commit()
// rolls back and returns false, so half of a command is never committed by accident.
// On a host's connection no call inside it, nor the reading of a query's rows between its calls,
// waits on the server longer than HostStatementTimeoutMs (HostStatementWatchdog).
class UnitOfWork
{
public:
    explicit UnitOfWork(QSqlDatabase db);
    // A transaction of `statements`, whose statements stay prepared across commits. Only
    // exec(sql, values) and fetch() work in it.
    explicit UnitOfWork(PreparedStatements &statements);
    // A transaction of `statements` that only reads, each statement seeing what others had
    // committed when it ran; any write in it fails.
    struct ReadingOnly
    {};
    UnitOfWork(PreparedStatements &statements, ReadingOnly);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    bool isActive() const { return m_active; }
    // True once preparing or running a statement inside it failed.
    bool hasFailed() const { return m_failed; }
    QSqlDatabase database() const { return m_db; }

    // A query on this transaction's connection, prepared with `sql`. When preparing fails the
    // error is kept and the query is returned unprepared, so exec() on it fails too.
    QSqlQuery prepare(const QString &sql);
    // Runs a prepared query and keeps the database's message when it fails.
    [[nodiscard]] bool exec(QSqlQuery &query);
    // Prepares, binds positional values and runs in one step.
    [[nodiscard]] bool exec(const QString &sql, const QVariantList &values = {});
    // The same, keeping the rows (of a SELECT, or the RETURNING values) in `rows`, each with its
    // first `columns` values (Qt's Firebird driver can crash when asked for a statement's
    // record, so the caller says how many it selects).
    [[nodiscard]] bool fetch(const QString &sql, const QVariantList &values, int columns,
                             QList<QVariantList> *rows);

    // Commits when nothing inside failed; otherwise rolls back. False when nothing was committed.
    [[nodiscard]] bool commit();
    void rollback();
    // The database's message of the last failure, empty when nothing failed.
    QString errorText() const { return m_error; }

private:
    bool failWith(const QString &error);

    QSqlDatabase m_db;
    PreparedStatements *m_statements = nullptr;
    HostStatementWatchdog::Watch m_watch;
    bool m_active = false;
    bool m_failed = false;
    QString m_error;
};
