#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>

// What was committed to the passage log ISLEM since the last look, each row told once, for a desk
// that watches another process record the passages.
//
// A passage's SIRAKOD is the largest plus 1 as its own transaction saw the log, so numbers are
// neither unique nor in commit order: a desk's manual passage and the service's can both take
// 101, and one whose transaction began earlier can commit 100 after 101 was seen. So the look does
// not stop at the highest number seen: it reads again every row numbered down to a floor that
// trails the highest seen by kSettleMs (and by at most kMostBehind numbers), and tells each row
// (number and record key) not told before. A row whose transaction stayed open for less than
// kSettleMs therefore cannot be missed, however the numbers fell. Every read is by the SIRAKOD
// index, over kSpan numbers at most, kMostSpans of them per look.
//
// One object per watching connection; not thread-safe.
class PassageWatch
{
public:
    // The event the passage log's insert trigger posts; it reaches a watcher once the passage
    // commits.
    static constexpr const char *kEvent = "VELINDO_GECIS";
    // How long a number below the highest seen is read again.
    static constexpr qint64 kSettleMs = 15000;
    // The most numbers read again below the highest seen, whatever the time: a bound on the
    // work of a look in a storm of passages.
    static constexpr qint64 kMostBehind = 5000;
    // Numbers read again below the highest on the first look (passages in flight then).
    static constexpr qint64 kStartBehind = 100;
    static constexpr qint64 kSpan = 1000;
    static constexpr int kMostSpans = 8;

    using MonotonicMs = std::function<qint64()>;

    struct Found
    {
        QList<qint64> sirakods; // the rows not told before, in the order read
        bool late = false;      // one of them is numbered at or below a row told before
        bool more = false;      // the look stopped at its bound: look again at once
    };

    // `monotonicMs` is the steady clock the floor trails by (a test may give another).
    explicit PassageWatch(MonotonicMs monotonicMs = {});

    // The first look learns what the log holds and tells nothing; each later one tells what
    // came since. Nothing, with the database's message in `error`, when a read failed; the next
    // look reads the same numbers again.
    std::optional<Found> look(const QSqlDatabase &db, QString *error);
    // Starts afresh: the next look is a first one again.
    void forget();

    qint64 highestSeen() const { return m_mark; }

private:
    struct Mark
    {
        qint64 at;
        qint64 mark;
    };
    // Number → record keys.
    using Seen = std::map<qint64, std::set<quint64>>;
    // Reads the rows numbered in (above, upTo] into `present`, telling those not seen before.
    bool readSpan(const QSqlDatabase &db, qint64 above, qint64 upTo, qint64 markBefore,
                  Found *found, Seen *present, QString *error);
    void settle(qint64 now);

    MonotonicMs m_monotonicMs;
    bool m_started = false;
    qint64 m_mark = 0;        // every number up to this was read at least once
    qint64 m_floor = 0;       // numbers above this are read again
    std::deque<Mark> m_marks; // the mark as it rose, for the floor to trail it
    Seen m_seen;              // number above the floor → record keys told
};
