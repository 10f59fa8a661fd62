#include "PassageWatch.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// RDB$DB_KEY, eight bytes, as two numbers: Qt would read its bytes as text.
QString keyHalf(int first)
{
    QStringList bytes;
    for (int i = first; i < first + 4; ++i)
        bytes << u"ASCII_VAL(SUBSTRING(RDB$DB_KEY FROM %1 FOR 1)) * %2"_s.arg(i).arg(
            qint64(1) << (8 * (first + 3 - i)));
    return u"CAST(%1 AS BIGINT)"_s.arg(bytes.join(u" + "_s));
}

bool failed(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

PassageWatch::PassageWatch(MonotonicMs monotonicMs)
    : m_monotonicMs(monotonicMs ? std::move(monotonicMs) : MonotonicMs(&steadyMs))
{
}

void PassageWatch::forget()
{
    m_started = false;
    m_mark = m_floor = 0;
    m_marks.clear();
    m_seen.clear();
}

std::optional<PassageWatch::Found> PassageWatch::look(const QSqlDatabase &db, QString *error)
{
    // The descending index answers this at once.
    qint64 top = 0;
    {
        QSqlQuery highest(db);
        if (!highest.exec(u"SELECT MAX(SIRAKOD) FROM ISLEM"_s) || !highest.next()) {
            failed(highest, error);
            return std::nullopt;
        }
        top = highest.value(0).toLongLong();
    }
    const qint64 now = m_monotonicMs();
    Found found;
    if (!m_started) {
        // What the log holds is shown already; rows below the top may still be committing.
        const qint64 floor = std::max<qint64>(0, top - kStartBehind);
        Seen present;
        if (!readSpan(db, floor, top, top, &found, &present, error))
            return std::nullopt;
        m_seen = std::move(present);
        m_started = true;
        m_mark = top;
        m_floor = floor;
        m_marks.assign(1, {now, top});
        return Found{};
    }
    const qint64 markBefore = m_mark;
    qint64 above = m_floor;
    Seen present;
    for (int spans = 0; above < top && spans < kMostSpans; ++spans) {
        const qint64 upTo = std::min(top, above + kSpan);
        if (!readSpan(db, above, upTo, markBefore, &found, &present, error))
            return std::nullopt;
        above = upTo;
    }
    found.more = above < top;
    // Rows read are all there is up to `above`, and up to the mark when the look reached the
    // top: a row deleted since is forgotten, so a new row that takes its number and its record
    // key later is told.
    m_seen.erase(m_seen.begin(), m_seen.upper_bound(found.more ? above : std::max(above, m_mark)));
    m_seen.merge(present);
    if (above > m_mark) {
        m_mark = above;
        m_marks.push_back({now, m_mark});
    }
    settle(now);
    return found;
}

bool PassageWatch::readSpan(const QSqlDatabase &db, qint64 above, qint64 upTo, qint64 markBefore,
                            Found *found, Seen *present, QString *error)
{
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.prepare(u"SELECT SIRAKOD, %1, %2 FROM ISLEM WHERE SIRAKOD > ? AND SIRAKOD <= ?"_s
                          .arg(keyHalf(1), keyHalf(5))))
        return failed(rows, error);
    rows.addBindValue(above);
    rows.addBindValue(upTo);
    if (!rows.exec())
        return failed(rows, error);
    while (rows.next()) {
        const qint64 sirakod = rows.value(0).toLongLong();
        const quint64 key = (quint64(rows.value(1).toLongLong()) << 32)
                            | quint64(rows.value(2).toLongLong());
        (*present)[sirakod].insert(key);
        const auto told = m_seen.find(sirakod);
        if (!m_started || (told != m_seen.end() && told->second.contains(key)))
            continue;
        found->sirakods.append(sirakod);
        if (sirakod <= markBefore)
            found->late = true;
    }
    return true;
}

void PassageWatch::settle(qint64 now)
{
    // The floor is the mark as it was kSettleMs ago, never further below the mark than
    // kMostBehind.
    while (m_marks.size() > 1 && m_marks.at(1).at <= now - kSettleMs)
        m_marks.pop_front();
    if (m_marks.front().at <= now - kSettleMs)
        m_floor = std::max(m_floor, m_marks.front().mark);
    m_floor = std::max(m_floor, m_mark - kMostBehind);
    m_seen.erase(m_seen.begin(), m_seen.upper_bound(m_floor));
}
