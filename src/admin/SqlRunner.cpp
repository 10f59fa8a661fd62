/*
 * Runs one SQL text at a time on a worker thread and reports its end on the window's thread.
 * start() queues the statement; onExecuted() ends it when it failed or was no SELECT, and
 * otherwise asks the model for the first page, which comes back through onFetched(). The running
 * flag covers the statement as well as each page read, and run(), commit() and upgrade() start
 * nothing while it is set. Each statement gets its own number, so a stop names the one it is meant
 * for.
 */
#include "SqlRunner.h"

#include "AuditTrail.h"
#include "Dialogs.h"
#include "SqlWorker.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

SqlRunner::SqlRunner(QSqlDatabase db, Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_worker(new SqlWorker(db.connectionName()))
{
    // The worker has no parent, since an object with a parent cannot be moved to another thread;
    // the thread's finished() deletes it instead. Its signals reach this object queued, on the
    // window's thread.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &SqlWorker::executed, this, &SqlRunner::onExecuted);
    connect(m_worker, &SqlWorker::fetched, this, &SqlRunner::onFetched);
    m_result.setPageRequest([this] {
        setRunning(true);
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker] { worker->fetch(SqlResultModel::kPageSize); },
            Qt::QueuedConnection);
    });
    // A stop that reached the database before the statement did is asked again until the
    // statement has ended.
    m_stopRetry.setInterval(200);
    connect(&m_stopRetry, &QTimer::timeout, this, [this] { m_worker->cancel(m_statement); });
    m_thread.start();
}

SqlRunner::~SqlRunner()
{
    if (m_running)
        m_worker->cancel(m_statement);
    // Waits until the worker has closed its cursor and connection on its own thread. It must come
    // before quit(): without a running event loop the call would never be carried out and the wait
    // would not end. The cancel above asks a running statement to end, because this call waits its
    // turn behind it.
    QMetaObject::invokeMethod(m_worker, &SqlWorker::shutDown, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString SqlRunner::caption()
{
    return u"SQL Ekranı"_s;
}

QString SqlRunner::emptyText()
{
    return u"Çalıştırılacak SQL cümlesi boş. Lütfen bir SQL cümlesi yazınız."_s;
}

QString SqlRunner::upgradeStatement()
{
    return u"ALTER TABLE ISLEM ADD FIYAT FLOAT"_s;
}

void SqlRunner::setSignedIn(const QString &user, const Clock *clock)
{
    m_user = user;
    m_clock = clock ? clock : &m_computerClock;
}

void SqlRunner::setRunning(bool running)
{
    if (!running)
        m_stopRetry.stop();
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged(running);
}

bool SqlRunner::run(const QString &text)
{
    if (m_running)
        return false;
    if (text.trimmed().isEmpty()) {
        m_dialogs.message(Dialogs::Icon::Warning, caption(), emptyText());
        return false;
    }
    start(text, AuditTrail::sqlAction());
    return true;
}

void SqlRunner::start(const QString &sql, const QString &action)
{
    const AuditTrail::Entry entry{m_user, m_clock->now(), action, sql, QString()};
    m_result.clear();
    m_summary.clear();
    // The first statement gets 1, as 0 stands for "no statement" in the worker.
    ++m_statement;
    setRunning(true);
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, sql, id = m_statement, entry] { worker->execute(sql, id, entry); },
        Qt::QueuedConnection);
}

void SqlRunner::stop()
{
    if (!m_running)
        return;
    m_worker->cancel(m_statement);
    m_stopRetry.start();
}

void SqlRunner::commit()
{
    if (m_running)
        return;
    // The model stops asking first, so scrolling cannot request a page from the cursor about to be
    // closed.
    m_result.stopReading();
    QMetaObject::invokeMethod(m_worker, &SqlWorker::closeResult, Qt::QueuedConnection);
}

bool SqlRunner::upgrade()
{
    if (m_running)
        return false;
    commit();
    start(upgradeStatement(), AuditTrail::upgradeAction());
    return true;
}

void SqlRunner::onExecuted(bool ok, bool select, const QStringList &columns, int affected,
                           const QString &error)
{
    if (!ok) {
        setRunning(false);
        m_summary = u"Komut çalıştırılamadı; hiçbir değişiklik kaydedilmedi."_s;
        m_dialogs.message(Dialogs::Icon::Critical, caption(), error);
        emit finished(false);
        return;
    }
    if (select) {
        // The running flag stays up here: finished() for a SELECT is emitted only after its first
        // page has arrived.
        m_result.start(columns);
        // The first page is read at once; the rest as the grid scrolls.
        m_result.fetchMore();
        return;
    }
    setRunning(false);
    m_summary = affected >= 0
                    ? u"Komut çalıştırıldı ve kaydedildi: %1 satır etkilendi."_s.arg(affected)
                    : u"Komut çalıştırıldı ve kaydedildi."_s;
    emit finished(true);
}

void SqlRunner::onFetched(const QList<QVariantList> &rows, bool atEnd, const QString &error)
{
    // start() empties the summary and each path below fills it, so an empty one marks the first
    // page and finished() is emitted once for a SELECT.
    const bool first = m_summary.isEmpty();
    const int room = qMax(0, m_rowLimit - m_result.rowCount());
    // With a limit of 300 and 200 rows held there is room for 100: a page of 200 is cut to its
    // first 100 and reading ends. A last page of exactly 100 is not "full", because nothing was
    // left out.
    const bool full = rows.size() >= room && !(atEnd && rows.size() == room);
    m_result.append(full ? rows.first(room) : rows, atEnd || full || !error.isEmpty());
    setRunning(false);
    if (full && error.isEmpty()) {
        QMetaObject::invokeMethod(m_worker, &SqlWorker::closeResult, Qt::QueuedConnection);
        m_summary = u"İlk %1 satır gösteriliyor; devamı için sorguyu daraltınız."_s.arg(
            m_result.rowCount());
        if (first)
            emit finished(true);
        return;
    }
    if (!error.isEmpty()) {
        m_summary = u"Satırlar okunamadı."_s;
        m_dialogs.message(Dialogs::Icon::Critical, caption(), error);
        if (first)
            emit finished(false);
        return;
    }
    m_summary = atEnd
                    ? u"%1 satır."_s.arg(m_result.rowCount())
                    : u"İlk %1 satır; aşağı kaydırdıkça devamı okunur."_s.arg(m_result.rowCount());
    if (first)
        emit finished(true);
}
