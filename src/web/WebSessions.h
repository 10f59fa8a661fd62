#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

class Clock;

// The web view's signed-in sessions, kept in memory only: a service restart signs everybody
// out. An id is 128 random bits from the system's generator, written as 32 hex digits.
class WebSessions
{
public:
    static constexpr qint64 kLifetimeSecs = 8 * 60 * 60;
    // Sessions kept at once; the oldest goes first beyond it.
    static constexpr int kMaxSessions = 10'000;

    struct Session
    {
        QString login;
        QString displayName;
        QDateTime started;
    };

    explicit WebSessions(const Clock &clock);

    QByteArray start(const QString &login, const QString &displayName);
    // The live session `id` names; none for an unknown, malformed or expired id.
    std::optional<Session> find(const QByteArray &id);
    void end(const QByteArray &id);

private:
    bool expired(const Session &session) const;

    const Clock &m_clock;
    QHash<QByteArray, Session> m_sessions;
};
