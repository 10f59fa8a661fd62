#pragma once

#include "PassageDecision.h"
#include "PassageRecorder.h"
#include "PreparedStatements.h"
#include "RegistryRow.h"
#include "SetAsideFile.h"
#include "TerminalJournal.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

class Clock;
class DataModule;
class TerminalHealthStats;
class TerminalSet;
class ZkTerminal;

// The three polling cycles and what one tick of the polling timer does. The main window owns the
// timer (kIntervalMs); its passage worker calls tick() on a thread of its own: unless the active institution works "Ofline", a tick
// first records what the journal still holds and then runs the cycle of terminalFamily (ZKTeco,
// SmackBio or card reader); the other families run nothing.
// Ticks never overlap. The main window refreshes on passageRecorded(), from its own connection.
//
// Every record read from a terminal is journaled, with its backup line, before the terminal lets
// it go: the ZKTeco and card-reader logs are cleared, and the SmackBio log acknowledged, only once
// the journal holds them. A read and its first passage commit as one transaction, and the note
// that the terminal let the read go rides on the next transaction (the next read's, or at the
// latest one at the end of the next tick), so that a passage costs one commit. The journal's
// records are recorded whether or not the terminal then let them go; the next read tells the
// ones it still holds from new ones.
class PassagePoller : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1500;
    // A record replayed later than this after it was read gets no feedback: the person who
    // presented it has gone, and the turnstile must not open for the next one.
    static constexpr int kFeedbackWindowSecs = 10;

    // Prints the passage receipt for the row SIRAKOD when it is due; false with a Turkish
    // message when printing failed, which ends the run.
    using ReceiptStep = std::function<bool(qint64 sirakod, QString *error)>;

    PassagePoller(DataModule &dm, TerminalSet &terminals, const Clock &clock,
                  QObject *parent = nullptr);

    // The registry as the main window read it at the start; the cursor goes to its first row.
    void setRegistry(const QList<RegistryRow> &rows);
    const QList<RegistryRow> &registry() const { return m_registry; }
    int cursor() const { return m_cursor; }
    void setCursor(int row) { m_cursor = row; }
    void setReceiptStep(ReceiptStep step) { m_receipt = std::move(step); }
    // Told of every read a terminal answered and every record new to the journal.
    void setHealthStats(TerminalHealthStats *stats) { m_health = stats; }
    // Asked before each terminal is read or given feedback: false leaves the rest of the tick's
    // terminals untouched (the lease on them is going).
    void setTerminalGuard(std::function<bool()> guard) { m_guard = std::move(guard); }
    // Asked for each terminal: true leaves it untouched, neither read nor given feedback (a
    // screen has it). Its records stay on it for a later tick.
    using Skip = std::function<bool(int slot, bool smackBioControl)>;
    void setSkip(Skip skip) { m_skip = std::move(skip); }

    // One tick as the timer runs it. False when it ended on an error (tickFailed was emitted);
    // records not yet recorded stay in the journal for the next tick.
    bool tick();
    // Records the journal's confirmed entries, with feedback for those read moments ago.
    bool recordJournal();
    // The ZKTeco cycle, once.
    bool runZkCycle();
    // The SmackBio cycle (terminals 1 to 6), once.
    bool runSmackBioCycle();
    // The card-reader cycle (terminals 1 and 2), once; it starts from the first registry row.
    bool runCardReaderCycle();
    // The cycle of `family` once, after what the journal still holds: the offline download.
    // False when it ended on an error (tickFailed was emitted).
    bool runOnce(TerminalFamily family);
    // True when the active institution's TEL1 is "Ofline".
    bool isOffline();
    // Writes down now that the terminals let go what they were cleared of, instead of with the
    // next transaction: for the end of a run. False (nothing changed) on a database error.
    bool confirmCleared();

    TerminalJournal &journal() { return m_journal; }
    TerminalSet &terminals() { return m_terminals; }

Q_SIGNALS:
    void passageRecorded(qint64 sirakod);
    // Records that can never be turned into passages (not readable as records, a user number
    // that is no number, a date that cannot be read or stored) were set aside in their file and
    // the tick went on; one message, in one line, per read that set new ones aside.
    void recordSkipped(const QString &message);
    // Something the operator should know that stops nothing: said once, until it is mended.
    void warning(const QString &message);
    // A terminal could not be read (refused, silent, broken replies, link dropped): said once,
    // until it is read again.
    void terminalNotRead(const QString &message);
    void tickFailed(const QString &message);

private:
    bool fail(const QString &message);
    void sendFeedback(const JournalEntry &entry, const PassageDecision::Outcome &out);
    bool printReceipt(qint64 sirakod, QString *error);
    // Records `entries` in their order, with feedback and receipts; the first in `first` when
    // given, after which `afterFirst` runs. False with `error` set on a database error or a
    // receipt that cannot be printed; nothing is said (the caller says it).
    bool recordEntries(const QList<JournalEntry> &entries, std::unique_ptr<UnitOfWork> first,
                       const std::function<void()> &afterFirst, qsizetype *committed,
                       QString *error);
    // What one read put into the journal, in the transaction that is to carry its first passage.
    struct Staged
    {
        QList<JournalEntry> added;    // the entries it added, oldest first
        QList<qsizetype> takenAt;     // their indexes in the read
        QList<JournalEntry> toRecord; // what waits to be recorded, these and any older ones
        qsizetype held = 0;           // the slot's entries the terminal has not let go
    };
    // Confirms what earlier clears left to confirm and journals the read inside `uow`.
    bool stage(UnitOfWork &uow, TerminalFamily family, int slot, const QList<Identification> &kept,
               Staged *staged);
    // Confirms inside `uow` the clears noted before tick number `before`; `done` gets them.
    bool confirmClearedIn(UnitOfWork &uow, quint64 before, QList<QPair<int, int>> *done);
    // The confirmations in `done` were committed.
    void settle(const QList<QPair<int, int>> &done);
    // Commits on their own the confirmations of clears made before tick `before`.
    bool confirmClearedBefore(quint64 before);
    // Writes `entries` to the set-aside file; false (tickFailed emitted) when it cannot be
    // written, and the records must then stay on the terminal.
    bool setAside(const QList<SetAsideFile::Entry> &entries);
    // True when a read bounded short of the whole log (not `whole`) took fewer records than the
    // journal holds unconfirmed for the slot: it cannot tell whether the terminal let those go,
    // so it is left for a later read.
    bool endsShortOfJournal(TerminalFamily family, int k, qsizetype read, bool whole);
    bool readSlot(int slot);
    bool readCardReader(int slot);
    bool fetchSmackBio(int slot);
    // Journals what a terminal delivered, writes the backup lines of the records new to the
    // journal (`lines` holds each record as its line names it), has the terminal let them go
    // with `letGo` (ClearLog or AcknowledgeLog; none when it is empty) and records them. False
    // on an error (tickFailed was emitted); a terminal that does not let go changes nothing.
    bool journalAndLetGo(TerminalFamily family, int slot, const QList<Identification> &kept,
                         const QList<Identification> &lines, const std::function<bool()> &letGo);
    void writeBackupLines(const QList<Identification> &lines);
    bool loadUnconfirmed(TerminalFamily family);
    bool runCycle(TerminalFamily family);
    // Reads every registry row whose SIRA is 1 to `lastSlot` with `read`, in the stored order;
    // the cursor ends on the last row.
    bool walkRegistry(int lastSlot, bool (PassagePoller::*read)(int));
    bool currentRowIsFingerprintReader() const;
    // Notes a read of slot k that failed (with the control's error text) or went through.
    void noteRead(TerminalFamily family, int k, bool read, const QString &errorText);

    DataModule &m_dm;
    TerminalSet &m_terminals;
    const Clock &m_clock;
    // The journal's and the decision's statements, prepared once for the poller's life.
    PreparedStatements m_statements;
    PreparedStatements m_localStatements;
    PassageDecision m_decision;
    TerminalJournal m_journal;
    PassageRecorder m_recorder;
    QList<RegistryRow> m_registry;
    int m_cursor = 0;
    ReceiptStep m_receipt;
    TerminalHealthStats *m_health = nullptr;
    std::function<bool()> m_guard;
    Skip m_skip;
    QSet<QPair<int, int>> m_notRead; // (family, slot) said to be unread
    SetAsideFile m_setAside;
    bool m_busy = false;
    bool m_journalDrained = false; // the journal is known to hold no entry waiting to be recorded
    bool m_backupFailed = false;   // the last backup line could not be written, and it was said
    QSet<TerminalFamily> m_unconfirmedKnown; // families whose unconfirmed slots were read
    // Slots per family not known to have let their records go.
    QMap<TerminalFamily, QSet<int>> m_unconfirmed;
    // (family, slot) cleared, not yet confirmed in the journal, with the tick that cleared it.
    QMap<QPair<int, int>, quint64> m_clearedAt;
    quint64 m_ticks = 0;
};
