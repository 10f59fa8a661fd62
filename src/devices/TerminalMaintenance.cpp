#include "TerminalMaintenance.h"

#include "DeviceBrand.h"
#include "DeviceScreenTexts.h"
#include "Dialogs.h"
#include "ModulePasswordGate.h"
#include "RegisterNames.h"
#include "SmackBioTerminal.h"
#include "TerminalLists.h"
#include "ZkTerminal.h"

using namespace Qt::StringLiterals;

namespace TerminalMaintenance {

namespace {
// Item number given to both delete calls. It lies above the items that the transfer copies one by
// one: 0 to 9 for fingers, 10 for the password and 11 for the card.
constexpr int kEverything = 12;

bool passed(const DeviceWork &work, const QString &typedPassword, DeviceScreen screen)
{
    // The screen only selects the confirmation text; the password check does not depend on it.
    return ModulePasswordGate::pass(work.settings, work.dialogs, typedPassword,
                                    deviceScreenTexts(screen).confirmation);
}

// The person box as a user number; a message when it holds none.
std::optional<int> personNumber(const DeviceWork &work, const QString &person)
{
    // Blanks around the number are accepted, so " 15 " gives 15, while an empty box and "15a" both
    // end in the message.
    const std::optional<int> number = kartNoOf(person);
    if (!number)
        work.dialogs.message(Dialogs::Icon::Critical, u"Hata"_s,
                             u"'%1' geçerli bir tam sayı değil: Kişi Seçiniz kutusuna silinecek "
                             u"kişinin Parmak İzi No'su girilmelidir. Cihazdan bir şey "
                             u"silinmedi."_s.arg(person));
    return number;
}
} // namespace

void deleteUser(const DeviceWork &work, const QString &typedPassword, const RegistryRow *terminal,
                const QString &person, ZkTerminal &zk, SmackBioTerminal &smackBio)
{
    if (!passed(work, typedPassword, DeviceScreen::UserDelete) || !terminal)
        return;
    switch (deviceBrand(terminal->password)) {
    case DeviceBrand::ZkTeco: {
        const int machine = terminal->makineNo;
        if (work.connectZk(zk, *terminal)) {
            // The box is read only once the terminal is connected. Returning here skips the status
            // below, which would otherwise report a deletion that never took place.
            const std::optional<int> number = personNumber(work, person);
            if (!number)
                return;
            // The parsed number is sent rather than the typed text, so "007" goes out as "7".
            zk.DeleteUserData(machine, QString::number(*number), machine, kEverything);
            zk.RefreshTerminal(machine);
        }
        work.setStatus(u"Cihazdaki Bilgi Silindi"_s);
        break;
    }
    case DeviceBrand::SmackBio: {
        // The SmackBio deletion addresses the terminal by sira, where the ZKTeco branch uses
        // makineNo.
        const int sira = terminal->sira;
        if (work.connectSmackBio(smackBio, *terminal, terminal->ipPort.toInt())) {
            const std::optional<int> number = personNumber(work, person);
            if (!number)
                return;
            smackBio.RemoveEnrolment(sira, *number, sira, kEverything);
        }
        work.setStatus(u"Seçilen Öğrenci Cihazdan Silindi"_s);
        break;
    }
    case DeviceBrand::SmackBio2:
    case DeviceBrand::Other:
        break;
    }
}

void removeAdministrators(const DeviceWork &work, const QString &typedPassword,
                          const RegistryRow *terminal, ZkTerminal &zk, SmackBioTerminal &smackBio)
{
    if (!passed(work, typedPassword, DeviceScreen::AdminRemoval) || !terminal)
        return;
    const int machine = terminal->makineNo;
    switch (deviceBrand(terminal->password)) {
    case DeviceBrand::ZkTeco:
        if (work.connectZk(zk, *terminal) && zk.ReadUsersToBuffer(machine)
            && zk.ReadTemplatesToBuffer(machine)) {
            const QList<ZkUser> users = takeZkUsers(zk, machine);
            for (qsizetype i = 0; i < users.size(); ++i) {
                const ZkUser &u = users.at(i);
                zk.WriteUser(machine, u.number, u.name, u.password, 0, u.enabled);
                work.progress.report(i + 1, users.size());
            }
        }
        work.setStatus(u"Cihazdan Yönetici Kaldırıldı"_s);
        break;
    case DeviceBrand::SmackBio:
        smackBio.CloseLink(terminal->sira);
        if (work.connectSmackBio(smackBio, *terminal, terminal->ipPort.toInt())
            && smackBio.LoadUserList(machine)) {
            const QList<SmackBioEntry> entries = takeSmackBioEntries(smackBio, machine);
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const SmackBioEntry &e = entries.at(i);
                smackBio.PutPrivilege(machine, e.enrolNumber, e.secondTerminal, e.backupNumber, 0);
                work.progress.report(i + 1, entries.size());
            }
        }
        work.setStatus(u"Cihazdan Yönetici Kaldırıldı"_s);
        break;
    case DeviceBrand::SmackBio2:
    case DeviceBrand::Other:
        break;
    }
}

void wipe(const DeviceWork &work, const QString &typedPassword, const RegistryRow *terminal,
          ZkTerminal &zk, SmackBioTerminal &smackBio)
{
    if (!passed(work, typedPassword, DeviceScreen::Wipe) || !terminal)
        return;
    // One command empties the terminal, so no user list is read and no progress is reported.
    const int machine = terminal->makineNo;
    switch (deviceBrand(terminal->password)) {
    case DeviceBrand::ZkTeco:
        if (work.connectZk(zk, *terminal)) {
            zk.ClearAllData(machine);
            zk.RefreshTerminal(machine);
        }
        work.setStatus(u"Cihazdaki Tüm Bilgi Silindi"_s);
        break;
    case DeviceBrand::SmackBio:
        if (work.connectSmackBio(smackBio, *terminal, terminal->ipPort.toInt()))
            smackBio.WipeTerminal(machine);
        work.setStatus(u"Seçilen Cihazdan Tüm Bilgi Silindi"_s);
        break;
    case DeviceBrand::SmackBio2:
    case DeviceBrand::Other:
        break;
    }
}

} // namespace TerminalMaintenance
