#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

// A raw HTTP/1.1 client for the web view's tests: what it sends is exactly what the test wrote,
// and the answer is read to its Content-Length (or to the close). Blocking: the server runs on
// a thread of its own.
struct WebAnswer
{
    int status = 0; // 0: no answer before the connection closed or the wait ended
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool closed = false;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    // The session id a Set-Cookie gave, empty when none.
    QByteArray sessionCookie() const
    {
        const QByteArray cookie = header("set-cookie");
        const qsizetype equals = cookie.indexOf('='), end = cookie.indexOf(';');
        return equals < 0 ? QByteArray() : cookie.mid(equals + 1, end - equals - 1);
    }
};

// Parses what the server has sent so far; true once a whole answer is there (or, unless
// `whole`, its head).
inline bool parseAnswer(const QByteArray &data, WebAnswer *answer, bool whole = true)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    WebAnswer a;
    a.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            a.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    const qsizetype length = a.header("content-length").toLongLong();
    if (whole && data.size() - end - 4 < length)
        return false;
    a.body = data.mid(end + 4, length);
    *answer = a;
    return true;
}

inline WebAnswer exchange(QTcpSocket &socket, const QByteArray &request, int waitMs = 10'000)
{
    socket.write(request);
    QByteArray data;
    WebAnswer answer;
    QElapsedTimer timer;
    timer.start();
    while (!parseAnswer(data, &answer) && timer.elapsed() < waitMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100)
            && socket.state() != QAbstractSocket::ConnectedState) {
            answer.closed = true;
            break;
        }
        data += socket.readAll();
    }
    if (!answer.status && !data.isEmpty())
        parseAnswer(data, &answer, false);
    return answer;
}

inline WebAnswer send(quint16 port, const QByteArray &request, int waitMs = 10'000,
                      const QHostAddress &from = {})
{
    QTcpSocket socket;
    if (!from.isNull())
        socket.bind(from);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    return exchange(socket, request, waitMs);
}

inline QByteArray getRequest(const QByteArray &path, const QByteArray &session = {})
{
    QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!session.isEmpty())
        request += "Cookie: velindo_oturum=" + session + "\r\n";
    return request + "\r\n";
}

inline QByteArray formRequest(const QByteArray &path, const QByteArray &body,
                              const QByteArray &extraHeaders = {})
{
    return "POST " + path
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
           + body;
}
