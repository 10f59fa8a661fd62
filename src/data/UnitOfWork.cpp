/*
 * Runs SQL inside one transaction, either directly on a QSqlDatabase or through a
 * PreparedStatements; whether m_statements is set decides the path. A constructor begins the
 * transaction, exec() and fetch() run statements in it, and commit() or rollback() ends it. A
 * failed statement sets m_failed, which nothing clears, so commit() can then only roll back.
 * Statement calls refresh the watch before they reach the server, and ending the transaction
 * releases it.
 */
#include "UnitOfWork.h"

#include "PreparedStatements.h"

#include <QSqlError>
#include <QVariant>

// Members are initialised in declaration order, so m_watch is built on a ready m_db and already
// exists when transaction() runs.
UnitOfWork::UnitOfWork(QSqlDatabase db)
    : m_db(std::move(db))
    , m_watch(m_db)
{
    m_active = m_db.transaction();
    if (!m_active)
        m_error = m_db.lastError().text();
}

UnitOfWork::UnitOfWork(PreparedStatements &statements)
    : m_statements(&statements)
    , m_watch(statements.database())
{
    m_active = statements.begin(&m_error);
}

UnitOfWork::UnitOfWork(PreparedStatements &statements, ReadingOnly)
    : m_statements(&statements)
    , m_watch(statements.database())
{
    m_active = statements.beginReading(&m_error);
}

bool UnitOfWork::failWith(const QString &error)
{
    m_error = error;
    m_failed = true;
    return false;
}

UnitOfWork::~UnitOfWork()
{
    rollback();
}

QSqlQuery UnitOfWork::prepare(const QString &sql)
{
    m_watch.refresh();
    QSqlQuery query(m_db);
    if (m_statements) {
        // m_db is invalid in this mode, so a query made on it would not belong to this
        // transaction; the call counts as a failure and commit() will roll back.
        failWith(QStringLiteral("Prepared statements run through exec() and fetch() only"));
        return query;
    }
    if (!query.prepare(sql)) {
        m_error = query.lastError().text();
        m_failed = true;
    }
    return query;
}

bool UnitOfWork::exec(QSqlQuery &query)
{
    if (!m_active) {
        // When the begin itself failed, m_error already holds the database's reason, which must
        // not be overwritten by the general text.
        if (m_error.isEmpty())
            m_error = QStringLiteral("No transaction");
        m_failed = true;
        return false;
    }
    m_watch.refresh();
    if (!query.exec()) {
        m_error = query.lastError().text();
        m_failed = true;
        return false;
    }
    return true;
}

bool UnitOfWork::exec(const QString &sql, const QVariantList &values)
{
    if (m_statements)
        return fetch(sql, values, 0, nullptr);
    QSqlQuery query = prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return exec(query);
}

bool UnitOfWork::fetch(const QString &sql, const QVariantList &values, int columns,
                       QList<QVariantList> *rows)
{
    if (!m_active)
        return failWith(m_error.isEmpty() ? QStringLiteral("No transaction") : m_error);
    m_watch.refresh();
    if (m_statements) {
        QString error;
        return m_statements->run(sql, values, rows, &error) || failWith(error);
    }
    QSqlQuery query = prepare(sql);
    query.setForwardOnly(true);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!exec(query))
        return false;
    // Qt's Firebird driver gives the row of an INSERT ... RETURNING again at every next().
    const bool oneRow = !sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive);
    while (rows && query.next()) {
        m_watch.refresh();
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows->append(std::move(row));
        if (oneRow)
            break;
    }
    return true;
}

bool UnitOfWork::commit()
{
    if (!m_active)
        return false;
    m_watch.refresh();
    if (m_failed) {
        rollback();
        return false;
    }
    if (m_statements) {
        // Cleared before the commit, so whatever the result, neither rollback() nor the destructor
        // calls m_statements->rollback() afterwards.
        m_active = false;
        const bool committed = m_statements->commit(&m_error);
        m_watch.release();
        return committed;
    }
    if (!m_db.commit()) {
        // m_active stays true here, so a later rollback() or the destructor still rolls this
        // transaction back.
        m_error = m_db.lastError().text();
        return false;
    }
    m_active = false;
    m_watch.release();
    return true;
}

// Repeating it leaves the database alone: m_active is already false after a first rollback or a
// successful commit(), which is why the destructor can call it unconditionally.
void UnitOfWork::rollback()
{
    m_watch.refresh();
    if (m_active && m_statements) {
        m_statements->rollback();
        m_active = false;
    } else if (m_active) {
        m_db.rollback();
        m_active = false;
    }
    m_watch.release();
}
