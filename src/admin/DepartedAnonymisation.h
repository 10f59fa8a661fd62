#pragma once

#include "DatabaseBackup.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class AppSettings;
class Clock;
class DataModule;
class Dialogs;
class UnitOfWork;

// "Ayrılanları Anonimleştir": the persons whose end date (KART.BITTAR) lies more than
// AnonymizeDepartedMonths months back keep their numbers, dates, organisation and passages, but
// lose what names them: names, telephones, e-mail, identity data, address, photograph and card
// numbers; their passages, money loads and the passages kept in the audit trail are named
// "Anonim <SIRA>". Behind the module password, after a fresh copy of the database, in one
// transaction with one audit row. Off while the setting is 0 or missing.
class DepartedAnonymisation
{
public:
    DepartedAnonymisation(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                          DatabaseBackup::CopyStep copy = {});

    // Called with true before the long parts (the copy, the rewriting) and with false after.
    void setBusyHook(std::function<void(bool busy)> hook) { m_busy = std::move(hook); }

    static QString title();
    static QString auditAction();
    // AnonymizeDepartedMonths; 0 (off) when missing, not a whole number or not positive.
    static int months(const AppSettings &settings);
    // Persons whose end date lies before this day are anonymised.
    static QDate firstKeptEndDate(const QDate &today, int months);
    // What stands for a name: "Anonim 12".
    static QString anonymousName(qint64 sira);

    // The command, ending with one message. The number of persons anonymised, or -1 when the
    // command stopped before changing anything.
    int run();

private:
    bool departed(const QDate &firstKept, QList<qint64> *siras);
    bool anonymise(UnitOfWork &work, const QList<qint64> &siras, const QDate &firstKept);
    bool scrubAuditTrail(UnitOfWork &work, const QList<qint64> &siras);
    void say(const QString &text, bool failure = true);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    DatabaseBackup::CopyStep m_copy;
    std::function<void(bool)> m_busy;
};
