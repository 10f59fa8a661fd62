/*
 * Turns the text of a registry row into decisions: which family it belongs to, whether it is a
 * serial line and which port applies. The functions keep no state and depend only on their
 * arguments, so they can be called in any order. Codes are compared whole and by exact case; only
 * the serial prefix ignores case.
 */
#include "TerminalRules.h"

#include "RegistryRow.h"

using namespace Qt::StringLiterals;

namespace TerminalRules {

bool isZkCode(const QString &password)
{
    return password == u"ZKSOFTWARE"_s || password == u"MAGICPASS"_s;
}

TerminalFamily deriveFamily(FamilyRule rule, const QString &password, const QString &portNo,
                            TerminalFamily current)
{
    TerminalFamily family = current;
    switch (rule) {
    case FamilyRule::Keep:
        break;
    case FamilyRule::MatchOrKeep:
        if (isZkCode(password))
            family = TerminalFamily::ZkTeco;
        if (password == u"SMACKBIO"_s)
            family = TerminalFamily::SmackBio;
        // Tested last, so the port outranks the code: "SMACKBIO" with this port gives CardReader.
        if (portNo == u"Kart Okuyucu"_s)
            family = TerminalFamily::CardReader;
        break;
    case FamilyRule::ByCode:
        // Always assigns, so `current` has no influence here, and an empty or unknown code ends as
        // SmackBio. "MAGICPASS 2" is no ZK code, so it starts as SmackBio and is then changed
        // below.
        family = isZkCode(password) ? TerminalFamily::ZkTeco : TerminalFamily::SmackBio;
        if (password == u"SMACKBIO"_s)
            family = TerminalFamily::SmackBio;
        if (password == u"MAGICPASS 2"_s)
            family = TerminalFamily::MagicPass2;
        if (password == u"SMACKBIO2"_s)
            family = TerminalFamily::CardReader;
        break;
    case FamilyRule::ZkOrSmackBio:
        family = isZkCode(password) ? TerminalFamily::ZkTeco : TerminalFamily::SmackBio;
        break;
    }
    return family;
}

TerminalFamily deriveFamily(FamilyRule rule, const RegistryRow &row, TerminalFamily current)
{
    return deriveFamily(rule, row.password, row.portNo, current);
}

bool isSerialAddress(const QString &ipAdres)
{
    return ipAdres.startsWith(u"COM"_s, Qt::CaseInsensitive);
}

int serialPort(const QString &ipAdres)
{
    // The size test comes before at(3), which needs a fourth character: "COM" gives 0 and "com3"
    // gives 3.
    if (!isSerialAddress(ipAdres) || ipAdres.size() < 4 || !ipAdres.at(3).isDigit())
        return 0;
    return ipAdres.at(3).digitValue();
}

int ipPortFor(const QString &password)
{
    return password == u"ZKSOFTWARE"_s ? 4370 : 5005;
}

bool isPolledFamily(TerminalFamily family)
{
    // None and MagicPass2 are the families that yield false here.
    return family == TerminalFamily::ZkTeco || family == TerminalFamily::SmackBio
           || family == TerminalFamily::CardReader;
}

} // namespace TerminalRules
