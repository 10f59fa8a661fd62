/*
 * Owns an Emulator together with the thread it lives in, and turns each public method into a call
 * that runs in that thread while the caller waits. start() creates both and stop() takes them
 * down, also from the destructor. Between stop() and the next start() the pointer is null, and the
 * other methods then do nothing and return an empty, zero or false result.
 */
#include "EmulatorHost.h"

EmulatorHost::EmulatorHost() = default;

EmulatorHost::~EmulatorHost()
{
    stop();
}

template<typename F>
void EmulatorHost::run(F &&f) const
{
    // The caller sleeps until the function has run, which is why the lambdas may capture locals by
    // reference. Called from the emulator's own thread, this would deadlock.
    QMetaObject::invokeMethod(m_emulator, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

bool EmulatorHost::start(const QList<EmulatedTerminalConfig> &terminals, const QString &stateFile,
                         QString *error)
{
    stop();
    m_emulator = new Emulator;
    m_emulator->moveToThread(&m_thread);
    m_thread.start();
    bool started = false;
    QString problem;
    run([&] { started = m_emulator->start(terminals, stateFile, problem); });
    if (error)
        *error = problem;
    if (!started)
        stop();
    return started;
}

void EmulatorHost::stop()
{
    if (!m_emulator)
        return;
    // Deleted in its own thread, where its sockets live, and while the event loop still runs:
    // after quit() the blocking call would never return.
    run([this] { delete m_emulator; });
    m_emulator = nullptr;
    m_thread.quit();
    m_thread.wait();
}

quint16 EmulatorHost::port(int index) const
{
    quint16 result = 0;
    if (m_emulator)
        run([&] { result = m_emulator->port(index); });
    return result;
}

void EmulatorHost::setFaults(int index, const EmulatorFaults &faults)
{
    if (m_emulator)
        run([&] { m_emulator->setFaults(index, faults); });
}

void EmulatorHost::setBaseTime(const QDateTime &fixed)
{
    if (m_emulator)
        run([&] { m_emulator->setBaseTime(fixed); });
}

void EmulatorHost::restart(int index)
{
    if (m_emulator)
        run([&] { m_emulator->restart(index); });
}

QStringList EmulatorHost::signalLines(int index) const
{
    QStringList result;
    if (m_emulator)
        run([&] { result = m_emulator->signalLines(index); });
    return result;
}

QStringList EmulatorHost::userLines(int index) const
{
    QStringList result;
    if (m_emulator)
        run([&] { result = m_emulator->userLines(index); });
    return result;
}

bool EmulatorHost::present(int index, const PresentRequest &request, int count)
{
    bool done = false;
    QString error;
    if (m_emulator)
        run([&] { done = m_emulator->present(index, request, error, count); });
    return done;
}

bool EmulatorHost::enrol(int index, const EnrolRequest &request)
{
    bool done = false;
    QString error;
    if (m_emulator)
        run([&] { done = m_emulator->enrol(index, request, error); });
    return done;
}
