#include "HostProbe.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace HostProbe {

void splitHost(const QString &name, int port, QString *host, int *resolvedPort)
{
    *host = name;
    *resolvedPort = port > 0 ? port : kDefaultPort;
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash < 0)
        return;
    bool ok = false;
    const int named = name.mid(slash + 1).toInt(&ok);
    if (ok && named > 0 && named < 65536) {
        *host = name.left(slash);
        *resolvedPort = named;
    }
}

bool reachable(const QString &host, int port, int timeoutMs, QString *error)
{
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (socket.waitForConnected(timeoutMs)) {
        socket.disconnectFromHost();
        return true;
    }
    if (error) {
        const QString reason = socket.error() == QAbstractSocket::SocketTimeoutError
                                   ? u"%1 ms içinde yanıt gelmedi"_s.arg(timeoutMs)
                                   : socket.errorString();
        *error = u"Ana makinaya bağlanılamadı: %1, port %2 (%3)."_s.arg(host).arg(port).arg(reason);
    }
    socket.abort();
    return false;
}

} // namespace HostProbe
