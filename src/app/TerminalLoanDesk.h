#pragma once

#include "Progress.h"
#include "TerminalLoanRequest.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TerminalLoanHeartbeat;

// A desk's side of borrowing terminals from whoever polls them, for the screens that talk to
// terminals themselves, and of asking the holder for the offline download. Every screen's
// terminal open passes borrow() (the factories' gate): a terminal of the registry is asked of
// the holder (a request row), and the open goes on once the holder confirmed it let the
// terminal go, or once nobody holds the terminals; giveBackAll() at the screen's close deletes
// the rows, and the holder takes the terminals back. The rows are kept alive by a heartbeat on
// a thread of its own; a desk that dies stops it, and the holder takes them back within the
// lease period.
//
// Runs on the window's thread; a wait pulses its Progress, so whoever shows it keeps the window
// painting.
class TerminalLoanDesk
{
public:
    // How long a desk waits for the holder to let a terminal go, and for a download.
    static constexpr int kReleaseWaitMs = 15000;
    static constexpr int kDownloadWaitMs = 60000;

    struct Hooks
    {
        std::function<QSqlDatabase()> db;
        // When this process's own worker holds the lease: has it serve the requests now,
        // returning once it has (so the screen need not wait for the next tick).
        std::function<void()> serveNow;
        // The same without waiting, after terminals were given back.
        std::function<void()> serveSoon;
    };

    explicit TerminalLoanDesk(Hooks hooks);
    ~TerminalLoanDesk();

    // The gate of a screen's terminal open (see TerminalLink::setOpenGate).
    bool borrow(const QString &address, QString *reason, const Progress &progress = Progress());
    // Every terminal borrowed goes back (the screen closed).
    void giveBackAll();
    bool hasBorrowed() const { return !m_borrowed.isEmpty(); }

    // The offline download run by the holder; its result text, or nullopt with a Turkish
    // `error` (no answer in time, the table could not be written).
    std::optional<QString> download(QString *error, const Progress &progress = Progress());

private:
    enum class Wait { Confirmed, NoHolder, Gone, TimedOut };
    Wait waitForHolder(const QString &address, int waitMs, const QString &text, QString *holder,
                       QString *result, const Progress &progress);
    void startHeartbeat();

    Hooks m_hooks;
    TerminalLoanRequest m_request;
    QSet<QString> m_borrowed;
    std::unique_ptr<TerminalLoanHeartbeat> m_heartbeat;
};
