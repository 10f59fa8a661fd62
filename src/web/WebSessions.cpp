/*
 * Keeps the signed-in sessions in a hash keyed by random id. Expiry is checked when a session is
 * looked up and when the table is full; no timer sweeps it.
 */
#include "WebSessions.h"

#include "Clock.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

WebSessions::WebSessions(const Clock &clock)
    : m_clock(clock)
{
}

QByteArray WebSessions::start(const QString &login, const QString &displayName)
{
    // Expired sessions are cleared first, and a live one is evicted only if that frees nothing, so
    // the insert below never exceeds kMaxSessions.
    if (m_sessions.size() >= kMaxSessions) {
        for (auto it = m_sessions.begin(); it != m_sessions.end();)
            it = expired(it.value()) ? m_sessions.erase(it) : std::next(it);
        if (m_sessions.size() >= kMaxSessions) {
            const auto oldest = std::min_element(m_sessions.cbegin(), m_sessions.cend(),
                                                 [](const Session &a, const Session &b) {
                                                     return a.started < b.started;
                                                 });
            m_sessions.erase(oldest);
        }
    }
    std::array<quint32, 4> bits;
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    const QByteArray id = QByteArray(reinterpret_cast<const char *>(bits.data()), 16).toHex();
    m_sessions.insert(id, {login, displayName, m_clock.now()});
    return id;
}

// Returns a copy, which stays valid after the entry is removed. Looking a session up does not
// extend its life.
std::optional<WebSessions::Session> WebSessions::find(const QByteArray &id)
{
    const auto it = m_sessions.constFind(id);
    if (it == m_sessions.cend())
        return std::nullopt;
    if (expired(it.value())) {
        m_sessions.remove(id);
        return std::nullopt;
    }
    return it.value();
}

void WebSessions::end(const QByteArray &id)
{
    m_sessions.remove(id);
}

bool WebSessions::expired(const Session &session) const
{
    // An age of 28800 seconds still lives, 28801 does not. Clock corrections of up to five minutes
    // backwards are tolerated.
    const qint64 age = session.started.secsTo(m_clock.now());
    // A clock set back far enough to make a session young again ends it as well.
    return age > kLifetimeSecs || age < -300;
}
