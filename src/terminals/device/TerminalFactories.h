#pragma once

#include "SmackBioTerminal.h"
#include "TerminalLink.h"
#include "ZkTerminal.h"

#include <functional>
#include <memory>

class AppSettings;

// Makes the terminal controls a screen owns for its own tests and work, so that screens do not
// depend on one implementation and tests can hand them terminals of their choice.
struct TerminalFactories
{
    std::function<std::unique_ptr<ZkTerminal>()> zk;
    std::function<std::unique_ptr<SmackBioTerminal>()> smackBio;

    // Terminals reached over our protocol, with the timeouts and serial devices of `settings`
    // (which must outlive the factories).
    // With `gate`, every open is asked of it first (see TerminalLink::setOpenGate).
    static TerminalFactories network(const AppSettings &settings, TerminalLink::OpenGate gate = {});
};
