#pragma once

#include "DeviceWork.h"

class SmackBioTerminal;
class ZkTerminal;

// The three screens that change the user data held on one terminal without touching the
// database. `terminal` is the chosen row, null when the terminal box names none: the work then
// stops silently. Only "ZKSOFTWARE", "MAGICPASS" and "SMACKBIO" are contacted.
namespace TerminalMaintenance {

// "Cihaz Bilgi Sil": every item of the terminal user whose number is the person box. A box that
// holds no whole number ends the work with a message once the terminal is connected.
void deleteUser(const DeviceWork &work, const QString &typedPassword, const RegistryRow *terminal,
                const QString &person, ZkTerminal &zk, SmackBioTerminal &smackBio);
// "Cihazdan Yönetici Kaldır": privilege 0 for every user; users and templates stay.
void removeAdministrators(const DeviceWork &work, const QString &typedPassword,
                          const RegistryRow *terminal, ZkTerminal &zk, SmackBioTerminal &smackBio);
// "Cihaz Bilgi Sil" of the clear screen: every user with cards and templates.
void wipe(const DeviceWork &work, const QString &typedPassword, const RegistryRow *terminal,
          ZkTerminal &zk, SmackBioTerminal &smackBio);

} // namespace TerminalMaintenance
