#pragma once

#include <QString>

#include <functional>

class AppSettings;

// Bounds of every terminal connect and request, so that a switched-off or silent terminal costs
// a known, small time; and of one read of a passage log, so that neither a huge log nor a
// hostile terminal holds the program for long or fills its memory. What a read leaves stays on
// the terminal for the next one.
struct TerminalTimeouts
{
    int connectMs = 1000;
    int requestMs = 2000;
    // Checked between requests: a read lasts at most this and one request.
    int logReadMs = 2000;
    // Each record read is recorded in the same tick, a few milliseconds each: this keeps a tick
    // of a full log near a second.
    int logRecordsPerRead = 250;
    qint64 logBytesPerRead = 4 * 1024 * 1024;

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
