#pragma once

#include "Identification.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class Clock;
class DeliveredSpool;
class UnitOfWork;

struct JournalEntry
{
    qint64 number = 0; // KAYITNO
    Identification id;
    QDateTime taken;   // when the terminal was cleared; invalid while that is not confirmed
};

// The durable journal (table TERMINALKAYIT) of records read from a terminal and not yet recorded
// as passages. A record is written here and committed before the terminal is cleared, and
// retired in the same transaction that writes its passage row, so that a database error, a
// crash or a kill at any moment loses no record and records none twice.
class TerminalJournal
{
public:
    // The database is asked for at every use, so the journal follows the data module when the
    // sign-in points it at another machine.
    using DatabaseSource = std::function<QSqlDatabase()>;
    TerminalJournal(DatabaseSource db, const Clock &clock);
    TerminalJournal(const QSqlDatabase &db, const Clock &clock);

    // Journals the records just read from `slot` of `family`, before the terminal is cleared.
    // Records of an earlier read whose clearing was never confirmed are matched against this
    // read: when the terminal still delivers them first, it was not cleared and they are not
    // journaled twice; otherwise it was, and they are confirmed. False (nothing written) on a
    // database error; the terminal must then not be cleared.
    bool stageRead(TerminalFamily family, int slot, const QList<Identification> &read);
    // Confirms that the terminal was cleared: its staged records may now be recorded.
    bool markCleared(TerminalFamily family, int slot);
    // Journals records a terminal has already handed over for good (nothing to clear), as
    // confirmed entries, and empties the spool. Safe to repeat after a kill at any moment: the
    // spool's noted first number tells whether an earlier attempt's commit went through. False on
    // a database error or a spool that cannot be emptied; the spool then keeps the records.
    bool journalDelivered(DeliveredSpool &spool);
    // Confirmed entries waiting to be recorded, oldest first.
    QList<JournalEntry> pending(bool *ok = nullptr);
    // Records staged but whose terminal was not (known to be) cleared yet.
    QList<JournalEntry> unconfirmed(TerminalFamily family, int slot, bool *ok = nullptr);
    // Slots of `family` with staged records whose clearing is not confirmed.
    QList<int> unconfirmedSlots(TerminalFamily family, bool *ok = nullptr);
    // Deletes the entry inside the transaction that records its passage.
    static bool retire(UnitOfWork &uow, qint64 number);

    QString errorText() const { return m_error; }

private:
    QList<JournalEntry> unconfirmedOf(TerminalFamily family, bool *ok);
    // Inserts `read` from index `first` on with the next free numbers, the first of which goes
    // to `firstNumber`; false on an error.
    bool insert(UnitOfWork &uow, const QList<Identification> &read, qsizetype first,
                const QVariant &taken, qint64 *firstNumber = nullptr);
    QList<JournalEntry> select(UnitOfWork &uow, const QString &where, const QVariantList &values,
                               bool *ok);

    DatabaseSource m_db;
    const Clock &m_clock;
    QString m_error;
};
