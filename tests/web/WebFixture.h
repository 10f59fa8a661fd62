#pragma once

#include "Clock.h"
#include "SampleUsers.h"
#include "TestDatabase.h"
#include "WebClient.h"
#include "WebService.h"

#include <QAtomicInteger>
#include <QTcpServer>

// A clock the test moves on while the web thread reads it.
class MovingClock : public Clock
{
public:
    explicit MovingClock(QDateTime start)
        : m_start(std::move(start))
    {
    }
    QDate today() const override { return now().date(); }
    QDateTime now() const override { return m_start.addSecs(m_offset.loadRelaxed()); }
    void advance(qint64 secs) { m_offset.fetchAndAddRelaxed(secs); }

private:
    const QDateTime m_start;
    QAtomicInteger<qint64> m_offset = 0;
};

// A port free on loopback a moment ago.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline WebService::Options webOptions(TestDatabase &t, const Clock &clock)
{
    WebService::Options options;
    options.settingsFile = t.settingsFile();
    options.path = t.path();
    options.institution = QStringLiteral("1");
    options.clock = &clock;
    return options;
}

// Signs `login` in with "gizli"; the session id, empty when refused.
inline QByteArray signIn(quint16 port, const QByteArray &login)
{
    return send(port, formRequest("/giris", "kullanici=" + login + "&parola=gizli")).sessionCookie();
}
