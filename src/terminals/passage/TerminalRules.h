#pragma once

#include "Session.h"

#include <QString>

struct RegistryRow;

// How the program reads the family code, the address and the port of a registry row.
namespace TerminalRules {

// The rules by which terminalFamily follows a registry row (a later match in a rule overrides an
// earlier one):
enum class FamilyRule {
    Keep,         // leaves it alone
    MatchOrKeep,  // ZKTeco codes, "SMACKBIO", then a card reader port; nothing matched keeps it
    ByCode,       // ZKTeco codes or else SmackBio, then "SMACKBIO", "MAGICPASS 2", "SMACKBIO2"
    ZkOrSmackBio, // ZKTeco codes, every other code SmackBio
};
TerminalFamily deriveFamily(FamilyRule rule, const QString &password, const QString &portNo,
                            TerminalFamily current);
TerminalFamily deriveFamily(FamilyRule rule, const RegistryRow &row, TerminalFamily current);

// "ZKSOFTWARE" and "MAGICPASS" are driven through the ZKTeco control.
bool isZkCode(const QString &password);

// An address that begins with "COM" (letter case ignored) is a serial line; its port is the one
// character after "COM", 0 when that is not a digit ("COM10" is port 1).
bool isSerialAddress(const QString &ipAdres);
int serialPort(const QString &ipAdres);

// IPPORT as every save and test sets it: 4370 for "ZKSOFTWARE", 5005 for any other code.
int ipPortFor(const QString &password);

// The families a tick runs a cycle for: ZKTeco, SmackBio and card readers.
bool isPolledFamily(TerminalFamily family);

} // namespace TerminalRules
