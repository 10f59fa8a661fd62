#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// One transaction on a connection: begun on construction, rolled back on destruction unless
// commit() succeeded. Queries must be made after construction (a statement prepared before the
// transaction runs outside it).
class UnitOfWork
{
public:
    explicit UnitOfWork(QSqlDatabase db);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    bool isActive() const { return m_active; }
    QSqlDatabase database() const { return m_db; }

    // A query on this transaction's connection, prepared with `sql`. When preparing fails the
    // error is kept and the query is returned unprepared, so exec() on it fails too.
    QSqlQuery prepare(const QString &sql);
    // Runs a prepared query and keeps the database's message when it fails.
    bool exec(QSqlQuery &query);
    // Prepares, binds positional values and runs in one step.
    bool exec(const QString &sql, const QVariantList &values = {});

    bool commit();
    void rollback();
    // The database's message of the last failure, empty when nothing failed.
    QString errorText() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};
