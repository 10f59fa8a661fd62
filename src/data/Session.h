#pragma once

#include <QString>

// Which polling cycle the timer runs. The numbers are those the registry rules and the journal
// store.
enum class TerminalFamily {
    None = 0,       // no polling: a screen that reaches terminals itself is open
    ZkTeco = 1,     // "ZKSOFTWARE" and "MAGICPASS" terminals, slots 1 to 4
    SmackBio = 2,   // "SMACKBIO" terminals, slots 1 to 6
    MagicPass2 = 3, // "MAGICPASS 2": no cycle
    CardReader = 4, // card readers, slots 1 and 2
};

// What a signed-in program user may open: an operator sees the reports and the live window, not
// the administration and terminal data screens.
enum class UserRole {
    Administrator = 0,
    Operator = 1, // PERSONEL.YETKI 1
};

// The values that describe the signed-in session, empty until the sign-in and the institution
// choice set them.
struct Session
{
    bool loginAccepted = false;
    QString connectionMode; // "server" or "client"
    QString userLogin;
    QString userDisplayName;
    QString userNumber;
    UserRole userRole = UserRole::Administrator;
    // Who the audit trail names: the program user's name, or the fallback login's marked as
    // such (its userLogin is empty). Set by the sign-in.
    QString auditUser;
    QString activeInstitutionCode;
    TerminalFamily terminalFamily = TerminalFamily::None;
    int reportKind = 0;

    QString auditName() const { return auditUser.isEmpty() ? userLogin : auditUser; }
};
