#pragma once

#include "PassageDecision.h"
#include "PassageRecorder.h"
#include "RegistryRow.h"
#include "TerminalJournal.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class Clock;
class Tdm;
class TerminalSet;

// The polling timer and the ZKTeco cycle. Every 1500 ms, unless the active institution works
// "Ofline", a tick first records what the journal still holds and then runs the cycle of
// terminalFamily: 1 the ZKTeco cycle, 2 and 4 the cycles set with setCycle(), 0 and 3 nothing.
// Ticks never overlap. The main window owns it and refreshes on passageRecorded().
class PassagePoller : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1500;
    // A record replayed later than this after it was read gets no feedback: the person who
    // presented it has gone, and the turnstile must not open for the next one.
    static constexpr int kFeedbackWindowSecs = 10;

    using Cycle = std::function<bool(PassagePoller &)>;

    PassagePoller(Tdm &tdm, TerminalSet &terminals, const Clock &clock, QObject *parent = nullptr);

    // The registry as the main window read it at the start; the cursor goes to its first row.
    void setRegistry(const QList<RegistryRow> &rows);
    const QList<RegistryRow> &registry() const { return m_registry; }
    int cursor() const { return m_cursor; }
    void setCursor(int row) { m_cursor = row; }
    // The cycle of terminalFamily 2 or 4.
    void setCycle(int family, Cycle cycle) { m_cycles[family] = std::move(cycle); }

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // One tick as the timer runs it. False when it ended on an error (tickFailed was emitted);
    // records not yet recorded stay in the journal for the next tick.
    bool tick();
    // Records the journal's confirmed entries, with feedback for those read moments ago.
    bool recordJournal();
    // The ZKTeco cycle, once.
    bool runZkCycle();
    // True when the active institution's TEL1 is "Ofline".
    bool isOffline();

    TerminalJournal &journal() { return m_journal; }
    TerminalSet &terminals() { return m_terminals; }

Q_SIGNALS:
    void passageRecorded(qint64 sirakod);
    // A record that could not be turned into a passage (its date cannot be read); it was kept in
    // the backup file and the tick went on.
    void recordSkipped(const QString &message);
    void tickFailed(const QString &message);

private:
    bool fail(const QString &message);
    void sendFeedback(const JournalEntry &entry, const PassageDecision::Outcome &out);
    bool readSlot(int slot);

    Tdm &m_tdm;
    TerminalSet &m_terminals;
    const Clock &m_clock;
    PassageDecision m_decision;
    TerminalJournal m_journal;
    PassageRecorder m_recorder;
    QList<RegistryRow> m_registry;
    int m_cursor = 0;
    QMap<int, Cycle> m_cycles;
    QTimer m_timer;
    bool m_busy = false;
    bool m_unconfirmedKnown = false;
    QSet<int> m_unconfirmed; // ZKTeco slots whose last clearing is not confirmed
};
