#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a service stop, Ctrl-C) into an orderly end: the handler only writes
// to a pipe, and the event loop then leaves every loop it runs, modal screens included, so the
// program ends through its normal exit path with nothing half-written. One per process.
class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers, after Firebird's client has put its own in place (they would shut
    // the connections down and keep the program running).
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
