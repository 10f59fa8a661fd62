#pragma once

#include "SignInThrottle.h"
#include "WebSessions.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>

class Clock;
class WebData;

// The web view's requests: the sign-in and sign-out forms (the only POSTs), the four pages, the
// live list, the daily list's downloads, the style sheet and the script. Every answer carries
// the same safety headers; nothing here writes to the database.
class WebServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static constexpr const char *kCookie = "velindo_oturum";

    // `secure` marks the session cookie Secure (the server speaks TLS). `institution` heads
    // the downloaded reports.
    WebServer(WebData &data, const Clock &clock, bool secure, QString institution,
              QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Reply
    {
        int status = 200;
        QByteArray type = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    Reply route(const QHttpServerRequest &request);
    Reply signInPost(const QHttpServerRequest &request);
    Reply signOut(const QHttpServerRequest &request);
    Reply daily(const QHttpServerRequest &request, const QString &user);
    Reply download(const QHttpServerRequest &request, const QByteArray &suffix);
    std::optional<WebSessions::Session> session(const QHttpServerRequest &request);
    QByteArray sessionId(const QHttpServerRequest &request) const;
    bool sameOrigin(const QHttpServerRequest &request) const;
    QByteArray cookie(const QByteArray &value, qint64 maxAge) const;

    static Reply redirect(const QByteArray &to);
    static Reply html(int status, const QByteArray &page);
    Reply problemPage(int status, const QString &text, const QString &databaseText,
                      const QString &user);

    WebData &m_data;
    const Clock &m_clock;
    bool m_secure;
    QString m_institution;
    WebSessions m_sessions;
    SignInThrottle m_throttle;
};
