#pragma once

#include "DeviceWork.h"

class SmackBioTerminal;
class ZkTerminal;

// "Bilgi Bilgilerini Cihazla Eşitle": writes the register's name and surname onto every user
// already enrolled on the terminal, as privilege 0 and enabled on a ZKTeco terminal. Creates no
// users there and moves no templates, cards or passwords into the database.
namespace NameSync {

// `terminal` is the chosen row, null when the terminal box names none. `zk` and `smackBio` are
// the screen's own controls.
void run(const DeviceWork &work, const QString &typedPassword, const RegistryRow *terminal,
         ZkTerminal &zk, SmackBioTerminal &smackBio);

} // namespace NameSync
