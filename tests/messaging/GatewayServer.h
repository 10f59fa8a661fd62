#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

// A small HTTP server on loopback that plays the SMS gateway: it records every whole request
// it receives and answers as `behaviour` says, well or badly.
class GatewayServer : public QObject
{
public:
    enum class Behaviour {
        Answer,    // 200 with `answer`
        HttpError, // 500 with a short text
        Silent,    // reads the request and never answers
        Trickle,   // promises a large answer and sends it a byte at a time
        Close,     // closes the connection once the request is read
        Garbage,   // sends bytes that are no HTTP and closes
        Huge,      // 200 with an answer of a megabyte
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    explicit GatewayServer(Behaviour behaviour = Behaviour::Answer,
                           QByteArray answer = "<Result>OK</Result>")
        : m_behaviour(behaviour)
        , m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    // "http://127.0.0.1:port", the form the setting takes.
    QString address() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    const QList<Request> &requests() const { return m_requests; }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name == "content-length")
                length = value.toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        m_requests.append(request);
        respond(socket);
    }

    void respond(QTcpSocket *socket)
    {
        const auto reply = [socket](const QByteArray &status, const QByteArray &body) {
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        };
        switch (m_behaviour) {
        case Behaviour::Answer:
            reply("200 OK", m_answer);
            break;
        case Behaviour::HttpError:
            reply("500 Internal Server Error", "hata");
            break;
        case Behaviour::Silent:
            break;
        case Behaviour::Trickle: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(5);
            break;
        }
        case Behaviour::Close:
            socket->close();
            break;
        case Behaviour::Garbage:
            socket->write("\x01\x02 bu bir HTTP cevabı değil\r\n\r\n\xff\xfe");
            socket->disconnectFromHost();
            break;
        case Behaviour::Huge:
            reply("200 OK", QByteArray(1024 * 1024, 'x'));
            break;
        }
    }

    QTcpServer m_server;
    Behaviour m_behaviour;
    QByteArray m_answer;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};

// A loopback port nobody listens on: a connection there is refused at once.
inline QString refusedAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1"_s.arg(port);
}
