#pragma once

#include "Identification.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class PreparedStatements;
class UnitOfWork;

struct JournalEntry
{
    qint64 number = 0; // KAYITNO
    Identification id;
    QDateTime taken; // when it was read from the terminal; invalid when not known
};

// The durable journal (table TERMINALKAYIT) of records read from a terminal. A record is written
// here and committed before the terminal lets it go (ClearLog, or the SmackBio acknowledgement),
// and retired in the transaction that writes its passage row (for the first record of a read the
// very transaction that journals the read), so that a database error, a crash or a kill at any
// moment loses no record and records none twice. A record is recorded whether or not the
// terminal let it go; while that is not confirmed, its recorded entry stays as a witness, so that
// the terminal's next read does not record it again. A record the terminal
// numbered (its serial) is matched on that number; a recorded one stays ten minutes after its
// terminal let it go, under the key on (AILE, SLOT, SERINO), so that another reader of the same
// terminal cannot journal it again.
class TerminalJournal
{
public:
    // The database is asked for at every use, so the journal follows the data module when the
    // sign-in points it at another machine.
    using DatabaseSource = std::function<QSqlDatabase()>;
    TerminalJournal(DatabaseSource db, const Clock &clock);
    TerminalJournal(const QSqlDatabase &db, const Clock &clock);

    // Journals the records just read from `slot` of `family`, before the terminal lets them go.
    // Records of an earlier read that the terminal was not known to let go are matched against
    // this read, one for one in the terminal's order, so that identical records count: when the
    // terminal still delivers them first, it kept them and they are not journaled twice;
    // otherwise it let them go, and they are confirmed. `firstNew` gets the index of the first
    // record of `read` new to the journal. `read` must be all the terminal delivers: a shorter
    // read would be taken as the terminal having let the earlier records go. False (nothing
    // written) on a database error; the terminal must then keep its records.
    // `staged` gets the entries this read added, oldest first, and `takenAt` their indexes in
    // `read`: a record with a serial the journal already holds for the slot (this reader or
    // another journaled it) is not taken again, and one whose serial the slot's earlier
    // entries do not hold is new however much it looks like one of them.
    bool stageRead(TerminalFamily family, int slot, const QList<Identification> &read,
                   qsizetype *firstNew = nullptr, QList<JournalEntry> *staged = nullptr,
                   QList<qsizetype> *takenAt = nullptr);
    // The same inside `uow`, uncommitted, so that the read and its first passage commit as one.
    // `confirmedHere`: `uow` already confirmed that the terminal let the slot's earlier records
    // go, so none are left to match.
    bool stageIn(UnitOfWork &uow, TerminalFamily family, int slot,
                 const QList<Identification> &read, qsizetype *firstNew = nullptr,
                 QList<JournalEntry> *staged = nullptr, QList<qsizetype> *takenAt = nullptr,
                 bool confirmedHere = false);
    // Confirms that the terminal let its staged records go.
    bool markCleared(TerminalFamily family, int slot);
    // The same inside `uow`, so that the confirmation rides on the transaction of a passage.
    bool markClearedIn(UnitOfWork &uow, TerminalFamily family, int slot);
    // Entries waiting to be recorded, oldest first.
    QList<JournalEntry> pending(bool *ok = nullptr);
    // The same as `uow` sees them, its own uncommitted entries included.
    QList<JournalEntry> pendingIn(UnitOfWork &uow, bool *ok = nullptr);
    // Entries, recorded or not, that the terminal was not (known to be) let go of yet.
    QList<JournalEntry> unconfirmed(TerminalFamily family, int slot, bool *ok = nullptr);
    // Slots of `family` with entries whose letting go is not confirmed.
    QList<int> unconfirmedSlots(TerminalFamily family, bool *ok = nullptr);
    // Inside the transaction that records the entry's passage: deletes the entry, or keeps it as
    // a witness while the terminal may still hold the record. `withSerial`: the entry holds a
    // serial, so it is kept for the key in any case.
    static bool retire(UnitOfWork &uow, qint64 number, bool withSerial = false);

    QString errorText() const { return m_error; }

    // From now on every transaction of the journal, and of the recorder that uses it, runs on
    // `statements`, prepared once and kept across commits; nullptr goes back to the database.
    void setPreparedStatements(PreparedStatements *statements) { m_prepared = statements; }
    // A transaction of the journal's kind.
    std::unique_ptr<UnitOfWork> begin() const;
    std::unique_ptr<UnitOfWork> beginReading() const;

private:
    QList<JournalEntry> unconfirmedOf(TerminalFamily family, bool *ok);
    // Inserts `read` from index `first` on with the next free numbers; false on an error.
    bool insert(UnitOfWork &uow, const QList<Identification> &read, qsizetype first,
                QList<JournalEntry> *staged, QList<qsizetype> *addedAt);
    // Inserts one record as `number`; `taken` false when the key already holds its serial.
    bool insertOne(UnitOfWork &uow, Identification &id, int number, const QDateTime &readAt,
                   bool *taken);
    // The terminal let the slot's entries go: the recorded ones are done with.
    bool confirm(UnitOfWork &uow, TerminalFamily family, int slot);
    QList<JournalEntry> select(UnitOfWork &uow, const QString &where, const QVariantList &values,
                               bool *ok);

    DatabaseSource m_db;
    PreparedStatements *m_prepared = nullptr;
    // When each slot's kept rows were last swept out.
    QHash<QPair<int, int>, QDateTime> m_swept;
    const Clock &m_clock;
    QString m_error;
};
