#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QThread;

// Keeps a desk's requests alive while its screen has a terminal: every PassageLease::kRenewMs
// the counter of its rows is raised, on a thread and a connection of its own, so a screen whose
// terminal call keeps the window's thread waiting does not lose its terminal meanwhile.
class TerminalLoanHeartbeat
{
public:
    // `connectionName` names the window's connection, cloned on the heartbeat's thread.
    TerminalLoanHeartbeat(const QString &connectionName, const QString &token);
    // Stops at once (the renewal under way ends first).
    ~TerminalLoanHeartbeat();
    TerminalLoanHeartbeat(const TerminalLoanHeartbeat &) = delete;
    TerminalLoanHeartbeat &operator=(const TerminalLoanHeartbeat &) = delete;

private:
    void run(const QString &connectionName, const QString &token);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::unique_ptr<QThread> m_thread;
};
