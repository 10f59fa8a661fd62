#pragma once

#include "Emulator.h"

#include <QThread>

// Runs an Emulator in a thread of its own, so that a caller on another thread (a test) can make
// blocking terminal calls against it.
class EmulatorHost
{
public:
    EmulatorHost();
    ~EmulatorHost();
    EmulatorHost(const EmulatorHost &) = delete;
    EmulatorHost &operator=(const EmulatorHost &) = delete;

    bool start(const QList<EmulatedTerminalConfig> &terminals, const QString &stateFile,
               QString *error = nullptr);
    void stop();

    quint16 port(int index = 0) const;
    void setFaults(int index, const EmulatorFaults &faults);
    // Every terminal's clock runs from `fixed` (plus its offset) instead of the computer's time.
    void setBaseTime(const QDateTime &fixed);
    void restart(int index);
    QStringList signalLines(int index = 0) const;
    QStringList userLines(int index = 0) const;
    bool present(int index, const PresentRequest &request, int count = 1);
    bool enrol(int index, const EnrolRequest &request);

private:
    template<typename F>
    void run(F &&f) const;

    QThread m_thread;
    Emulator *m_emulator = nullptr;
};
