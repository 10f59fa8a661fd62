/*
 * Checks a database server in two depths: reachable opens a plain TCP connection, attaches goes
 * through a full Firebird attach with the user's credentials. Both are bounded by the caller's
 * timeout and close what they opened. splitHost supplies the separate host and port that both
 * take.
 */
#include "HostProbe.h"

#include "FirebirdStatus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace HostProbe {

namespace {
// Appends one text item: tag, length, bytes. The length is a single byte, so both it and the text
// are cut at 255 bytes; they must agree or the server would misread the items that follow.
void addText(QByteArray &dpb, char tag, const QByteArray &text)
{
    dpb.append(tag);
    dpb.append(char(std::min<qsizetype>(text.size(), 255)));
    dpb.append(text.left(255));
}
} // namespace

void splitHost(const QString &name, int port, QString *host, int *resolvedPort)
{
    *host = name;
    *resolvedPort = port > 0 ? port : kDefaultPort;
    // A valid number after the last slash wins over `port`: "srv/3051" gives "srv" and 3051. With
    // "srv/70000" the number is out of range, so the whole name stays the host.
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

bool attaches(const QString &host, int port, const QString &path, const QString &user,
              const QString &password, int timeoutMs, QString *error)
{
    // Qt's driver cannot pass a connect timeout, so the probe goes through the client library,
    // which bounds the connect and the handshake by isc_dpb_connect_timeout.
    const int seconds = std::max(1, (timeoutMs + 999) / 1000);
    // The version byte comes first, then the items. For a timeout of 2500 ms, seconds is 3 and its
    // four bytes are 3, 0, 0, 0.
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_connect_timeout));
    dpb.append(char(4));
    for (int i = 0; i < 4; ++i) // little-endian, as the parameter block wants its integers
        dpb.append(char((seconds >> (8 * i)) & 0xff));
    addText(dpb, char(isc_dpb_user_name), user.toUtf8());
    addText(dpb, char(isc_dpb_password), password.toUtf8());
    const QByteArray target = host.toUtf8() + '/' + QByteArray::number(port) + ':'
                              + QFile::encodeName(path);

    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    QElapsedTimer clock;
    clock.start();
    if (!isc_attach_database(status, 0, target.constData(), &handle, short(dpb.size()),
                             dpb.constData())) {
        // A separate status array, as the outcome of the detach does not change the answer.
        ISC_STATUS_ARRAY ignored;
        isc_detach_database(ignored, &handle);
        return true;
    }
    // Elapsed time tells the cases apart: a failure after the full wait is reported as a silent
    // server, while a quick one, such as a refused password, passes on Firebird's own text.
    if (error) {
        const QString reason = firebirdStatusText(status);
        *error = clock.elapsed() >= seconds * 1000
                     ? u"Ana makinaya bağlanıldı ama veritabanı sunucusu %1 ms içinde yanıt "
                       "vermedi: %2, port %3 (%4)."_s.arg(seconds * 1000)
                           .arg(host)
                           .arg(port)
                           .arg(reason)
                     : reason;
    }
    return false;
}

} // namespace HostProbe
