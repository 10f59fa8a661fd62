/*
 * Passes status texts and database errors of a terminal screen's work to the operator and opens
 * the terminal links. Both connect methods end on the same status text, so callers must go by the
 * returned bool.
 */
#include "DeviceWork.h"

#include "Dialogs.h"
#include "SmackBioTerminal.h"
#include "ZkTerminal.h"

using namespace Qt::StringLiterals;

void DeviceWork::setStatus(const QString &text) const
{
    // The status callback may be empty; progress gets the text either way.
    if (status)
        status(text);
    progress.tell(text);
}

void DeviceWork::databaseError(const QString &error) const
{
    dialogs.message(Dialogs::Icon::Critical, u"Hata"_s, error);
}

bool DeviceWork::connectZk(ZkTerminal &zk, const RegistryRow &row) const
{
    setStatus(u"Cihaza Bağlanıyor"_s);
    const bool connected = zk.ConnectNetwork(row.ipAdres, kZkScreenPort);
    setStatus(u"Cihaza Bağlandı"_s);
    return connected;
}

bool DeviceWork::connectSmackBio(SmackBioTerminal &smackBio, const RegistryRow &row, int port) const
{
    setStatus(u"Cihaza Bağlanıyor"_s);
    const bool connected = smackBio.OpenTcpLink(row.sira, row.ipAdres, port, 0);
    setStatus(u"Cihaza Bağlandı"_s);
    return connected;
}
