/*
 * Writes the personnel names known to the database onto the users already present on one terminal.
 * run() checks the module password, then the selection, then picks the routine for the terminal's
 * brand. Both routines read the terminal's list, look up each number through RegisterNames and
 * write the name back one user at a time, reporting progress after each.
 */
#include "NameSync.h"

#include "DeviceBrand.h"
#include "DeviceScreenTexts.h"
#include "Dialogs.h"
#include "ModulePasswordGate.h"
#include "RegisterNames.h"
#include "SmackBioTerminal.h"
#include "TerminalLists.h"
#include "ZkTerminal.h"

using namespace Qt::StringLiterals;

namespace NameSync {

namespace {
const auto kDone = u"Bilgisayardaki Ad ve Soyad Bilgileri Cihaza Aktarıldı"_s;

void syncZk(const DeviceWork &work, const RegistryRow &row, ZkTerminal &zk)
{
    if (!work.connectZk(zk, row))
        return;
    const int machine = row.makineNo;
    if (zk.ReadUsersToBuffer(machine) && zk.ReadTemplatesToBuffer(machine)) {
        work.setStatus(u"Bilgisayardaki ve Cihazdaki Veriler Eşitleniyor"_s);
        // The whole list is taken before the first write, so the total for the progress is known:
        // with 3 users it reports 1, 2 and 3 of 3.
        const QList<ZkUser> users = takeZkUsers(zk, machine);
        RegisterNames names(work.db);
        for (qsizetype i = 0; i < users.size(); ++i) {
            const ZkUser &user = users.at(i);
            const std::optional<QString> name = names.nameOf(user.number);
            // An empty optional is a database error and ends the work at once; users handled
            // earlier in the loop have already been sent to the terminal.
            if (!name) {
                work.databaseError(names.errorText());
                return;
            }
            // The password just read from the terminal is passed back together with the new name.
            zk.WriteUser(machine, user.number, *name, user.password, 0, true);
            work.progress.report(i + 1, users.size());
        }
    }
    work.setStatus(kDone);
}

void syncSmackBio(const DeviceWork &work, const RegistryRow &row, SmackBioTerminal &smackBio)
{
    // Whether the link opened is not asked: a closed link fails the list, which ends the work.
    work.connectSmackBio(smackBio, row, row.ipPort.toInt());
    const int terminal = row.makineNo;
    if (!smackBio.LoadUserList(terminal))
        return;
    const QList<SmackBioEntry> entries = takeSmackBioEntries(smackBio, terminal);
    RegisterNames names(work.db);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int enrol = entries.at(i).enrolNumber;
        std::optional<QString> name = names.nameOf(enrol);
        // As in syncZk(), a failed lookup stops the loop without the closing status text.
        if (!name) {
            work.databaseError(names.errorText());
            return;
        }
        smackBio.PutUserName(terminal, enrol, *name);
        work.progress.report(i + 1, entries.size());
    }
    work.setStatus(kDone);
}
} // namespace

void run(const DeviceWork &work, const QString &typedPassword, const RegistryRow *terminal,
         ZkTerminal &zk, SmackBioTerminal &smackBio)
{
    // The password comes before the check for a selected terminal, so a mismatch ends the program
    // even when none is chosen.
    if (!ModulePasswordGate::pass(work.settings, work.dialogs, typedPassword,
                                  deviceScreenTexts(DeviceScreen::NameSync).confirmation))
        return;
    if (!terminal) {
        work.dialogs.message(Dialogs::Icon::Information, u"Uyarı"_s, u"Lütfen Cihaz Seçiniz..."_s);
        return;
    }
    switch (deviceBrand(terminal->password)) {
    case DeviceBrand::ZkTeco:
        syncZk(work, *terminal, zk);
        break;
    case DeviceBrand::SmackBio:
    case DeviceBrand::SmackBio2:
        syncSmackBio(work, *terminal, smackBio);
        break;
    // Nothing is contacted for these brands; the operator has seen only the gate's confirmation.
    case DeviceBrand::Other:
        break;
    }
}

} // namespace NameSync
