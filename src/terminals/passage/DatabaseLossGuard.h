#pragma once

#include <QObject>
#include <QString>

class DataModule;

// Carries the polling over a database that went away, typically the host's Firebird server
// killed or restarted while the desk polls into it. The first tick that fails on a connection
// that no longer answers says so once (databaseLost); the ticks after it are skipped, and the
// connection is opened again with a back-off counted in ticks (after 1, 2, 4, 8 and 16 ticks,
// then every 20 ticks: every 30 s at 1500 ms a tick), so that a host that drops packets costs
// the window HostConnectTimeoutMs at most once in a while. When it opens, databaseBack is said
// once and polling goes on by itself.
//
// Nothing is lost meanwhile: a terminal lets its records go only once the journal (table
// TERMINALKAYIT, in the same database as the passages) holds them, so while that database cannot
// be written the records stay on the terminals; what the journal already held is recorded at the
// first tick after the return. The journal lives beside the passages rather than in the local
// file because an entry is retired in the transaction that writes its passage row: one commit,
// so a passage is recorded exactly once whatever moment the connection dies.
class DatabaseLossGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxTicksBetweenAttempts = 20;

    explicit DatabaseLossGuard(DataModule &dm, QObject *parent = nullptr);

    // Before a tick: false while the database is lost, the tick then being skipped; when an
    // attempt is due, the connection is opened again first.
    bool beforeTick();
    // A tick failed with `message`: true when it failed because the database no longer answers
    // (then said once, through databaseLost), false for another fault, which the caller shows.
    bool absorbFailure(const QString &message);
    bool isLost() const { return m_lost; }

Q_SIGNALS:
    void databaseLost(const QString &message);
    void databaseBack(const QString &message);

private:
    DataModule &m_dm;
    bool m_lost = false;
    QString m_target;
    int m_failedAttempts = 0;
    int m_ticksToWait = 0;
};
