/*
 * Turns a terminal family and slot number into the settings its passages are judged by.
 * forTerminal() picks one of three builders, and each starts from the struct's defaults and
 * overrides only what differs, so a changed default in the header reaches every builder that does
 * not set that field. Slots are compared, not range-checked: SmackBio slots from 4 up differ only
 * in their number.
 */
#include "PassageProfile.h"

#include "PassageTexts.h"

using namespace Qt::StringLiterals;

namespace {
PassageProfile smackBioTerminal(int slot)
{
    using Rule = PassageProfile::Rule;
    PassageProfile p;
    p.slot = slot;
    p.allowedSubject = PassageTexts::toiletAllowed();
    p.fourthPrice = PassageProfile::FourthPrice::Tutar2;
    p.presetUndefinedAccount = true;
    // The rule that runs last has the final say: the account on slot 1, the credit on the others.
    // Slot 1 also keeps the default precision of seconds.
    if (slot == 1) {
        p.rules = {Rule::Departed, Rule::Credit, Rule::Account};
    } else {
        p.rules = {Rule::Account, Rule::Departed, Rule::Credit};
        p.precision = slot == 2 ? PassageProfile::TimePrecision::MinutesWhenRecordDecides
                                : PassageProfile::TimePrecision::Minutes;
    }
    if (slot >= 3) {
        p.exitWithoutPrice = true;
        p.noAccountWritesBankOnly = true;
        p.backupLineToTheMinute = true;
    }
    p.refusalLeavesPriceEmpty = slot >= 4;
    if (slot >= 3)
        p.receipt = PassageProfile::Receipt::BeforeFeedback;
    return p;
}

PassageProfile cardReader(int slot)
{
    using Rule = PassageProfile::Rule;
    PassageProfile p;
    p.slot = slot;
    p.precision = PassageProfile::TimePrecision::Minutes;
    p.rules = {Rule::Account, Rule::Credit, Rule::Departed};
    p.creditOnlyAfterAccountAllows = true;
    p.fourthPrice = PassageProfile::FourthPrice::Tutar3;
    p.allowedSubject = slot == 1 ? PassageTexts::toiletAllowed() : PassageTexts::passageAllowed();
    p.presetUndefinedAccount = true;
    p.receipt = PassageProfile::Receipt::AfterFeedback;
    return p;
}
} // namespace

PassageProfile PassageProfile::zkSlot(int slot)
{
    // Slot 2 gets seconds, Tutar3 and no extra signal; slot 3 gets minutes, Tutar2 and 5000. Rule
    // order and receipt keep their defaults.
    PassageProfile p;
    p.slot = slot;
    p.precision = slot >= 3 ? TimePrecision::Minutes : TimePrecision::Seconds;
    p.fourthPrice = slot >= 3 ? FourthPrice::Tutar2 : FourthPrice::Tutar3;
    p.allowedSubject = slot == 1 ? PassageTexts::passageAllowed() : PassageTexts::toiletAllowed();
    p.presetUndefinedAccount = slot == 1;
    p.exitWithoutPrice = slot == 4;
    p.signalExtra = slot >= 3 ? 5000 : 0;
    return p;
}

PassageProfile PassageProfile::forTerminal(TerminalFamily family, int slot)
{
    switch (family) {
    case TerminalFamily::SmackBio:
        return smackBioTerminal(slot);
    case TerminalFamily::CardReader:
        return cardReader(slot);
    // A family without a case of its own lands here as well.
    default:
        return zkSlot(slot);
    }
}

Identification PassageProfile::backupLineRecord(const Identification &id) const
{
    // A copy is changed, so 12:30:45 reads 12:30:00 in the line while the caller's record keeps
    // its seconds.
    Identification line = id;
    if (backupLineToTheMinute)
        line.second = 0;
    return line;
}
