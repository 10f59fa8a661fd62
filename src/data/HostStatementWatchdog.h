#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Bounds every wait on a database server through a connection to a host machine. A server that
// falls silent after the attach (a frozen machine, a pulled cable, a stopped process) leaves a
// statement waiting for an answer that never comes, for as long as the silence lasts; nothing in
// Qt's driver or Firebird 3 bounds it. A thread of its own watches the calls made under a Watch
// and, when one waits longer than HostStatementTimeoutMs, cuts the connection with Firebird's
// fb_cancel_operation(fb_cancel_abort), which closes the link on this side: an ordinary cancel
// would be sent over the same silent link. The waiting call then fails, and the connection is
// rebuilt by whoever owns it.
//
// Before it cuts, it asks the server for a fresh attachment, bounded by HostConnectTimeoutMs: a
// server that answers is working on a long statement (the removal of old passages, a report over
// years of them), which is given another bound rather than thrown away half done.
//
// Only connections handed to watch() are watched; a local file has no server to fall silent.
class HostStatementWatchdog
{
public:
    static HostStatementWatchdog &instance();
    ~HostStatementWatchdog();

    // Watches the attachment of the open connection `db` (its driver's handle) with the bound
    // `timeoutMs`, until forget(); `probeMs` bounds the check that the server still answers. A
    // host whose connection opens is no longer taken as silent.
    void watch(const QSqlDatabase &db, int timeoutMs, int probeMs);
    // Stops watching the connection: called before it is closed, so its handle is never cut
    // after it was let go.
    void forget(const QString &connectionName);

    // True once the bound ran out on this connection and its link was cut; until it is opened
    // again every statement on it fails.
    bool wasCut(const QSqlDatabase &db) const;
    // True while the server where `db` points is known not to answer: a watched call there has
    // waited longer than `waitedMs`, or a connection there was cut and since then no connection
    // there opened and no call there came back. A
    // thread that must never wait long (the window's) skips its reads then.
    bool seemsSilent(const QSqlDatabase &db, int waitedMs) const;

    // Calls through `db` made while a Watch lives are bounded; refresh() starts the bound again
    // for the next call. Cheap on a connection that is not watched.
    class Watch
    {
    public:
        explicit Watch(const QSqlDatabase &db);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;
        void refresh();
        // Ends the watch before the object does.
        void release();

    private:
        QString m_name;
        bool m_armed = false;
    };

private:
    using Clock = std::chrono::steady_clock;
    struct Entry
    {
        unsigned handle = 0;
        std::chrono::milliseconds timeout{0};
        QString target;
        // How to ask the server for an attachment of its own.
        QString host, path, user, password;
        int port = 0;
        int probeMs = 0;
        int depth = 0;
        Clock::time_point since;    // the current call began
        Clock::time_point deadline; // when it is cut
        bool cut = false;
    };

    HostStatementWatchdog() = default;
    bool arm(const QString &name);
    void refresh(const QString &name);
    void disarm(const QString &name);
    void run();
    // Cuts the calls whose bound ran out, unless their server answers a fresh attachment;
    // returns when the next bound runs out. Called with the lock held, which it lets go while
    // it asks.
    Clock::time_point check(std::unique_lock<std::mutex> &lock);
    static QString targetOf(const QSqlDatabase &db);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QHash<QString, Entry> m_entries;
    QHash<QString, Clock::time_point> m_silentTargets; // when a link there was cut
    std::thread m_thread;
    bool m_stop = false;
};
