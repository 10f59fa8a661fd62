/*
 * Runs the SQL screen's statements on a connection cloned for the worker's thread and answers with
 * signals. execute() prepares the text to learn whether it is a SELECT: a SELECT leaves its cursor
 * in m_result for fetch() to read, anything else runs and commits together with its audit row.
 * cancel() comes from another thread and touches only the atomic members. shutDown() must be the
 * last call, as it removes the connection.
 */
#include "SqlWorker.h"

#include "UnitOfWork.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <ibase.h>

using namespace Qt::StringLiterals;

namespace {
QString stoppedText()
{
    return u"Komut durduruldu."_s;
}
} // namespace

SqlWorker::SqlWorker(QString connectionName)
    : m_sourceName(std::move(connectionName))
    , m_name(u"velindo-sql-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

SqlWorker::~SqlWorker() = default;

void SqlWorker::cancel(quint64 id)
{
    // Noted before the handle is looked at, so a stop that comes ahead of execute() is still found
    // by its stopRequested() check.
    m_cancelled = id;
    isc_db_handle handle = m_handle.load();
    if (!handle || m_running != id)
        return;
    ISC_STATUS_ARRAY status{};
    fb_cancel_operation(status, &handle, fb_cancel_raise);
}

bool SqlWorker::ensureOpen(QString *error)
{
    // Qt allows a connection to be used only in the thread that created it, so the clone is made
    // here on first use and not in the constructor.
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isValid())
        db = QSqlDatabase::cloneDatabase(m_sourceName, m_name);
    if (!db.isOpen() && !db.open()) {
        *error = db.lastError().text();
        return false;
    }
    const QVariant handle = db.driver()->handle();
    // The driver's handle is read only when its type name matches; otherwise m_handle stays 0 and
    // cancel() merely notes the number.
    if (handle.isValid() && qstrcmp(handle.typeName(), "isc_db_handle") == 0)
        m_handle = *static_cast<const isc_db_handle *>(handle.constData());
    return true;
}

void SqlWorker::execute(const QString &sql, quint64 id, const AuditTrail::Entry &audit)
{
    closeResult();
    m_running = id;
    QString error;
    if (stopRequested()) {
        emit executed(false, false, {}, 0, stoppedText());
        return;
    }
    if (!ensureOpen(&error)) {
        emit executed(false, false, {}, 0, error);
        return;
    }
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // Held by pointer, so that a SELECT's open query can move into m_result and outlive this call.
    auto probe = std::make_unique<QSqlQuery>(db);
    probe->setForwardOnly(true);
    if (!probe->prepare(sql)) {
        emit executed(false, false, {}, 0, probe->lastError().text());
        return;
    }
    if (probe->isSelect()) {
        // Recorded before its cursor opens, so no unit of work runs beside the open cursor; a
        // SELECT that cannot be recorded does not run.
        {
            UnitOfWork record(db);
            if (!AuditTrail::record(record, audit) || !record.commit()) {
                emit executed(false, true, {}, 0, record.errorText());
                return;
            }
        }
        // Outside a unit of work the cursor keeps a snapshot of its own until it is closed;
        // rows are read only as they are asked for.
        if (!probe->exec()) {
            emit executed(false, true, {}, 0,
                          stopRequested() ? stoppedText() : probe->lastError().text());
            return;
        }
        QStringList columns;
        const QSqlRecord record = probe->record();
        for (int i = 0; i < record.count(); ++i)
            columns.append(record.fieldName(i));
        m_result = std::move(probe);
        emit executed(true, true, columns, -1, {});
        return;
    }
    probe.reset();
    UnitOfWork work(db);
    QSqlQuery statement = work.prepare(sql);
    const bool ran = work.exec(statement);
    // Read before finish(), after which the query is inactive and would report -1.
    const int affected = ran ? statement.numRowsAffected() : 0;
    statement.finish();
    // Written after the statement, so a statement that empties the trail cannot take its own row.
    const bool committed = ran && AuditTrail::record(work, audit) && work.commit();
    // Must be read before m_running becomes 0, since stopRequested() is false without a running
    // statement. A stop that arrives after the commit changes nothing: the statement is reported
    // as done.
    const bool stopped = stopRequested();
    m_running = 0;
    if (committed) {
        emit executed(true, false, {}, affected, {});
        return;
    }
    emit executed(false, false, {}, 0, stopped ? stoppedText() : work.errorText());
}

void SqlWorker::fetch(int count)
{
    // Without a cursor an empty last page is still sent, so the caller waiting for it is released.
    if (!m_result) {
        emit fetched({}, true, {});
        return;
    }
    QList<QVariantList> rows;
    const int columns = m_result->record().count();
    bool atEnd = false;
    while (rows.size() < count) {
        if (!m_result->next()) {
            atEnd = true;
            break;
        }
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(m_result->value(i));
        rows.append(row);
    }
    QString error;
    // next() returns false at the end and on a failure alike; the query's error tells them apart.
    // It is read before closeResult() destroys the query, and the rows read up to the failure are
    // still handed over.
    if (atEnd && m_result->lastError().isValid())
        error = stopRequested() ? stoppedText() : m_result->lastError().text();
    if (atEnd)
        closeResult();
    emit fetched(rows, atEnd, error);
}

void SqlWorker::closeResult()
{
    m_result.reset();
    m_running = 0;
}

void SqlWorker::shutDown()
{
    m_result.reset();
    // From here on cancel() finds no handle and does not call the database.
    m_handle = 0;
    {
        // The block ends this copy before removeDatabase(), which expects that no copy of the
        // connection is left.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}
