#pragma once

#include "DeviceWork.h"

class ZkTerminal;

// "Bilgi Bilgilerini Cihazla Getir": a register row for every user of a ZKTeco terminal whose
// number the register does not know yet; any other brand does nothing. Each row is committed on
// its own, so the rows of the users before an error stay.
namespace UserImport {

// `institutionCode` is the active institution, written into KOOPID.
void run(const DeviceWork &work, const QString &typedPassword, const RegistryRow *terminal,
         ZkTerminal &zk, const QString &institutionCode);

// The terminal name as ADI and SOYADI: split at the first blank, both trimmed; a name without a
// blank is ADI alone.
std::pair<QString, QString> splitName(const QString &name);

} // namespace UserImport
