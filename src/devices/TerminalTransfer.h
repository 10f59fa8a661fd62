#pragma once

#include "DeviceWork.h"

class SmackBioTerminal;
class ZkTerminal;

// "Cihaz Bilgilerini Aktar": copies the users of one terminal, with templates, cards and
// passwords, onto another of the same brand, renaming them after the register on both sides.
// The brand is the source's. Nothing is written to the database.
namespace TerminalTransfer {

struct Controls
{
    ZkTerminal &sourceZk;
    ZkTerminal &destinationZk;
    SmackBioTerminal &sourceSmackBio;
    SmackBioTerminal &destinationSmackBio;
};

// `person` is the text of the person box: empty copies the whole terminal; a KARTNO limits the
// copy to the terminal user of that number.
void run(const DeviceWork &work, const QString &typedPassword, const RegistryRow *source,
         const RegistryRow *destination, const QString &person, const Controls &controls);

} // namespace TerminalTransfer
