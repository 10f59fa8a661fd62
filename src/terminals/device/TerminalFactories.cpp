/*
 * Builds the functions that make network terminals.
 */
#include "TerminalFactories.h"

#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"

TerminalFactories TerminalFactories::network(const AppSettings &settings)
{
    TerminalFactories factories;
    // Settings are captured by reference and read at each call, so a terminal made later gets the
    // values of that moment.
    factories.zk = [&settings] {
        return std::make_unique<NetworkZkTerminal>(TerminalTimeouts::fromSettings(settings),
                                                   serialDevicesFromSettings(settings));
    };
    factories.smackBio = [&settings] {
        return std::make_unique<NetworkSmackBioTerminal>(TerminalTimeouts::fromSettings(settings));
    };
    return factories;
}
