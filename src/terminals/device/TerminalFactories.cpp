#include "TerminalFactories.h"

#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"

TerminalFactories TerminalFactories::network(const AppSettings &settings,
                                             TerminalLink::OpenGate gate)
{
    TerminalFactories factories;
    factories.zk = [&settings, gate] {
        auto zk = std::make_unique<NetworkZkTerminal>(TerminalTimeouts::fromSettings(settings),
                                                      serialDevicesFromSettings(settings));
        zk->setOpenGate(gate);
        return zk;
    };
    factories.smackBio = [&settings, gate] {
        auto smackBio = std::make_unique<NetworkSmackBioTerminal>(
            TerminalTimeouts::fromSettings(settings));
        smackBio->setOpenGate(gate);
        return smackBio;
    };
    return factories;
}
