#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The lease on the terminals (table TERMINALKIRASI): of every window, service and desk on one
// database, only its holder touches the terminals.
//
// Expiry is judged by the renewal counter, not by a time in the row: the holder raises SAYAC at
// every tick, and another process takes the row over only once it has watched SAYAC stand still
// for kLeaseMs by its own monotonic clock, with a write that succeeds only if SAYAC still has the
// value it watched. No machine's wall clock, nor the database server's, decides anything: a clock
// set back or forward, or a time typed into the row by hand, can neither make two holders nor
// keep the terminals unpolled. The holder stops touching the terminals once kHoldMs passed, by
// its own monotonic clock, since it sent its last successful renewal, well before anyone may take
// over. A holder on this machine whose process has ended is taken over at once (unless
// VELINDO_LEASE_WAIT_FULL=1, for tests of the lease itself). The times in the row (the database server's CURRENT_TIMESTAMP) are the heartbeat desks
// show.
//
// One object per process and connection; not thread-safe.
class PassageLease
{
public:
    // A lease not renewed this long is taken over by the next process that asks.
    static constexpr qint64 kLeaseMs = 7500;
    // The holder touches the terminals only this long after it sent its last renewal: the rest of
    // the lease is left for a terminal request already under way.
    static constexpr qint64 kHoldMs = 3000;
    // The holder renews before touching a terminal when its last renewal is older than this.
    static constexpr qint64 kRenewMs = 1500;

    enum class Role { Desk, Service };

    // What the row says of its holder.
    struct Holder
    {
        QString token;
        qint64 counter = 0;
        QString role; // "SERVIS" or "MASA"
        QString machine;
        qint64 processId = 0;
        QString institution;
        QDateTime since;
        QDateTime lastTick;
        int linked = 0;
        int terminals = 0;
        bool released() const { return token.isEmpty(); }
        // "servis, makine (süreç 123)" for a status line.
        QString describe() const;
    };

    using MonotonicMs = std::function<qint64()>;
    // The steady clock a lease judges by unless it is given another.
    static qint64 steadyMs();

    // `db` gives the connection to write through; `monotonicMs` is the clock the holder and the
    // watcher judge time by (a steady clock unless a test gives another).
    PassageLease(std::function<QSqlDatabase()> db, Role role, QString institution,
                 MonotonicMs monotonicMs = {});

    void setInstitution(const QString &code) { m_institution = code; }
    // What the heartbeat says of the terminals: `linked` of `terminals` answer.
    void setLinked(int linked, int terminals);

    // Renews the lease when held; takes it when it is free, released, or its counter stood still
    // for kLeaseMs while this process watched. True when this process holds it afterwards. One
    // short write when held, one read (and a write when taking) otherwise.
    bool claim();
    // True while the holder may touch the terminals: held, and renewed less than kHoldMs ago. A
    // renewal older than kRenewMs is renewed first (a long tick keeps its lease this way).
    bool mayTouchTerminals();
    // Gives the lease up (a clean end), so the next process takes it at once.
    void release();

    bool held() const { return m_held; }
    // The holder the last claim found when it was another process (empty when none or this one).
    const std::optional<Holder> &otherHolder() const { return m_other; }
    // True when the other holder renewed while this process watched: it is alive.
    bool otherIsLive() const { return m_otherLive; }
    // How long the other holder's counter has stood still while this process watched it; 0
    // when this process holds the lease or nobody does.
    qint64 otherStillMs() const;
    // The status bar's line: this desk, the other holder, or nobody; a holder silent for
    // longer than kHoldMs is said not to answer.
    static QString statusLine(bool heldHere, const QString &holder, qint64 stillMs);
    // The database's text of the last failed read or write; empty when it went through.
    QString errorText() const { return m_error; }
    QString token() const { return m_token; }

    // Reads the row; nullopt when there is none or it cannot be read (`error` then says why).
    static std::optional<Holder> read(const QSqlDatabase &db, QString *error = nullptr);

private:
    bool renew();
    bool take(const std::optional<Holder> &seen);
    bool insertRow();
    static bool holderIsGone(const Holder &holder);
    qint64 now() const { return m_monotonicMs(); }

    std::function<QSqlDatabase()> m_db;
    Role m_role;
    QString m_institution;
    MonotonicMs m_monotonicMs;
    QString m_token;
    int m_linked = 0;
    int m_terminals = 0;
    bool m_held = false;
    qint64 m_counter = 0;
    qint64 m_renewSentAt = 0;
    std::optional<Holder> m_other;
    bool m_otherLive = false;
    // The (holder, counter) being watched, and since when by the monotonic clock.
    QString m_watchedToken;
    qint64 m_watchedCounter = -1;
    qint64 m_watchedSince = 0;
    QString m_error;
};
