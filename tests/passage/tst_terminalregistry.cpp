/*
 * Checks how a terminal's family and port follow from its stored text, and which terminals count
 * as connected once a whole table of them has been tried. The first two tests are plain tables run
 * against pure functions in TerminalRules. The third builds a test database, starts two emulated
 * terminals on the local host, and adds a closed port and a mute listener as failures. Its rows go
 * from the BAGLANTI table through TerminalRegistry::load into connectAll, and the outcome is then
 * read in three places: the returned result, the table itself and the rows in memory.
 */
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "PassageFixture.h"
#include "TerminalRegistry.h"
#include "TerminalRules.h"
#include "TerminalSet.h"

#include <QTcpServer>

using TerminalRules::FamilyRule;
// Lets the enum be a typed column of the data table, so addColumn and QFETCH can pass it through a
// QVariant.
Q_DECLARE_METATYPE(TerminalRules::FamilyRule)

class TestTerminalRegistry : public QObject
{
    Q_OBJECT
private slots:
    void deriveFamily_data();
    void deriveFamily();
    void address_data();
    void address();
    void connectAll_data();
    void connectAll();
};

// The three rules differ in what they do with a code they do not match. MatchOrKeep returns the
// current family, so SMACKBIO2 with current 1 stays 1. ByCode falls back to 2 whatever the current
// value is, as GOLDENKEY with current 1 shows. ZkOrSmackBio gives 1 for ZKSOFTWARE and 2 for the
// other codes tried here.
void TestTerminalRegistry::deriveFamily_data()
{
    QTest::addColumn<FamilyRule>("rule");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("portNo");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("family");
    constexpr auto MatchOrKeep = FamilyRule::MatchOrKeep, ByCode = FamilyRule::ByCode,
                   ZkOrSmackBio = FamilyRule::ZkOrSmackBio;
    const QString finger = u"Parmak İzi Okuyucu"_s;
    const QString card = u"Kart Okuyucu"_s;
    // clang-format off
    QTest::newRow("MatchOrKeep ZKSOFTWARE")             << MatchOrKeep << u"ZKSOFTWARE"_s  << finger << 0 << 1;
    QTest::newRow("MatchOrKeep MAGICPASS")              << MatchOrKeep << u"MAGICPASS"_s   << finger << 0 << 1;
    QTest::newRow("MatchOrKeep SMACKBIO")               << MatchOrKeep << u"SMACKBIO"_s    << finger << 1 << 2;
    // The card reader text in PORTNO matters under MatchOrKeep only: ZKSOFTWARE gives 4 here, but
    // 1 under ByCode and ZkOrSmackBio with the same text.
    QTest::newRow("MatchOrKeep card reader ZKSOFTWARE") << MatchOrKeep << u"ZKSOFTWARE"_s  << card   << 0 << 4;
    QTest::newRow("MatchOrKeep MAGICPASS 2 keeps 0")    << MatchOrKeep << u"MAGICPASS 2"_s << finger << 0 << 0;
    QTest::newRow("MatchOrKeep GOLDENKEY keeps 2")      << MatchOrKeep << u"GOLDENKEY"_s   << finger << 2 << 2;
    QTest::newRow("MatchOrKeep SMACKBIO2 keeps 1")      << MatchOrKeep << u"SMACKBIO2"_s   << finger << 1 << 1;
    QTest::newRow("ByCode card reader ZKSOFTWARE") << ByCode      << u"ZKSOFTWARE"_s  << card   << 0 << 1;
    QTest::newRow("ByCode MAGICPASS")              << ByCode      << u"MAGICPASS"_s   << finger << 0 << 1;
    QTest::newRow("ByCode SMACKBIO")               << ByCode      << u"SMACKBIO"_s    << finger << 0 << 2;
    QTest::newRow("ByCode MAGICPASS 2")            << ByCode      << u"MAGICPASS 2"_s << finger << 0 << 3;
    QTest::newRow("ByCode SMACKBIO2")              << ByCode      << u"SMACKBIO2"_s   << card   << 0 << 4;
    QTest::newRow("ByCode GOLDENKEY")              << ByCode      << u"GOLDENKEY"_s   << finger << 1 << 2;
    // A null code is no error under ByCode; it takes the same fallback to 2 as an unknown code.
    QTest::newRow("ByCode empty code")             << ByCode      << QString()        << finger << 1 << 2;
    QTest::newRow("ZkOrSmackBio ZKSOFTWARE card reader") << ZkOrSmackBio << u"ZKSOFTWARE"_s  << card   << 0 << 1;
    QTest::newRow("ZkOrSmackBio GOLDENKEY")              << ZkOrSmackBio << u"GOLDENKEY"_s   << finger << 1 << 2;
    QTest::newRow("ZkOrSmackBio MAGICPASS 2")            << ZkOrSmackBio << u"MAGICPASS 2"_s << finger << 0 << 2;
    QTest::newRow("codes are exact")          << MatchOrKeep << u"zksoftware"_s  << finger << 0 << 0;
    // clang-format on
}

void TestTerminalRegistry::deriveFamily()
{
    QFETCH(FamilyRule, rule);
    QFETCH(QString, password);
    QFETCH(QString, portNo);
    QFETCH(int, current);
    QFETCH(int, family);
    // The family is compared as an int, so a failing row prints two numbers that can be looked up
    // in the table above.
    QCOMPARE(int(TerminalRules::deriveFamily(rule, password, portNo, TerminalFamily(current))),
             family);
}

// An address is serial when it starts with COM in any letter case. The port is the single digit
// after those three letters, so COM10 gives 1, not 10, and a missing or non-digit character gives
// 0.
void TestTerminalRegistry::address_data()
{
    QTest::addColumn<QString>("ipAdres");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<int>("port");
    QTest::newRow("network") << u"192.168.1.201"_s << false << 0;
    QTest::newRow("COM1") << u"COM1"_s << true << 1;
    QTest::newRow("small letters") << u"com3"_s << true << 3;
    QTest::newRow("one digit only") << u"COM10"_s << true << 1;
    QTest::newRow("no digit") << u"COMx"_s << true << 0;
    QTest::newRow("COM alone") << u"Com"_s << true << 0;
}

void TestTerminalRegistry::address()
{
    QFETCH(QString, ipAdres);
    QFETCH(bool, serial);
    QFETCH(int, port);
    QCOMPARE(TerminalRules::isSerialAddress(ipAdres), serial);
    QCOMPARE(TerminalRules::serialPort(ipAdres), port);
    // These three do not depend on the row; they pin the default IP port of a code.
    QCOMPARE(TerminalRules::ipPortFor(u"ZKSOFTWARE"_s), 4370);
    QCOMPARE(TerminalRules::ipPortFor(u"MAGICPASS"_s), 5005);
    QCOMPARE(TerminalRules::ipPortFor(u"SMACKBIO"_s), 5005);
}

// Only row 8 changes between the runs. Rows 1 and 2 connect as other families in every run, so an
// expected 0 for GOLDENKEY proves that the result is not left over from them.
void TestTerminalRegistry::connectAll_data()
{
    QTest::addColumn<QString>("lastPassword");
    QTest::addColumn<QString>("lastPortNo");
    QTest::addColumn<int>("family");
    QTest::newRow("last row ZKTeco") << u"ZKSOFTWARE"_s << u"Parmak İzi Okuyucu"_s << 1;
    QTest::newRow("last row card reader") << u"ZKSOFTWARE"_s << u"Kart Okuyucu"_s << 4;
    QTest::newRow("last row GOLDENKEY") << u"GOLDENKEY"_s << u"Parmak İzi Okuyucu"_s << 0;
}

void TestTerminalRegistry::connectAll()
{
    QFETCH(QString, lastPassword);
    QFETCH(QString, lastPortNo);
    QFETCH(int, family);
    TestDatabase t;
    QVERIFY(t.isValid());
    QTemporaryDir dir;
    EmulatorHost emulator;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real numbers
    // are read back by index: emulator.port(0) is the zk one and emulator.port(1) the smackbio
    // one.
    QVERIFY(emulator.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0},
                            {u"sb"_s, u"smackbio"_s, QHostAddress::LocalHost, 0}},
                           dir.filePath(u"state.json"_s)));
    // The inner scope destroys the server again, which leaves a port number that was valid a
    // moment ago and now has no listener behind it. Connecting to it should be refused at once,
    // unlike the mute listener below.
    quint16 closedPort = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    QTcpServer silent; // the kernel accepts the connection; nobody replies
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // The port is written as text, and PORTNO defaults to the fingerprint reader, so only row 8
    // has to name its own.
    const auto add = [&](int sira, const QString &password, const QString &address, int port,
                         const QString &portNo = u"Parmak İzi Okuyucu"_s) {
        return t.exec(u"INSERT INTO BAGLANTI (SIRA, PASSWORD, IPADRES, IPPORT, PORTNO) VALUES"
                      " (?, ?, ?, ?, ?)"_s,
                      {sira, password, address, QString::number(port), portNo});
    };
    // clang-format off
    QVERIFY(add(1, u"ZKSOFTWARE"_s,  u"127.0.0.1"_s, emulator.port(0)));
    QVERIFY(add(2, u"SMACKBIO"_s,    u"127.0.0.1"_s, emulator.port(1)));
    QVERIFY(add(3, u"ZKSOFTWARE"_s,  u"127.0.0.1"_s, closedPort));
    // A row without an address or port. It is still expected among the marked slots, so GOLDENKEY
    // needs no answer from a network peer.
    QVERIFY(add(4, u"GOLDENKEY"_s,   QString(), 0));
    QVERIFY(add(5, u"MAGICPASS 2"_s, u"127.0.0.1"_s, emulator.port(0)));
    QVERIFY(add(9, u"ZKSOFTWARE"_s,  u"127.0.0.1"_s, emulator.port(0)));  // above the eight slots
    QVERIFY(add(10, u"GOLDENKEY"_s,  QString(), 0));
    QVERIFY(add(6, u"SMACKBIO"_s,    u"127.0.0.1"_s, silent.serverPort())); // connects, never answers
    QVERIFY(add(7, u"MAGICPASS"_s,   u"127.0.0.1"_s, emulator.port(1)));  // answers as another family
    QVERIFY(add(8, lastPassword,     u"127.0.0.1"_s, emulator.port(0), lastPortNo));
    // clang-format on

    QList<RegistryRow> rows;
    QString error;
    QVERIFY(TerminalRegistry::load(t.db(), &rows, &error));
    QCOMPARE(rows.size(), 10);
    // The factories give each terminal short timeouts, so the mute listener of row 6 costs the
    // test little time.
    TerminalSet terminals(
        [](int) {
            return std::make_unique<NetworkZkTerminal>(TerminalTimeouts{300, 1000});
        },
        [](int) {
            return std::make_unique<NetworkSmackBioTerminal>(TerminalTimeouts{300, 1000});
        });
    const auto result = TerminalRegistry::connectAll(t.db(), rows, terminals, 300,
                                                     TerminalFamily::None);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // Row 3 meets a closed port, row 6 gets no answer and row 7 speaks to the wrong family of
    // emulator. Row 5 stays unmarked although its port has a working emulator, and rows 9 and 10
    // lie above the slots.
    QCOMPARE(result.markedSlots, (QList<int>{1, 2, 4, 8}));
    QCOMPARE(int(result.terminalFamily), family);
    // LIST promises no order of its own, so the inner query sorts the numbers first. This checks
    // that the text was stored, not just returned.
    QCOMPARE(t.scalar(u"SELECT LIST(SIRA) FROM (SELECT SIRA FROM BAGLANTI"
                      " WHERE ACIKLAMA = 'Bağlandı' ORDER BY SIRA)"_s)
                 .toString(),
             u"1,2,4,8"_s);
    // The rows passed in are updated too. Index 2 is the row with the closed port, whose text must
    // stay empty.
    QCOMPARE(rows[0].aciklama, u"Bağlandı"_s);
    QVERIFY(rows[2].aciklama.isEmpty());
}

// Sockets need an application object and its event dispatcher but no display, so the variant
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestTerminalRegistry)
#include "tst_terminalregistry.moc"
