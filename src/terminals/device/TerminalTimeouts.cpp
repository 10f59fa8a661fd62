#include "TerminalTimeouts.h"

#include "AppSettings.h"

using namespace Qt::StringLiterals;

TerminalTimeouts TerminalTimeouts::fromSettings(const AppSettings &settings)
{
    TerminalTimeouts t;
    if (const int ms = settings.terminalConnectTimeoutMs(); ms > 0)
        t.connectMs = ms;
    if (const int ms = settings.terminalRequestTimeoutMs(); ms > 0)
        t.requestMs = ms;
    return t;
}

QString defaultSerialDevice(int comNumber)
{
#ifdef Q_OS_WIN
    return u"COM%1"_s.arg(comNumber);
#else
    return u"/dev/ttyS%1"_s.arg(comNumber - 1);
#endif
}

SerialDeviceMap serialDevicesFromSettings(const AppSettings &settings)
{
    const QString file = settings.fileName();
    // A copy of the file name, not a reference to `settings`, so the map outlives it.
    return [file](int comNumber) { return AppSettings(file).serialDevice(comNumber); };
}
