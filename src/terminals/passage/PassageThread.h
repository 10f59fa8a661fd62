#pragma once

#include <QThread>

#include <functional>
#include <memory>

class PassageWorker;

// The thread the passage worker lives on. Requests run there one after another, in the order
// they were made, each after the one in flight has ended; so a request made after a tick's
// comes after that tick.
class PassageThread
{
public:
    // Takes `worker` (no parent) to a new thread and starts it.
    explicit PassageThread(std::unique_ptr<PassageWorker> worker);
    // The request in flight ends, the worker's parts end on its thread, the thread joins.
    ~PassageThread();
    PassageThread(const PassageThread &) = delete;
    PassageThread &operator=(const PassageThread &) = delete;

    // For connecting to the worker's signals; call its functions only through post() or call().
    PassageWorker &worker() { return *m_worker; }
    // Runs `work` on the worker's thread after what was asked before; returns at once.
    void post(std::function<void(PassageWorker &)> work);
    // The same, returning once `work` has run: the caller waits for the request in flight, which
    // every terminal call bounds.
    void call(const std::function<void(PassageWorker &)> &work);

private:
    QThread m_thread;
    PassageWorker *m_worker; // deleted on its own thread as it finishes
};
