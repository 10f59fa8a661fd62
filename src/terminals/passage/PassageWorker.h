#pragma once

#include "PassageLease.h"
#include "PassagePoller.h"
#include "Session.h"
#include "WakeGate.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class AppSettings;
class Clock;
class DataModule;
class DatabaseLossGuard;
class TerminalHealthStats;
class TerminalLoans;
class TerminalReconnector;
class TerminalSet;

// The live passage work of the main window, on a thread of its own (see PassageThread): the
// terminal controls, the connect-all of the start, the reconnection of lost terminals, the
// polling ticks and the offline download, with a database connection of its own pointed where
// the window's main connection points. A terminal that stalls costs this thread its bounded
// wait and the window nothing; the window only shows what was recorded, from its own
// connection, when passageRecorded reaches it.
//
// Every member function runs on the worker's thread. Its parts are made there on the first
// request and end there with shutDown(), since a connection and a socket belong to the thread
// that made them.
class PassageWorker : public QObject
{
    Q_OBJECT
public:
    // Where the window's main connection points (a host machine after a client sign-in).
    struct Target
    {
        QString host;
        QString path;
        int port = 0;
    };
    // What a request reads of the window's session, as it was when the request was made.
    struct SessionValues
    {
        TerminalFamily terminalFamily = TerminalFamily::None;
        QString activeInstitutionCode;
    };
    using ReceiptStepMaker
        = std::function<PassagePoller::ReceiptStep(DataModule &dm, const Clock &clock)>;

    // `settingsFile` is the window's settings file (read again here: a settings object serves
    // one thread); `clock` and `stats` outlive the worker and are safe to share.
    PassageWorker(QString settingsFile, Target target, const Clock &clock,
                  TerminalHealthStats &stats, ReceiptStepMaker receipt);
    ~PassageWorker() override;

    // Who the lease names this process as (a desk unless told otherwise); set before the first
    // request.
    void setLeaseRole(PassageLease::Role role) { m_role = role; }

    // Reads the registry and, when this process holds the lease on the terminals, connects
    // every registry terminal, marks the rows that answered and keeps the lost ones connected
    // from then on; without the lease it only derives the family, and connects once a tick gets
    // the lease. Answers with connectedAll.
    void connectAll(const SessionValues &session);
    // One tick of the polling timer: the lease is renewed or asked for; without it nothing is
    // touched (the terminals are let go when it was lost). With it lost terminals are connected
    // again, then the poller's tick runs unless the database is lost. Answers with tickEnded.
    // A tick `woken` by recordWaiting is the same tick, but a lease renewed moments ago is not
    // written again for it (the timer's ticks keep renewing it).
    void tick(const SessionValues &session, bool woken = false);
    // The offline download: the cycle of the session's family once. Answers with cycleEnded.
    void runOnce(const SessionValues &session);
    // What desks asked of the holder (TerminalLoans), at once rather than at the next tick: the
    // terminals their screens asked for are let go (links closed, then the request confirmed),
    // those given back are connected again, and asked-for downloads run. Nothing without the
    // lease.
    void serveDesks();
    // The controls, for a screen that stopped the polling (the health page's clock reads); null
    // before the first request made them.
    TerminalSet *terminals() { return m_terminals.get(); }
    // The worker's data module, for a read that must not run on the window's thread; null
    // before the first request opened it.
    DataModule *dataModule() { return m_dm.get(); }
    // Ends the parts on this thread: connections closed, controls and attempts ended.
    void shutDown();

Q_SIGNALS:
    // After connectAll: the family MatchOrKeep left, and a Turkish message when the registry
    // could not be read or marked (empty otherwise).
    void connectedAll(TerminalFamily family, const QString &error);
    void passageRecorded(qint64 sirakod);
    // A tick or cycle ended on an error that is not the lost database.
    void tickFailed(const QString &message);
    void recordSkipped(const QString &message);
    void warning(const QString &message);
    // The registry row with this SIRA and family code is now in the state `text`.
    void linkStateChanged(int sira, const QString &familyCode, const QString &text);
    void terminalNotRead(const QString &message);
    // The lease changed hands (or its holder's description did): `heldHere` when this process
    // holds it; otherwise `holder` describes the one that does ("servis, makine (süreç 12)",
    // empty when nobody does), `institution` the code it polls for and `live` whether it renewed
    // while this one watched.
    void leaseChanged(bool heldHere, const QString &holder, const QString &institution, bool live);
    // After each look at the lease while another process holds it: how long its renewal
    // counter has stood still while this one watched.
    void holderStill(qint64 ms);
    void databaseLost(const QString &message);
    void databaseBack(const QString &message);
    void tickEnded();
    void cycleEnded();
    // A terminal said that a record waits: ask for a tick (with `woken`) as soon as the one in
    // flight, if any, has ended. Each terminal says so at most once per WakeGate::kGapMs.
    void recordWaiting();
    // A terminal sent something it should not have; it was dropped and nothing stops. Said once
    // per connection; for a log line or the status bar, not a box that stops the polling.
    void terminalNotice(const QString &message);
    // BAGLANTI was changed (on any desk): the holder has connected, reconnected or dropped
    // what changed; a desk's grid reads it again.
    void registryChanged();

private:
    bool ensureOpen();
    void take(const SessionValues &session);
    // Connects the registry's terminals (the lease is held); false with connectedAll's message.
    bool connectTerminals(const SessionValues &session, TerminalFamily *family, QString *error);
    // Lets every terminal go: the lease went to another process.
    void letTerminalsGo();
    void tellLease();
    int linkedTerminals() const;
    void noticeRecordWaiting(int key);
    // Reads BAGLANTI every kRegistryCheckMs; a change is taken at once (see registryChanged).
    void checkRegistry();
    void takeRegistry(const QList<RegistryRow> &rows);
    // A download a desk asked for, run here; the text its desk shows.
    QString runDownloadForDesk();

    QString m_settingsFile;
    Target m_target;
    const Clock &m_clock;
    TerminalHealthStats &m_stats;
    ReceiptStepMaker m_receipt;
    QString m_openError;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<TerminalSet> m_terminals;
    std::unique_ptr<PassagePoller> m_poller;
    std::unique_ptr<DatabaseLossGuard> m_databaseLoss;
    std::unique_ptr<TerminalReconnector> m_reconnector;
    PassageLease::Role m_role = PassageLease::Role::Desk;
    std::unique_ptr<PassageLease> m_lease;
    QList<RegistryRow> m_registry;
    QHash<int, bool> m_linked; // registry row (SIRA) → its link is up
    QString m_toldLease;       // what leaseChanged last said
    bool m_registryRead = false;
    QString m_leaseError; // the lease's last fault, said once
    WakeGate m_wakeGate;
    QElapsedTimer m_wakeClock;
    std::unique_ptr<TerminalLoans> m_loans;
    QSet<QString> m_lent; // addresses of terminals a desk's screen has
    QString m_loanError;  // the request table's last fault, said once
    // Within one lease period of a change, with the reconnection's first attempt after it.
    static constexpr qint64 kRegistryCheckMs = 3000;
    QElapsedTimer m_registryChecked;
};
