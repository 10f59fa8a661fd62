#pragma once

#include "Progress.h"
#include "RegistryRow.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class AppSettings;
class Dialogs;
class SmackBioTerminal;
class ZkTerminal;

// What the work of a guarded terminal screen is given: the database, the module password's
// settings, the operator's dialogs, where the status line goes, and the progress of a long copy,
// told between terminal calls.
struct DeviceWork
{
    QSqlDatabase db;
    const AppSettings &settings;
    Dialogs &dialogs;
    std::function<void(const QString &text)> status;
    const Progress &progress;

    void setStatus(const QString &text) const;
    // A database error ends the work with the database's message.
    void databaseError(const QString &error) const;

    // "Cihaza Bağlanıyor", ConnectNetwork with IPADRES and port 4370, then "Cihaza Bağlandı"
    // whatever the result; true when connected.
    bool connectZk(ZkTerminal &zk, const RegistryRow &row) const;
    // The same texts around OpenTcpLink with SIRA, IPADRES, `port` and password 0.
    bool connectSmackBio(SmackBioTerminal &smackBio, const RegistryRow &row, int port) const;
};

// Every ZKTeco call of the screens goes to port 4370, whatever the row's IPPORT.
inline constexpr int kZkScreenPort = 4370;
// The transfer screen's SmackBio links go to 5005, whatever the row's IPPORT.
inline constexpr int kSmackBioTransferPort = 5005;
