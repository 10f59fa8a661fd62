#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;

// Watches one client connection for what Qt HTTP Server does not bound: a head or a body too
// large, a request that trickles in, a connection left idle. It sees the bytes before the
// server's parser does (its reading slot is connected first) and answers a fault itself, with a
// short Turkish page, before it closes the connection.
class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    // Attaches to `socket` (which owns the guard), before anything else reads from it.
    static ConnectionGuard *attach(QTcpSocket *socket);
    static ConnectionGuard *of(const QTcpSocket *socket);

    // The server answered a request: the next one gets a fresh deadline. With `last` (the
    // client said "Connection: close") the connection closes once the answer is written.
    void requestAnswered(bool last = false);
    // A fault was answered; requests still parsed from this connection get no answer.
    bool refused() const { return m_refused; }

private:
    explicit ConnectionGuard(QTcpSocket *socket);
    void onReadyRead();
    void refuse(int status, const QByteArray &reason, const QString &text);
    void close(int graceMs);

    QTcpSocket *m_socket;
    QTimer m_requestTimer;
    QTimer m_idleTimer;
    bool m_inRequest = false;
    bool m_refused = false;
};

// A listening server whose every connection is guarded and whose open connections are capped:
// at the cap it stops accepting until one closes. `Base` is QTcpServer or QSslServer.
template<class Base>
class GuardedServer : public Base
{
public:
    using Base::Base;
    QTcpSocket *nextPendingConnection() override;

private:
    int m_open = 0;
};
