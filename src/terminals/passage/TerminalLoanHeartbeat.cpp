/*
 * Runs one loop on a worker thread that renews the token's rows, sleeps on a condition variable
 * for the renewal interval and leaves once the destructor has set the stop flag under the shared
 * mutex.
 */
#include "TerminalLoanHeartbeat.h"

#include "PassageLease.h"
#include "TerminalLoanRequest.h"

#include <QSqlDatabase>
#include <QThread>
#include <QUuid>

#include <chrono>

using namespace Qt::StringLiterals;

TerminalLoanHeartbeat::TerminalLoanHeartbeat(const QString &connectionName, const QString &token)
{
    m_thread.reset(QThread::create([this, connectionName, token] { run(connectionName, token); }));
    m_thread->start();
}

TerminalLoanHeartbeat::~TerminalLoanHeartbeat()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread->wait();
}

void TerminalLoanHeartbeat::run(const QString &connectionName, const QString &token)
{
    // The random part keeps the name unique, so two heartbeats in one process do not take over
    // each other's connection.
    const QString name = u"loan-heartbeat-"_s + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connectionName, name);
        db.open();
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // Released during the database call, so that the destructor can set m_stop without
            // waiting for the lock.
            lock.unlock();
            // A connection that went away is opened again at the next beat.
            if (!TerminalLoanRequest::renew(db, token) && !db.isOpen())
                db.open();
            lock.lock();
            m_wake.wait_for(lock, std::chrono::milliseconds(PassageLease::kRenewMs),
                            [this] { return m_stop; });
        }
        db.close();
    }
    // Qt wants no handle left when a connection is removed, which is why `db` lives in the inner
    // block.
    QSqlDatabase::removeDatabase(name);
}
