#pragma once

// What the proof tools share: a database with people and a registry of emulated terminals, a
// poller on it as the program runs one, and the process's own memory and handle counts.

#include "Clock.h"
#include "DataModule.h"
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "PassagePoller.h"
#include "ProcessMemory.h"
#include "TerminalReconnector.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>

using namespace Qt::StringLiterals;

namespace ProofRig {

using ProcessMemory::peakRssKiB;
using ProcessMemory::rssKiB;

enum class Kind { Zk, SmackBio, CardReader };

inline QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Zk:
        return u"ZKTeco"_s;
    case Kind::SmackBio:
        return u"SmackBio"_s;
    case Kind::CardReader:
        return u"card reader"_s;
    }
    return {};
}

inline TerminalFamily familyOf(Kind kind)
{
    return kind == Kind::Zk         ? TerminalFamily::ZkTeco
           : kind == Kind::SmackBio ? TerminalFamily::SmackBio
                                    : TerminalFamily::CardReader;
}

// An institution, persons 1..`people` with user numbers 25.. and one registry row per port,
// slot 1 upwards, all of `kind`, direction "Giriş".
inline bool seed(TestDatabase &db, Kind kind, const QList<quint16> &ports, int people = 10)
{
    if (!db.isValid()
        || !db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', '')"_s))
        return false;
    for (int i = 1; i <= people; ++i) {
        if (!db.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (?, ?, 'Ayşe',"
                     " 'Yılmaz')"_s,
                     {i, 24 + i}))
            return false;
    }
    for (int k = 1; k <= ports.size(); ++k) {
        if (!db.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD,"
                     " DURUMU, BAUDRATE) VALUES (?, ?, '127.0.0.1', ?, ?, ?, 'Giriş', 115200)"_s,
                     {k, u"Turnike %1"_s.arg(k), QString::number(ports[k - 1]),
                      kind == Kind::CardReader ? u"Kart Okuyucu"_s : u"Parmak İzi Okuyucu"_s,
                      kind == Kind::SmackBio ? u"SMACKBIO"_s : u"ZKSOFTWARE"_s}))
            return false;
    }
    return true;
}

// The program's polling parts on the database of `settings`, connected as at the start.
struct Polling
{
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<TerminalSet> terminals;
    std::unique_ptr<PassagePoller> poller;
    std::unique_ptr<TerminalReconnector> reconnector;

    bool start(AppSettings &settings, Kind kind, const Clock &clock, const TerminalTimeouts &t,
               QString *error)
    {
        dm = std::make_unique<DataModule>(settings);
        if (!dm->open(error))
            return false;
        dm->session().activeInstitutionCode = u"1"_s;
        terminals = std::make_unique<TerminalSet>(
            [t](int) { return std::make_unique<NetworkZkTerminal>(t); },
            [t](int) { return std::make_unique<NetworkSmackBioTerminal>(t); });
        QList<RegistryRow> registry;
        if (!TerminalRegistry::load(dm->database(), &registry, error))
            return false;
        TerminalRegistry::connectAll(dm->database(), registry, *terminals, t.connectMs,
                                     TerminalFamily::None);
        dm->session().terminalFamily = familyOf(kind);
        poller = std::make_unique<PassagePoller>(*dm, *terminals, clock);
        poller->setRegistry(registry);
        reconnector = std::make_unique<TerminalReconnector>(*terminals, clock);
        reconnector->setRegistry(registry);
        return dm->openLocalDatabase(error);
    }

    // One tick as the main window runs it.
    bool tick()
    {
        reconnector->check();
        const bool ticked = poller->tick();
        reconnector->check();
        return ticked;
    }
};

inline int openHandles()
{
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace ProofRig
