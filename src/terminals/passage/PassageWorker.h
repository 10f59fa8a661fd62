#pragma once

#include "PassagePoller.h"
#include "Session.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AppSettings;
class Clock;
class DataModule;
class DatabaseLossGuard;
class TerminalHealthStats;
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

    // Connects every registry terminal, marks the rows that answered and keeps the lost ones
    // connected from then on. Answers with connectedAll.
    void connectAll(const SessionValues &session);
    // One tick of the polling timer: lost terminals are connected again, then the poller's tick
    // runs unless the database is lost. Answers with tickEnded.
    void tick(const SessionValues &session);
    // The offline download: the cycle of the session's family once. Answers with cycleEnded.
    void runOnce(const SessionValues &session);
    // Closes the links of SmackBio terminals 1 and 2 for a screen that talks to them itself.
    void closeSmackBioLinks();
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
    void databaseLost(const QString &message);
    void databaseBack(const QString &message);
    void tickEnded();
    void cycleEnded();

private:
    bool ensureOpen();
    void take(const SessionValues &session);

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
};
