/*
 * Bounds one HTTP connection in time and size, from inside the socket's own event flow. A guarded
 * server attaches a guard as it hands out each socket, and the guard looks at arriving bytes by
 * peeking, so an acceptable request stays in the buffer for the server's parser. Two timers take
 * turns: idle between requests, request from the first byte until requestAnswered(). Once
 * m_refused is set, by a fault or by a last answer, later input is thrown away and the connection
 * is on its way to closing.
 */
#include "ConnectionGuard.h"

#include "WebLimits.h"

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

const char *const kGuardProperty = "velindoGuard";

// The value of header `name` in a request head, or -1 when absent; -2 when not a number.
qint64 numberHeader(const QByteArray &head, const QByteArray &name)
{
    // `name` must be given in lower case. The first matching line decides, and trimming also
    // removes the '\r' that splitting on '\n' leaves. "Content-Length: 12x" and "Content-Length:
    // -5" both give -2.
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().toLower() != name)
            continue;
        bool ok = false;
        const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
        return ok && value >= 0 ? value : -2;
    }
    return -1;
}

bool hasHeader(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return true;
    }
    return false;
}

} // namespace

ConnectionGuard *ConnectionGuard::attach(QTcpSocket *socket)
{
    auto *guard = new ConnectionGuard(socket);
    // The property lets of() find the guard again from nothing but the socket.
    socket->setProperty(kGuardProperty, QVariant::fromValue<QObject *>(guard));
    return guard;
}

ConnectionGuard *ConnectionGuard::of(const QTcpSocket *socket)
{
    return socket
               ? qobject_cast<ConnectionGuard *>(socket->property(kGuardProperty).value<QObject *>())
               : nullptr;
}

ConnectionGuard::ConnectionGuard(QTcpSocket *socket)
    : QObject(socket)
    , m_socket(socket)
{
    // Limits what the socket holds unread, so a fast sender is slowed by TCP instead of filling
    // memory.
    socket->setReadBufferSize(WebLimits::kReadBuffer);
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(WebLimits::kRequestMs);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(WebLimits::kIdleMs);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        refuse(408, "Request Timeout", u"İstek zamanında tamamlanmadı; bağlantı kapatıldı."_s);
    });
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { close(WebLimits::kClosingMs); });
    connect(socket, &QTcpSocket::readyRead, this, &ConnectionGuard::onReadyRead);
    m_idleTimer.start();
}

void ConnectionGuard::requestAnswered(bool last)
{
    m_inRequest = false;
    m_requestTimer.stop();
    if (last) {
        // Qt HTTP Server 6.4 keeps the connection whatever the client asked.
        m_refused = true;
        close(WebLimits::kIdleMs);
        return;
    }
    m_idleTimer.start();
}

void ConnectionGuard::onReadyRead()
{
    if (m_refused) {
        m_socket->readAll();
        return;
    }
    // Only the first bytes of a request start the deadline. Later ones do not restart it, so
    // sending slowly gains no extra time.
    if (!m_inRequest) {
        m_inRequest = true;
        m_idleTimer.stop();
        m_requestTimer.start();
    }
    // What the server's parser has not taken yet: the head that is still arriving, or the
    // next request's.
    const QByteArray unread = m_socket->peek(m_socket->bytesAvailable());
    const qsizetype end = unread.indexOf("\r\n\r\n");
    if (end < 0) {
        if (unread.size() > WebLimits::kHeadBytes)
            refuse(431, "Request Header Fields Too Large",
                   u"İsteğin başlığı çok büyük; en çok %1 bayt olabilir."_s.arg(
                       WebLimits::kHeadBytes));
        return;
    }
    const QByteArray head = unread.left(end);
    if (head.size() > WebLimits::kHeadBytes) {
        refuse(431, "Request Header Fields Too Large",
               u"İsteğin başlığı çok büyük; en çok %1 bayt olabilir."_s.arg(WebLimits::kHeadBytes));
        return;
    }
    if (hasHeader(head, "transfer-encoding")) {
        refuse(411, "Length Required", u"Parça parça gönderilen istek gövdesi kabul edilmez."_s);
        return;
    }
    const qint64 length = numberHeader(head, "content-length");
    // An absent header gives -1, which passes both tests: a request without a body is accepted.
    if (length == -2 || length > WebLimits::kBodyBytes)
        refuse(413, "Content Too Large",
               u"İsteğin gövdesi çok büyük; en çok %1 bayt olabilir."_s.arg(WebLimits::kBodyBytes));
}

void ConnectionGuard::refuse(int status, const QByteArray &reason, const QString &text)
{
    // The first fault wins, so a second one cannot write another answer into the same stream.
    if (m_refused)
        return;
    m_refused = true;
    m_requestTimer.stop();
    m_idleTimer.stop();
    const QByteArray body = "<!DOCTYPE html><html lang=\"tr\"><meta charset=\"utf-8\"><title>Hata"
                            "</title><p>"
                            + text.toHtmlEscaped().toUtf8() + "</p></html>\n";
    // The length is counted on the UTF-8 bytes, not on the characters of `text`: "İ" is one
    // character but two bytes.
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                    + "\r\nContent-Type: text/html; charset=utf-8\r\n"
                      "Content-Security-Policy: default-src 'self'\r\n"
                      "Connection: close\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Empties the buffer so that the server's slot, which runs after this one, finds no refused
    // request to parse.
    m_socket->readAll();
    close(WebLimits::kClosingMs);
}

void ConnectionGuard::close(int graceMs)
{
    m_idleTimer.stop();
    // Qt still sends what is waiting to be written before it disconnects; abort() below drops
    // whatever is left after the grace time.
    m_socket->disconnectFromHost();
    // A client that reads nothing would keep the answer, and the connection, for ever.
    QTimer::singleShot(graceMs, this, [this] { m_socket->abort(); });
}

template<class Base>
QTcpSocket *GuardedServer<Base>::nextPendingConnection()
{
    QTcpSocket *socket = Base::nextPendingConnection();
    if (!socket)
        return nullptr;
    // Must happen before the caller gets the socket: Qt runs slots in the order they were
    // connected, and the guard has to look first.
    ConnectionGuard::attach(socket);
    if (++m_open >= WebLimits::kConnections)
        Base::pauseAccepting();
    // A place is freed when the socket object is destroyed, not when the client disconnects.
    QObject::connect(socket, &QObject::destroyed, this, [this] {
        if (--m_open < WebLimits::kConnections)
            Base::resumeAccepting();
    });
    return socket;
}

// The template's body lives in this source file, so each base in use needs its instantiation here
// or linking fails.
template class GuardedServer<QTcpServer>;
template class GuardedServer<QSslServer>;
