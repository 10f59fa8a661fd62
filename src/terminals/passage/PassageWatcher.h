#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

// Tells a desk, as they commit, the passages another process records (the service or another
// desk holding the terminals), so that its window shows them as if it had polled itself.
//
// It looks on a thread and a connection of its own, so the window's thread never waits for the
// database: woken by the event the passage log's trigger posts at each commit, and every
// kFallbackMs besides, so a missed event, a database without the trigger or a driver without
// events still shows every passage, a second late at most. See PassageWatch for how every row is
// told exactly once.
class PassageWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFallbackMs = 1000;
    // Looks follow each other at least this far apart in a storm of events.
    static constexpr int kLeastGapMs = 20;

    // On a host's server every read is bounded as the window's own are (HostStatementTimeoutMs,
    // HostConnectTimeoutMs); 0 leaves them unbounded.
    struct HostBounds
    {
        int statementMs = 0;
        int probeMs = 0;
    };

    // Watches through a copy of the connection named `connectionName` (made on the watcher's
    // thread, opened when watching starts, closed when it stops).
    PassageWatcher(QString connectionName, HostBounds bounds, QObject *parent = nullptr);
    ~PassageWatcher() override;
    PassageWatcher(const PassageWatcher &) = delete;
    PassageWatcher &operator=(const PassageWatcher &) = delete;

    // Starts or stops watching; starting again begins afresh from what the log holds then.
    void setWatching(bool on);
    bool isWatching() const { return m_watching; }

Q_SIGNALS:
    // Rows not told before were committed; `late` when one is numbered at or below a row told
    // before (a grid that adds only rows above its newest must read its first page again).
    void passagesSeen(const QList<qint64> &sirakods, bool late);
    // Watching started: everything committed until now is in the log, nothing of it is told.
    void caughtUp();
    // Whether the database wakes the watcher (false: the timer alone looks); told once watching
    // started.
    void wakeUpKnown(bool byEvents);

private:
    class Reader;
    QThread m_thread;
    Reader *m_reader; // lives on m_thread, deleted there as it finishes
    bool m_watching = false;
};
