#include "TerminalTransfer.h"

#include "DeviceBrand.h"
#include "DeviceScreenTexts.h"
#include "Dialogs.h"
#include "ModulePasswordGate.h"
#include "RegisterNames.h"
#include "SmackBioTerminal.h"
#include "TerminalLists.h"
#include "ZkTerminal.h"

using namespace Qt::StringLiterals;

namespace TerminalTransfer {

namespace {
// Fingers are numbered 0 to 9, so this count is also the first item number after them, which
// belongs to the password.
constexpr int kFingers = 10;
constexpr int kPasswordItem = 10;
constexpr int kCardItem = 11;
const auto kReading = u"Cihazdan Veri Alınıyor Lütfen Bekleyiniz"_s;
const auto kDone = u"Cihaza Veriler Aktarıldı"_s;

// Whether the user is one the person box lets through.
bool wanted(const QString &person, const QString &userNumber)
{
    // Whole numbers are compared by value, so a typed "007" lets user "7" through. Any other text,
    // such as "A1", must equal the user number exactly once both are trimmed. When only the typed
    // text is a number, the two optionals differ and the user is left out.
    const QString chosen = person.trimmed();
    if (chosen.isEmpty())
        return true;
    const std::optional<int> kartNo = kartNoOf(chosen);
    return kartNo ? kartNoOf(userNumber) == kartNo : chosen == userNumber.trimmed();
}

void copyZk(const DeviceWork &work, const RegistryRow &source, const RegistryRow &destination,
            const QString &person, ZkTerminal &from, ZkTerminal &to)
{
    work.setStatus(u"Cihaza Bağlanıyor"_s);
    const bool connected = from.ConnectNetwork(source.ipAdres, kZkScreenPort);
    // A destination that cannot be reached fails each write on its own; the source is renamed.
    to.ConnectNetwork(destination.ipAdres, kZkScreenPort);
    work.setStatus(u"Cihaza Bağlandı"_s);
    const int machine = source.makineNo;
    if (connected && from.ReadUsersToBuffer(machine) && from.ReadTemplatesToBuffer(machine)) {
        work.setStatus(kReading);
        QList<ZkUser> users = takeZkUsers(from, machine);
        users.removeIf([&person](const ZkUser &u) { return !wanted(person, u.number); });
        RegisterNames names(work.db);
        for (qsizetype i = 0; i < users.size(); ++i) {
            const ZkUser &user = users.at(i);
            const std::optional<QString> name = names.nameOf(user.number);
            if (!name) {
                work.databaseError(names.errorText());
                return;
            }
            from.WriteUser(machine, user.number, *name, user.password, 0, true);
            to.SetCardNumber(user.card);
            to.WriteUser(machine, user.number, *name, user.password, 0, true);
            for (int finger = 0; finger < kFingers; ++finger) {
                QString templateText;
                int length = 0;
                if (from.ReadTemplate(machine, user.number, finger, templateText, length))
                    to.WriteTemplate(machine, user.number, finger, templateText);
            }
            work.progress.report(i + 1, users.size());
        }
    }
    work.setStatus(kDone);
}

void copyItem(SmackBioTerminal &from, int fromTerminal, SmackBioTerminal &to, int toTerminal,
              int enrol, int backup)
{
    // GetEnrolment fills these and PutEnrolment passes them on unchanged, so the item keeps its
    // source privilege, whereas the ZKTeco path writes 0. If the read fails, nothing is written to
    // the destination.
    int privilege = 0, password = 0;
    QByteArray data;
    if (from.GetEnrolment(fromTerminal, enrol, fromTerminal, backup, privilege, data, password))
        to.PutEnrolment(toTerminal, enrol, toTerminal, backup, privilege, data, password);
}

void copySmackBio(const DeviceWork &work, const RegistryRow &source, const RegistryRow &destination,
                  const QString &person, SmackBioTerminal &from, SmackBioTerminal &to)
{
    const int s = source.sira, d = destination.sira;
    from.CloseLink(s);
    to.CloseLink(d);
    work.setStatus(u"Cihaza Bağlanıyor"_s);
    // Neither result is asked: a closed source fails the list, a closed destination each write.
    from.OpenTcpLink(s, source.ipAdres, kSmackBioTransferPort, 0);
    to.OpenTcpLink(d, destination.ipAdres, kSmackBioTransferPort, 0);
    work.setStatus(u"Cihaza Bağlandı"_s);
    if (from.LoadUserList(s)) {
        work.setStatus(kReading);
        QList<SmackBioEntry> entries = takeSmackBioEntries(from, s);
        entries.removeIf([&person](const SmackBioEntry &e) {
            return !wanted(person, QString::number(e.enrolNumber));
        });
        RegisterNames names(work.db);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const SmackBioEntry &entry = entries.at(i);
            std::optional<QString> name = names.nameOf(entry.enrolNumber);
            if (!name) {
                work.databaseError(names.errorText());
                return;
            }
            // The name goes by reference: each terminal gets the register's, whatever the
            // other did to its copy.
            QString destinationName = *name;
            from.PutUserName(s, entry.enrolNumber, *name);
            // A finger entry brings every finger of the user along; a password or card entry
            // its own item alone.
            if (entry.backupNumber >= 0 && entry.backupNumber < kFingers) {
                for (int backup = 0; backup < kFingers; ++backup)
                    copyItem(from, s, to, d, entry.enrolNumber, backup);
            } else if (entry.backupNumber == kPasswordItem || entry.backupNumber == kCardItem) {
                copyItem(from, s, to, d, entry.enrolNumber, entry.backupNumber);
            }
            to.PutUserName(d, entry.enrolNumber, destinationName);
            work.progress.report(i + 1, entries.size());
        }
    }
    work.setStatus(kDone);
}
} // namespace

void run(const DeviceWork &work, const QString &typedPassword, const RegistryRow *source,
         const RegistryRow *destination, const QString &person, const Controls &controls)
{
    if (!ModulePasswordGate::pass(work.settings, work.dialogs, typedPassword,
                                  deviceScreenTexts(DeviceScreen::Transfer).confirmation))
        return;
    if (!source || !destination) {
        work.dialogs.message(Dialogs::Icon::Information, u"Uyarı"_s, u"Lütfen Cihaz Seçiniz..."_s);
        return;
    }
    switch (deviceBrand(source->password)) {
    case DeviceBrand::ZkTeco:
        copyZk(work, *source, *destination, person, controls.sourceZk, controls.destinationZk);
        break;
    case DeviceBrand::SmackBio:
        copySmackBio(work, *source, *destination, person, controls.sourceSmackBio,
                     controls.destinationSmackBio);
        break;
    case DeviceBrand::SmackBio2:
    case DeviceBrand::Other:
        break;
    }
}

} // namespace TerminalTransfer
