#pragma once

#include "PassageDecision.h"
#include "RegistryRow.h"
#include "TerminalJournal.h"
#include "UnitOfWork.h"

#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <memory>

// Records the journal's waiting entries as passages, oldest first: each entry's passage row and
// the entry's retirement are one transaction, so an entry is recorded exactly once. The poller
// wrote each entry's backup line when it journaled it.
class PassageRecorder
{
public:
    // Called after each entry's commit, with the entry and what the decision made of it; false
    // stops the recording there (the later entries wait for the next attempt).
    using Recorded = std::function<bool(const JournalEntry &, const PassageDecision::Outcome &)>;

    // Its transactions are the journal's (TerminalJournal::begin()).
    PassageRecorder(const PassageDecision &decision, TerminalJournal &journal);

    // Stops at the first database error, or when `recorded` says so, and leaves that entry and the later ones waiting for
    // the next attempt; `error` then says why. The registry supplies each slot's name and
    // direction (the first row of that slot).
    bool recordPending(const QList<RegistryRow> &registry, const Recorded &recorded, QString *error);
    // Records `entries`, journal entries waiting in that order, the same way. The first entry is
    // recorded inside `first` when one is given: a transaction the caller began and wrote its
    // own part to (what a read added to the journal), so that both cost one commit. `committed`
    // gets the number of entries whose transaction committed.
    bool record(const QList<JournalEntry> &entries, const QList<RegistryRow> &registry,
                const Recorded &recorded, QString *error,
                std::unique_ptr<UnitOfWork> first = nullptr, qsizetype *committed = nullptr);

    // The registry row of a slot, or an empty row when none has it.
    static RegistryRow rowOf(const QList<RegistryRow> &registry, int slot);

private:
    const PassageDecision &m_decision;
    TerminalJournal &m_journal;
};
