/*
 * Drives a running emulator from outside: each command becomes one named request on a single TCP
 * link, and the reply is cut down to success or a list of texts. open() comes first, as the other
 * commands use the connection it makes. Why a command failed is kept in the link, where
 * errorText() reads it.
 */
#include "EmulatorControl.h"

#include "TerminalError.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

EmulatorControl::EmulatorControl(const TerminalTimeouts &timeouts)
    : m_link(timeouts)
{
}

bool EmulatorControl::open(const QString &host, int port)
{
    return m_link.openTcp(host, port, QString());
}

bool EmulatorControl::present(const QJsonObject &present)
{
    return m_link.request(u"Present"_s, present).has_value();
}

bool EmulatorControl::enrol(const QJsonObject &enrol)
{
    return m_link.request(u"Enrol"_s, enrol).has_value();
}

std::optional<QStringList> EmulatorControl::lines(const QString &op)
{
    const auto reply = m_link.request(op);
    if (!reply)
        return std::nullopt;
    const QJsonValue lines = reply->value(u"lines"_s);
    // A reply without an array is recorded as a failure in the link, so errorText() has a reason
    // here too.
    if (!lines.isArray()) {
        m_link.fail(TerminalError::BadReply, u"lines"_s);
        return std::nullopt;
    }
    QStringList result;
    for (const QJsonValue &line : lines.toArray())
        result.append(line.toString());
    return result;
}

std::optional<QStringList> EmulatorControl::signalLines()
{
    return lines(u"Signals"_s);
}

std::optional<QStringList> EmulatorControl::userLines()
{
    return lines(u"Users"_s);
}

bool EmulatorControl::setFaults(const QJsonObject &faults)
{
    return m_link.request(u"Faults"_s, faults).has_value();
}

bool parseHostPort(const QString &text, QString &host, quint16 &port)
{
    // The last colon splits the text, because an IPv6 host has colons of its own: "[::1]:4370"
    // gives "::1" and 4370.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    bool ok = false;
    const uint value = text.mid(colon + 1).toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    port = quint16(value);
    return true;
}
