#pragma once

#include "SmsRequestBody.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;

// The operator's HTTP gateway: one POST of one document per message to a fixed path on the
// host of the setting SmsGatewayUrl. Every request is bounded as a whole by the timeout (also
// against a server that accepts and never answers, or answers a byte at a time) and its answer
// in size; a failure of any kind is an empty answer and never an error for the caller.
class SmsGateway : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

    SmsGateway(QUrl endpoint, int timeoutMs, QObject *parent = nullptr);
    // The gateway of SmsGatewayUrl and SmsGatewayTimeoutMs.
    static std::unique_ptr<SmsGateway> fromSettings(const AppSettings &settings,
                                                    QObject *parent = nullptr);

    // The address requests go to for a setting of scheme, host and optional port ("http://
    // gateway.example:8080"; a bare host name means http://); invalid when the setting is empty
    // or names no http or https host.
    static QUrl endpointFor(const QString &setting);
    QUrl endpoint() const { return m_endpoint; }

    // Starts one POST of `body`; `done` gets the answer, or nothing when the request failed
    // (no address, no connection, an HTTP error, the timeout, an answer too large). `done` is
    // always called once, after post() has returned.
    void post(const QByteArray &body, std::function<void(std::optional<QByteArray>)> done);
    // Aborts the request in flight, if any; its `done` is called with nothing.
    void abort();

    // Sends `message` to `number` and waits for the whole answer, keeping the caller's events
    // going meanwhile; the answer text, empty when the request failed.
    QString send(const SmsCredentials &account, const QString &message, const QString &number);

private:
    QUrl m_endpoint;
    int m_timeoutMs;
};
