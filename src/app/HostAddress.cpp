/*
 * Splits a trimmed host text into name and port.
 */
#include "HostAddress.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

HostAddress HostAddress::parse(const QString &text)
{
    HostAddress address;
    address.host = text.trimmed();
    static const QRegularExpression withPort(u"^([^:/\\s]+)[:/](\\d{1,5})$"_s);
    const QRegularExpressionMatch match = withPort.match(address.host);
    if (match.hasMatch()) {
        const int port = match.captured(2).toInt();
        // With "SRV01:70000" the port is out of range, so the whole text stays as the host and
        // port remains 0.
        if (port > 0 && port <= 65535) {
            address.host = match.captured(1);
            address.port = port;
        }
    }
    return address;
}
