#pragma once

#include "BackupLine.h"

#include <QSqlDatabase>
#include <QString>

class Clock;
class UnitOfWork;
struct Identification;
struct PassageProfile;
struct RegistryRow;

// Turns one identification into one judged ISLEM row: backup line, person, direction, account
// window, account, departed and credit rules in the order of the slot's profile, and the
// feedback the terminal is to get. Shared by every polling cycle; the cycle sends the feedback.
class PassageDecision
{
public:
    enum class Status {
        Recorded,      // a row was written
        UnknownPerson, // nobody has this user number: nothing recorded, no feedback
        BadRecord,     // a date or time that cannot be read or stored: to be set aside
        DatabaseError, // nothing recorded; message holds the database's text
    };
    struct Feedback
    {
        bool open = false; // opens the turnstile, or keeps it shut
        int extra = 0;     // SignalExtra value to send afterwards, 0 for none
    };
    struct Outcome
    {
        Status status = Status::DatabaseError;
        qint64 sirakod = 0;
        Feedback feedback;
        bool backupWritten = false;
        QString message; // Turkish: the reason for BadRecord, the error for DatabaseError
    };

    PassageDecision(const Clock &clock, BackupLine backup);

    // Judges and inserts the row inside `uow` without committing, so that the caller can retire
    // the record's journal entry in the same transaction.
    Outcome judge(UnitOfWork &uow, const Identification &id, const RegistryRow &terminal,
                  const PassageProfile &profile) const;
    // judge() in a unit of work of its own on `db`, committed.
    Outcome handle(const QSqlDatabase &db, const Identification &id, const RegistryRow &terminal,
                   const PassageProfile &profile) const;

    const BackupLine &backupLine() const { return m_backup; }

private:
    const Clock &m_clock;
    BackupLine m_backup;
};
