#pragma once

#include "AuditTrail.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <memory>

// The SQL screen's statements run here, on a thread of their own with a connection of their own
// (the same database, user and host as the program's), so the window stays alive during a long
// statement and the statement can be stopped from the window's thread. A SELECT keeps its cursor
// open and hands over its rows a page at a time; anything else runs in a unit of work and is
// committed at once, in one unit of work with its audit row; a SELECT's audit row is committed
// before the SELECT runs.
class SqlWorker : public QObject
{
    Q_OBJECT
public:
    // `connectionName` names the program's connection; it is cloned on the worker's thread.
    explicit SqlWorker(QString connectionName);
    ~SqlWorker() override;

    // Asks the database to stop statement `id` (its execution or the reading of its rows);
    // callable from any thread. A request that comes before the statement reached the database
    // stops it all the same; one for a statement that has ended does nothing.
    void cancel(quint64 id);

public slots:
    // Runs `sql` and writes `audit` into the audit trail with it.
    void execute(const QString &sql, quint64 id, const AuditTrail::Entry &audit);
    void fetch(int count);
    // Closes the SELECT's cursor, and with it its snapshot of the database.
    void closeResult();
    // Closes the connection; the last call before the thread ends.
    void shutDown();

signals:
    // A statement ended. `select` with its column names when it was a SELECT (rows follow with
    // fetched()), `affected` rows otherwise; `error` holds the database's text on failure.
    void executed(bool ok, bool select, const QStringList &columns, int affected,
                  const QString &error);
    void fetched(const QList<QVariantList> &rows, bool atEnd, const QString &error);

private:
    bool ensureOpen(QString *error);
    bool stopRequested() const { return m_running != 0 && m_cancelled == m_running; }

    QString m_sourceName;
    QString m_name;
    std::unique_ptr<QSqlQuery> m_result;
    std::atomic<unsigned> m_handle{0};
    std::atomic<quint64> m_running{0};   // the statement whose work is under way
    std::atomic<quint64> m_cancelled{0}; // the statement the window asked to stop
};
