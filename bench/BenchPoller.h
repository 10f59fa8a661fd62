#pragma once

// The passage poller the live path benchmarks drive, made as the program makes it: the data
// module on the bench's settings, the registry's ZKTeco terminals connected, the poller over
// them. The database must be seeded and closed before start().

#include "AppSettings.h"
#include "Clock.h"
#include "DataModule.h"
#include "NetworkZkTerminal.h"
#include "PassagePoller.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"

#include <memory>

using namespace Qt::StringLiterals;

struct BenchPoller
{
    explicit BenchPoller(AppSettings &settings, TerminalTimeouts timeouts = {})
        : dm(settings)
        , terminals([timeouts](int) { return std::make_unique<NetworkZkTerminal>(timeouts); },
                    nullptr)
    {
    }

    // Opens the database for institution 1, reads the registry and connects its terminals;
    // false with the database's text in `error`.
    bool start(QString *error)
    {
        if (!dm.open(error))
            return false;
        dm.session().activeInstitutionCode = u"1"_s;
        if (!TerminalRegistry::load(dm.database(), &registry, error))
            return false;
        dm.session().terminalFamily = TerminalRegistry::connectAll(dm.database(), registry,
                                                                   terminals, 1000,
                                                                   TerminalFamily::None)
                                          .terminalFamily;
        poller = std::make_unique<PassagePoller>(dm, terminals, clock);
        poller->setRegistry(registry);
        return true;
    }

    DataModule dm;
    TerminalSet terminals;
    Clock clock;
    QList<RegistryRow> registry;
    std::unique_ptr<PassagePoller> poller; // made by start()
};
