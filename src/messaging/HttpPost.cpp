/*
 * Sends a single HTTP/1.1 POST over a plain or TLS socket and reports the answer's body, or
 * nothing on failure, through one callback. start() connects and writes the request; socket
 * signals then lead to read(), which gathers raw bytes and lets answerBody() judge them. Success,
 * error, timeout and abort all meet in finish(), which runs once and deletes the object.
 */
#include "HttpPost.h"

#include <QCoreApplication>
#include <QSslSocket>
#include <QTimer>

namespace {
constexpr qint64 kMaxHeaderBytes = 16 * 1024;

// Decodes a chunked body; nothing while it is not whole, `bad` when it cannot be one.
std::optional<QByteArray> unchunk(const QByteArray &data, bool *bad)
{
    // Starts from the first chunk at each call, as the caller keeps the raw bytes. For
    // "3\r\nabc\r\n0\r\n" the size line gives 3, "abc" is copied, the position moves to 8, and the
    // size 0 there ends the body.
    QByteArray body;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        QByteArray sizeText = data.mid(at, lineEnd - at);
        // Drops a chunk extension; the size before it is hexadecimal, so "1a" means 26 bytes.
        if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            *bad = true;
            return std::nullopt;
        }
        at = lineEnd + 2;
        if (size == 0)
            return body; // trailers, if any, are of no interest
        // The 2 is the line break after the chunk's data, which has to be there before the chunk
        // is taken.
        if (data.size() < at + size + 2)
            return std::nullopt;
        body += data.mid(at, size);
        at += size + 2;
    }
}
} // namespace

HttpPost::HttpPost(Done done, qint64 maxAnswerBytes, QObject *parent)
    : QObject(parent)
    , m_done(std::move(done))
    , m_maxBytes(maxAnswerBytes)
    , m_socket(new QSslSocket(this))
    , m_deadline(new QTimer(this))
{
}

// The returned object deletes itself after finishing, so a caller must not rely on a kept plain
// pointer.
HttpPost *HttpPost::start(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                          int timeoutMs, qint64 maxAnswerBytes, Done done, QObject *parent)
{
    auto *post = new HttpPost(std::move(done), maxAnswerBytes, parent);
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // A colon marks an IPv6 address, which needs brackets in the Host header: with port 8080,
    // "::1" becomes "[::1]:8080".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(port);
    const QByteArray request = "POST " + url.path(QUrl::FullyEncoded).toLatin1()
                               + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + contentType
                               + "\r\nContent-Length: " + QByteArray::number(body.size())
                               + "\r\nConnection: close\r\n\r\n" + body;

    post->m_deadline->setSingleShot(true);
    connect(post->m_deadline, &QTimer::timeout, post, &HttpPost::abort);
    // Started before connecting, so the one limit covers connection, handshake and answer
    // together.
    post->m_deadline->start(timeoutMs);
    QSslSocket *socket = post->m_socket;
    // The extra byte lets read() tell an answer that is too long from one that just fits.
    socket->setReadBufferSize(kMaxHeaderBytes + maxAnswerBytes + 1);
    connect(socket, &QSslSocket::readyRead, post, &HttpPost::read);
    connect(socket, &QSslSocket::disconnected, post, &HttpPost::read);
    connect(socket, &QSslSocket::errorOccurred, post, [post](QAbstractSocket::SocketError error) {
        // The server closing after its answer is the normal end of a "Connection: close".
        if (error == QAbstractSocket::RemoteHostClosedError)
            post->read();
        else
            post->finish(std::nullopt);
    });
    if (secure) {
        // Writing waits for encrypted(), when the handshake is done. A certificate error ends the
        // post, as it is not ignored.
        connect(socket, &QSslSocket::encrypted, post, [socket, request] { socket->write(request); });
        connect(socket, &QSslSocket::sslErrors, post, [post] { post->finish(std::nullopt); });
        socket->connectToHostEncrypted(url.host(), port);
    } else {
        connect(socket, &QSslSocket::connected, post, [socket, request] { socket->write(request); });
        socket->connectToHost(url.host(), port);
    }
    return post;
}

void HttpPost::abort()
{
    finish(std::nullopt);
}

void HttpPost::read()
{
    if (m_finished)
        return;
    m_received += m_socket->read(kMaxHeaderBytes + m_maxBytes + 1 - m_received.size());
    // Limits header and raw body together. With 1000 bytes allowed, the 17385th byte fails the
    // post.
    if (m_received.size() > kMaxHeaderBytes + m_maxBytes) {
        finish(std::nullopt);
        return;
    }
    const bool closed = m_socket->state() != QAbstractSocket::ConnectedState;
    bool complete = false;
    std::optional<QByteArray> body = answerBody(m_received, closed, &complete);
    // Short headers leave room for a larger body within the joint limit, so the body is measured
    // by itself too.
    if (body && body->size() > m_maxBytes)
        body.reset();
    if (complete || closed)
        finish(body);
}

void HttpPost::finish(std::optional<QByteArray> answer)
{
    if (m_finished)
        return;
    // Set before the socket is aborted, because that can emit disconnected() and lead back into
    // read().
    m_finished = true;
    m_deadline->stop();
    m_socket->abort();
    deleteLater();
    // Reported from the event loop, so a caller never hears back inside its own call.
    QObject *context = parent() ? parent() : QCoreApplication::instance();
    // The timer hangs on the parent or the application, since this object is about to be deleted.
    // If the parent goes first, the callback is not called.
    QTimer::singleShot(0, context, [done = std::move(m_done), answer] { done(answer); });
}

// A true `complete` means the verdict is settled: with a body it is success, without one failure.
// While it is false, more bytes are awaited.
std::optional<QByteArray> HttpPost::answerBody(const QByteArray &received, bool closed,
                                               bool *complete)
{
    *complete = false;
    const qsizetype headerEnd = received.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        *complete = closed;
        return std::nullopt;
    }
    const QList<QByteArray> lines = received.left(headerEnd).split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    bool statusOk = false;
    const int code = status.value(1).toInt(&statusOk);
    // Only 2xx codes pass, so a redirect fails at once. value() yields an empty entry for a
    // missing part, which fails here too.
    if (!status.value(0).startsWith("HTTP/1.") || !statusOk || code < 200 || code > 299) {
        *complete = true;
        return std::nullopt;
    }
    std::optional<qint64> length;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed().toLower();
        if (name == "content-length") {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || *length < 0) {
                *complete = true;
                return std::nullopt;
            }
        } else if (name == "transfer-encoding") {
            chunked = value.contains("chunked");
        }
    }
    const QByteArray data = received.mid(headerEnd + 4);
    // Chunked coding is looked at first and wins over a Content-Length.
    if (chunked) {
        bool bad = false;
        std::optional<QByteArray> body = unchunk(data, &bad);
        *complete = bad || body || closed;
        return body;
    }
    if (length) {
        // A connection closed before the announced length is a failure, not a short body; bytes
        // beyond the length are cut off.
        if (data.size() < *length) {
            *complete = closed;
            return std::nullopt;
        }
        *complete = true;
        return data.left(*length);
    }
    *complete = closed;
    // With neither header the end of the connection marks the end of the body.
    return closed ? std::optional<QByteArray>(data) : std::nullopt;
}
