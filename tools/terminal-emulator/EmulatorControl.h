#pragma once

#include "TerminalLink.h"

#include <QJsonObject>
#include <QStringList>

// The control commands of a running emulator, sent over the same protocol and port as the
// terminal's own requests.
class EmulatorControl
{
public:
    explicit EmulatorControl(const TerminalTimeouts &timeouts = {});

    bool open(const QString &host, int port);
    // `present` holds "user" and optionally "inout", "mode", "work", "at" or the date fields.
    bool present(const QJsonObject &present);
    // `enrol` holds "user" and optionally "name", "password", "card" (texts), "privilege",
    // "finger" (numbers) and "enabled" (true/false).
    bool enrol(const QJsonObject &enrol);
    std::optional<QStringList> signalLines();
    std::optional<QStringList> userLines();
    bool setFaults(const QJsonObject &faults);

    QString errorText() const { return m_link.errorText(); }

private:
    std::optional<QStringList> lines(const QString &op);

    TerminalLink m_link;
};

// "HOST:PORT" split in two; false for anything else.
bool parseHostPort(const QString &text, QString &host, quint16 &port);
