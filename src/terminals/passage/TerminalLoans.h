#pragma once

#include "PassageLease.h"
#include "RegistryRow.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The holder's side of what desks ask of it (table TERMINALISTEGI): the terminals it lets go
// while a desk's screen talks to them, and the offline downloads it runs for a desk.
//
// A desk keeps its request alive by raising SAYAC every PassageLease::kRenewMs; a request whose
// SAYAC the holder has watched stand still for kStaleMs by its own monotonic clock is from a
// desk that is gone: its row is deleted and its terminal taken back, which with the reconnection
// and a tick stays within the lease period of the desk's end. A request seen for the first time counts as
// alive, so a holder that has just taken over never touches a terminal a live desk still has.
// As with the lease, no wall clock decides anything.
//
// One object per holder and connection; not thread-safe.
class TerminalLoans
{
public:
    static constexpr auto kRelease = "BIRAK";
    static constexpr auto kDownload = "VERIAL";
    // Three renewals missed.
    static constexpr qint64 kStaleMs = PassageLease::kLeaseMs - PassageLease::kHoldMs;

    // A request as the holder read it: the desk's token and the terminal address ("" for a
    // download).
    struct Key
    {
        QString desk;
        QString address;
        friend bool operator==(const Key &, const Key &) = default;
    };

    struct Board
    {
        QSet<QString> lent;   // addresses of terminals live desks have
        QList<Key> toConfirm; // of those, the requests this holder has not confirmed yet
        QList<Key> downloads; // offline downloads not run yet
        QString error;        // the database's text when the table could not be read
    };

    TerminalLoans(std::function<QSqlDatabase()> db, PassageLease::MonotonicMs monotonicMs = {});

    // Reads every request; deletes those whose desk stopped renewing them.
    Board read();
    // Marks the requests as done by the holder `token`: after it let their terminals go.
    bool confirm(const QList<Key> &keys, const QString &token);
    // The download `key` ran; `result` is what the desk shows.
    bool finishDownload(const Key &key, const QString &token, const QString &result);

    // The address a terminal is asked for by: its IP address, or "COMn" for a serial line.
    static QString addressOf(const RegistryRow &row);
    static QString serialAddress(int comPort);

private:
    struct Watch
    {
        qint64 counter = 0;
        qint64 since = 0;
    };

    std::function<QSqlDatabase()> m_db;
    PassageLease::MonotonicMs m_monotonicMs;
    QHash<QString, Watch> m_watched; // desk + '\n' + address
};
