/*
 * Hands work to the worker through its thread's event queue, which keeps requests in order. The
 * worker is deleted when the thread finishes.
 */
#include "PassageThread.h"

#include "PassageWorker.h"

PassageThread::PassageThread(std::unique_ptr<PassageWorker> worker)
    : m_worker(worker.release())
{
    m_thread.setObjectName(QStringLiteral("passage-worker"));
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

PassageThread::~PassageThread()
{
    // Must precede quit(), since the blocking call needs a running event loop to deliver it.
    call([](PassageWorker &worker) { worker.shutDown(); });
    m_thread.quit();
    m_thread.wait();
}

void PassageThread::post(std::function<void(PassageWorker &)> work)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, work = std::move(work)] { work(*worker); },
        Qt::QueuedConnection);
}

void PassageThread::call(const std::function<void(PassageWorker &)> &work)
{
    // Capturing by reference is enough because the caller blocks until the work has run. Calling
    // this from the worker's own thread would deadlock.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, &work] { work(*worker); }, Qt::BlockingQueuedConnection);
}
