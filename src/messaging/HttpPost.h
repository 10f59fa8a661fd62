#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QSslSocket;
class QTimer;

// One HTTP/1.1 POST, sent exactly once: no retry on a dropped connection (a gateway that took
// the message and then hung up would send it twice), no redirect, no cookies, and the
// connection closed afterwards. Bounded as a whole by `timeoutMs`, answer included, and in the
// size of what it reads. Deletes itself after reporting.
class HttpPost : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<QByteArray> answer)>;

    // Starts at once; `done` gets the answer body of a 2xx answer, or nothing on any failure,
    // always after start() has returned and exactly once (unless the parent goes first).
    static HttpPost *start(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                           int timeoutMs, qint64 maxAnswerBytes, Done done,
                           QObject *parent = nullptr);

    // Ends the request as a failure.
    void abort();

    // The body of a whole answer as read from the connection; nothing when it is not a whole
    // 2xx answer. `closed` says the server has closed the connection, so an answer without a
    // length ends there. Pure, for the reader and its tests.
    static std::optional<QByteArray> answerBody(const QByteArray &received, bool closed,
                                                bool *complete);

private:
    HttpPost(Done done, qint64 maxAnswerBytes, QObject *parent);
    void read();
    void finish(std::optional<QByteArray> answer);

    Done m_done;
    qint64 m_maxBytes;
    QSslSocket *m_socket = nullptr;
    QTimer *m_deadline = nullptr;
    QByteArray m_received;
    bool m_finished = false;
};
