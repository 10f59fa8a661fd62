/*
 * Drains journal entries into passages, one transaction per entry. recordPending() loads the
 * waiting entries and hands them to record(), which judges each one, retires it in the same unit
 * of work, commits, and only then calls back. A failure therefore leaves earlier entries committed
 * and the rest still in the journal.
 */
#include "PassageRecorder.h"

#include "CrashPoint.h"
#include "PassageProfile.h"
#include "UnitOfWork.h"

using namespace Qt::StringLiterals;

PassageRecorder::PassageRecorder(const PassageDecision &decision, TerminalJournal &journal)
    : m_decision(decision)
    , m_journal(journal)
{
}

RegistryRow PassageRecorder::rowOf(const QList<RegistryRow> &registry, int slot)
{
    for (const RegistryRow &row : registry) {
        if (row.sira == slot)
            return row;
    }
    // The row still carries the slot number, so judging goes on for a slot the registry lacks.
    RegistryRow none;
    none.sira = slot;
    return none;
}

bool PassageRecorder::recordPending(const QList<RegistryRow> &registry, const Recorded &recorded,
                                    QString *error)
{
    bool ok = false;
    const QList<JournalEntry> entries = m_journal.pending(&ok);
    if (!ok) {
        if (error)
            *error = u"Terminal kayıtları okunamadı.\n\nVeritabanının mesajı: %1"_s.arg(
                m_journal.errorText());
        return false;
    }
    return record(entries, registry, recorded, error);
}

bool PassageRecorder::record(const QList<JournalEntry> &entries, const QList<RegistryRow> &registry,
                             const Recorded &recorded, QString *error,
                             std::unique_ptr<UnitOfWork> first, qsizetype *committed)
{
    // The count is zeroed before any work, so a failure on the first entry reports 0. An empty
    // list returns true without committing `first`.
    qsizetype done = 0;
    if (committed)
        *committed = done;
    for (const JournalEntry &entry : entries) {
        PassageProfile profile = PassageProfile::forTerminal(entry.id.family, entry.id.slot);
        profile.backupLineByCycle = true;
        // Moving `first` empties it, so from the second entry on each gets a fresh transaction.
        const std::unique_ptr<UnitOfWork> unit = first ? std::move(first) : m_journal.begin();
        UnitOfWork &uow = *unit;
        PassageDecision::Outcome out = m_decision.judge(uow, entry.id,
                                                        rowOf(registry, entry.id.slot), profile);
        CrashPoint::reach("passage judged, not committed");
        if (out.status != PassageDecision::Status::DatabaseError) {
            // A refused passage is retired too; only a database error keeps the entry waiting. If
            // retiring fails, the commit is not attempted.
            if (!TerminalJournal::retire(uow, entry.number, entry.id.serial != 0) || !uow.commit()) {
                out.status = PassageDecision::Status::DatabaseError;
                out.message = u"Geçiş kaydedilemedi.\n\nVeritabanının mesajı: %1"_s.arg(
                    uow.errorText());
            }
        }
        if (out.status == PassageDecision::Status::DatabaseError) {
            if (error)
                *error = out.message;
            return false;
        }
        // Counted before the callback: if it stops the run at the second of three entries, the
        // count is 2. `error` is not written on that path, so the callback has to supply the
        // reason itself.
        if (committed)
            *committed = ++done;
        CrashPoint::reach("passage committed");
        if (recorded && !recorded(entry, out))
            return false;
    }
    return true;
}
