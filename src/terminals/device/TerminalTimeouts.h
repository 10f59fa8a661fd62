#pragma once

#include <QString>

#include <functional>

class AppSettings;

// Bounds of every terminal connect and request, so that a switched-off or silent terminal costs
// a known, small time.
struct TerminalTimeouts
{
    int connectMs = 1000;
    int requestMs = 2000;

    // TerminalConnectTimeoutMs and TerminalRequestTimeoutMs; values below 1 ms fall back to the
    // defaults, since a zero bound would mean "wait forever" to Qt's blocking calls.
    static TerminalTimeouts fromSettings(const AppSettings &settings);
};

// Maps a COM number to a serial device name.
using SerialDeviceMap = std::function<QString(int comNumber)>;

// COMn on Windows, /dev/ttyS(n-1) elsewhere: the default of the SerialDevice/COMn setting.
QString defaultSerialDevice(int comNumber);
// The SerialDevice/COMn settings of `settings`, read when called.
SerialDeviceMap serialDevicesFromSettings(const AppSettings &settings);
