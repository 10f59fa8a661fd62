#pragma once

#include "Identification.h"
#include "Session.h"

#include <QList>

#include <QString>

// How one terminal slot of one cycle applies the passage rules. The rules are the same
// everywhere; slots differ in the precision of the stored times, the order of the rules, the
// price of the fourth entry, a few field details and the feedback.
struct PassageProfile
{
    enum class Rule { Account, Departed, Credit };
    enum class TimePrecision {
        Seconds,
        Minutes,
        // the stored time to the minute when the direction came from the record, with seconds
        // otherwise; the account window always judges the seconds
        MinutesWhenRecordDecides,
    };
    enum class FourthPrice { Tutar2, Tutar3 };

    int slot = 1;
    TimePrecision precision = TimePrecision::Seconds;
    // Rules after the account window, in the order they run; a later rule overwrites the
    // verdict of an earlier one.
    QList<Rule> rules{Rule::Account, Rule::Departed, Rule::Credit};
    FourthPrice fourthPrice = FourthPrice::Tutar3;
    QString allowedSubject;              // KONU when an account allows the entry
    bool presetUndefinedAccount = false; // OGUNADI "Tanımsız" before the rules
    bool exitWithoutPrice = false;       // exit rows without FIYAT and GIDISTARIHI
    bool creditOnlyAfterAccountAllows = false;
    bool refusalLeavesPriceEmpty = false;
    bool noAccountWritesBankOnly = false; // without an account: BANKAAD and the texts only
    int signalExtra = 0;                  // SignalExtra value after the feedback, 0 for none
    // The cycle wrote the backup line itself when it journaled the record, once however often
    // the passage is tried (and the card reader's line names the terminal number the record
    // reports, which the journal does not keep).
    bool backupLineByCycle = false;
    // The backup line carries the record time as stored, to the minute.
    bool backupLineToTheMinute = false;
    // The identification as its backup line shows it.
    Identification backupLineRecord(const Identification &id) const;
    // The cycle prints the passage receipt after an allowed entry: before the feedback, or
    // after it.
    enum class Receipt { None, BeforeFeedback, AfterFeedback };
    Receipt receipt = Receipt::None;

    // The ZKTeco cycle's slot 1 to 4.
    static PassageProfile zkSlot(int slot);
    // The profile of `slot` of the cycle of `family`.
    static PassageProfile forTerminal(TerminalFamily family, int slot);
};
