#pragma once

#include "Session.h"
#include "TerminalRules.h"

#include <QList>
#include <QString>
#include <QStringList>

// The commands of the main window's menu bar, in the bar's order.
namespace CommandMap {

// How terminalFamily is derived again when a command's screen closes. No screen stops the
// polling any more: one that talks to a terminal borrows it from its poller meanwhile.
using FamilyRule = TerminalRules::FamilyRule;

// What a command opens. Several commands may open one screen with different report kinds.
enum class Screen {
    PersonnelRegister,
    ManualPassage,
    BulkAllowance,
    BulkSms,
    BulkMail,
    DeviceTransfer,
    ProgramToDeviceSync,
    DeviceToProgram,
    DevicePersonDelete,
    SpreadsheetImport,
    DeviceAdminRemove,
    DeviceClear,
    PersonnelLists,
    PassageReports,
    AuditTrailList, // the audit trail's report
    Institution,
    ProgramUsers,
    ModulePassword, // changing the module password
    CompanyDefinitions,
    DepartmentDefinitions,
    SectionDefinitions,
    GroupDefinitions,
    AccountDefinitions,
    TerminalSettings,
    TerminalHealth,
    SmsAccount,
    SqlScreen,
    Backup,
    IndexRepair,
    TransferModule,
    PassageCharts,
    PassageRetention,
    DepartedAnonymisation,
    Exit,
};

enum class After { Nothing, ReloadPassages, ReopenInstitution, RecheckModulePassword };

struct Command
{
    QStringList menu; // the submenus leading to the item, empty for an item of the bar itself
    QString text;
    Screen screen;
    FamilyRule rule = FamilyRule::Keep;
    int reportKind = -1;     // set before the screen opens when not negative
    bool clearDurum = false; // every DURUM row is deleted before the screen opens
    After after = After::Nothing;
    bool beginsGroup = false; // a separator comes before the item
};

const QList<Command> &commands();

// Whether a user of `role` may run the commands that open `screen`. An operator is kept from the
// SQL screen, the terminal data screens, the backup, the removal of old passages, the users, the
// institution, terminal and SMS account settings, the renumbering, the audit trail and the
// module password.
bool allows(UserRole role, Screen screen);

} // namespace CommandMap
