#pragma once

#include "DataModule.h"
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "PassageFixture.h"
#include "PassagePoller.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"

#include <memory>
#include <optional>

// What a poller test looks at: records still on a ZKTeco terminal (read by a connection of the
// test's own), the passages recorded and the backup file's lines.
namespace PollerCheck {

inline int zkRecordsAt(quint16 port)
{
    // The whole log, not the part one tick's read takes.
    TerminalTimeouts unbounded;
    unbounded.logRecordsPerRead = 1'000'000;
    unbounded.logBytesPerRead = qint64(1) << 32;
    unbounded.logReadMs = 600'000;
    NetworkZkTerminal zk(unbounded);
    if (!zk.ConnectNetwork(u"127.0.0.1"_s, port) || !zk.ReadLogToBuffer(1))
        return -1;
    int n = 0;
    QString user;
    int a, b, c, d, e, f, g, h, w;
    while (zk.NextLogRecord(1, user, a, b, c, d, e, f, g, h, w))
        ++n;
    return n + int(zk.takeRefusedRecords().size());
}

// Records a SmackBio terminal still holds: fetched without an acknowledgement, so they stay.
inline int smackBioRecordsAt(quint16 port)
{
    NetworkSmackBioTerminal sb;
    if (!sb.OpenTcpLink(1, u"127.0.0.1"_s, port, 0))
        return -1;
    int n = 0;
    int a, b, c, d, e, f, g, h, i, j;
    if (!sb.LoadLog(1))
        return 0;
    while (sb.FetchLogRecord(1, a, b, c, d, e, f, g, h, i, j))
        ++n;
    return n;
}

inline QString passages(TestDatabase &db)
{
    return db
        .scalar(u"SELECT LIST(P, ' ') FROM (SELECT PARMAKIZINO || ':' || ISLEMTIPI || ':'"
                " || ACIKLAMA AS P FROM ISLEM ORDER BY SIRAKOD)"_s)
        .toString();
}

inline QStringList backupLines(TestDatabase &db)
{
    QFile file(db.settings().backupLinePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace PollerCheck

// A database with an institution, three people and one terminal played by the emulator: a
// ZKTeco fingerprint terminal, a SmackBio terminal or a card reader.
// Person 25 may enter twice a day, 26 has no allowance, 27 is not let through (TETIK).
struct PollerFixture
{
    enum class Kind { Zk, SmackBio, CardReader };
    TestDatabase db;
    EmulatorHost emulator;
    Kind kind = Kind::Zk;

    // `terminalCount` terminals of `terminalKind`, on the registry's slots 1, 2, ...
    bool setUp(const QString &stateFile, const QString &workingMode = QString(),
               Kind terminalKind = Kind::Zk, int terminalCount = 1)
    {
        kind = terminalKind;
        const QString family = kind == Kind::SmackBio ? u"smackbio"_s : u"zk"_s;
        QList<EmulatedTerminalConfig> specs;
        for (int i = 0; i < terminalCount; ++i)
            specs.append({i == 0 ? family : family + QString::number(i + 1), family,
                          QHostAddress::LocalHost, 0});
        QString error;
        if (!db.isValid() || !emulator.start(specs, stateFile, &error))
            return false;
        const QString password = kind == Kind::SmackBio ? u"SMACKBIO"_s : u"ZKSOFTWARE"_s;
        const QString portNo = kind == Kind::CardReader ? u"Kart Okuyucu"_s
                                                        : u"Parmak İzi Okuyucu"_s;
        if (!db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL1) VALUES (1, 'Velindo', ?)"_s,
                     {workingMode})
            || !Fixture::addPerson(db, 1, 25) || !Fixture::addPerson(db, 2, 26)
            || !Fixture::addPerson(db, 3, 27, QString(), u"True"_s)
            || !Fixture::addAccount(db, u"Sabah"_s, QTime(0, 0), QTime(23, 59, 59))
            || !Fixture::addAllowance(db, 1, u"Sabah"_s, 2, QTime(0, 0), QTime(23, 59, 59))
            || !Fixture::addAllowance(db, 3, u"Sabah"_s, 2, QTime(0, 0), QTime(23, 59, 59)))
            return false;
        for (int i = 0; i < terminalCount; ++i) {
            if (!addTerminal(i + 1, password, emulator.port(i), portNo))
                return false;
        }
        return true;
    }

    bool addTerminal(int sira, const QString &password, int port,
                     const QString &portNo = u"Parmak İzi Okuyucu"_s,
                     const QString &address = u"127.0.0.1"_s)
    {
        return db.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD,"
                       " DURUMU, BAUDRATE) VALUES (?, ?, ?, ?, ?, ?, 'Giriş / Çıkış', 115200)"_s,
                       {sira, u"Turnike %1"_s.arg(sira), address, QString::number(port), portNo,
                        password});
    }

    bool present(const QString &user, int inOut, QTime at, int verifyMode = 1, int month = 3,
                 int terminal = 0)
    {
        PresentRequest r;
        r.user = user;
        r.inOut = inOut;
        r.verifyMode = verifyMode;
        r.year = Fixture::kDay.year();
        r.month = month;
        r.day = Fixture::kDay.day();
        r.hour = at.hour();
        r.minute = at.minute();
        r.second = at.second();
        return emulator.present(terminal, r);
    }

    // Records still on the terminal, read by a connection of the test's own.
    int recordsOnTerminal(int terminal = 0)
    {
        return kind == Kind::SmackBio ? PollerCheck::smackBioRecordsAt(emulator.port(terminal))
                                      : PollerCheck::zkRecordsAt(emulator.port(terminal));
    }
    QString passages() { return PollerCheck::passages(db); }
    QStringList backupLines() { return PollerCheck::backupLines(db); }
};

// A poller made as the passage worker makes it: a data module of its own on the test database,
// the registry's terminals connected, the registry handed over, and then the local file opened,
// since the main window makes its poller before the sign-in may open the database anew. The
// family is the one the registry derives, unless a test names one.
struct LivePoller
{
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<TerminalSet> terminals;
    std::unique_ptr<PassagePoller> poller;
    QList<RegistryRow> registry;

    bool start(AppSettings &settings, const Clock &clock,
               std::optional<TerminalFamily> family = std::nullopt,
               const TerminalTimeouts &timeouts = {})
    {
        stop();
        dm = std::make_unique<DataModule>(settings);
        QString error;
        if (!dm->open(&error))
            return false;
        dm->session().activeInstitutionCode = u"1"_s;
        terminals = std::make_unique<TerminalSet>(
            [timeouts](int) { return std::make_unique<NetworkZkTerminal>(timeouts); },
            [timeouts](int) { return std::make_unique<NetworkSmackBioTerminal>(timeouts); });
        if (!TerminalRegistry::load(dm->database(), &registry, &error))
            return false;
        const TerminalFamily derived = TerminalRegistry::connectAll(dm->database(), registry,
                                                                    *terminals, timeouts.connectMs,
                                                                    TerminalFamily::None)
                                           .terminalFamily;
        dm->session().terminalFamily = family.value_or(derived);
        poller = std::make_unique<PassagePoller>(*dm, *terminals, clock);
        poller->setRegistry(registry);
        return dm->openLocalDatabase(&error);
    }

    // Ends the poller, then the terminals it drives, then the database.
    void stop()
    {
        poller.reset();
        terminals.reset();
        dm.reset();
    }
};
