#pragma once

#include <QString>

// The host machine named in KOOPERATIF.REGISTER: "SRV01", "192.168.1.5" or, when the Firebird
// server listens on another port, "SRV01:3051" or "SRV01/3051".
struct HostAddress
{
    QString host;
    int port = 0; // 0: Firebird's default port

    static HostAddress parse(const QString &text);
};
