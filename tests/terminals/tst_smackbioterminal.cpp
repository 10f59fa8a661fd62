/*
 * Drives a NetworkSmackBioTerminal over TCP against an emulated terminal in EmulatorHost, and
 * checks both the values read back and the host's own view of users and signals. init() gives each
 * case a new state folder and connection; restart() starts the host again with a new client but
 * keeps the folder, which shows what the state file preserves. Records enter through present() and
 * leave by LoadLog(), then repeated fetches, then AcknowledgeLog(), which covers only the records
 * fetched. The other tests cover enrolment items, card numbers, privileges, feedback and refused
 * or closed links.
 */
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "TerminalError.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
QByteArray fingerData(int seed)
{
    QByteArray bytes;
    // 131 is odd, so 256 steps in a row pass through each byte value once; the seed shifts the
    // start, to 0 for seed 0 and 7 for seed 1.
    for (int i = 0; i < 1600; ++i)
        bytes.append(char((i * 131 + seed * 7) & 0xff)); // zeros and high bytes included
    return bytes;
}

// A presentation on the fixed day 9 March 2026, which the expected log rows repeat as 2026, 3, 9.
PresentRequest record(int enrol, int mode, int hour, int minute, int second)
{
    PresentRequest p;
    p.user = QString::number(enrol);
    p.verifyMode = mode;
    p.year = 2026;
    p.month = 3;
    p.day = 9;
    p.hour = hour;
    p.minute = minute;
    p.second = second;
    return p;
}
} // namespace

class TestSmackBioTerminal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void enrolmentRoundTrip_data();
    void enrolmentRoundTrip();
    void cardKeepsLow32Bits_data();
    void cardKeepsLow32Bits();
    void userListAndNames();
    void privilegesAndRemoval();
    void logDeliveredUntilAcknowledged();
    void recordsCarryRisingSerials();
    void feedbackIsRecorded();
    void otherFamilyIsRefused();
    void closedLinkDeliversNothing();

private:
    bool restart();

    // Outlives restart() within one case, so state.json carries over; init() replaces it for the
    // next.
    std::unique_ptr<QTemporaryDir> m_dir;
    EmulatorHost m_host;
    // Declared after the host, so it is destroyed before it; restart() and cleanup() keep the same
    // order.
    std::unique_ptr<NetworkSmackBioTerminal> m_sb;
};

void TestSmackBioTerminal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(restart());
}

bool TestSmackBioTerminal::restart()
{
    m_sb.reset();
    QString error;
    // Port 0 lets the system choose a free port, so the real one must be asked from m_host after
    // the start.
    if (!m_host.start({{u"sb"_s, u"smackbio"_s, QHostAddress::LocalHost, 0}},
                      m_dir->filePath(u"state.json"_s), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    m_sb = std::make_unique<NetworkSmackBioTerminal>();
    return m_sb->OpenTcpLink(1, u"127.0.0.1"_s, m_host.port(), 0);
}

void TestSmackBioTerminal::cleanup()
{
    m_sb.reset();
    m_host.stop();
}

void TestSmackBioTerminal::enrolmentRoundTrip_data()
{
    QTest::addColumn<int>("backup");
    QTest::addColumn<int>("privilege");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("password");
    // Items 0 and 9 carry template bytes, 10 a password number and 11 a card number as decimal
    // text.
    QTest::newRow("finger 0") << 0 << 0 << fingerData(0) << 0;
    QTest::newRow("finger 9, manager") << 9 << 1 << fingerData(9) << 0;
    QTest::newRow("password") << 10 << 0 << QByteArray() << 4711;
    QTest::newRow("card") << 11 << 0 << QByteArray("123456") << 0;
}

void TestSmackBioTerminal::enrolmentRoundTrip()
{
    QFETCH(int, backup);
    QFETCH(int, privilege);
    QFETCH(QByteArray, data);
    QFETCH(int, password);
    QByteArray written = data;
    QVERIFY(m_sb->PutEnrolment(1, 21, 1, backup, privilege, written, password));
    // No row expects -1, so an output that was never set fails the comparison.
    int readPrivilege = -1, readPassword = -1;
    QByteArray readData;
    QVERIFY(m_sb->GetEnrolment(1, 21, 1, backup, readPrivilege, readData, readPassword));
    QCOMPARE(readPrivilege, privilege);
    QCOMPARE(readData, data);
    QCOMPARE(readPassword, password);
    // Another item of the same user does not exist.
    QVERIFY(
        !m_sb->GetEnrolment(1, 21, 1, backup == 0 ? 1 : 0, readPrivilege, readData, readPassword));
    QCOMPARE(m_sb->lastErrorCode(), int(TerminalError::NotFound));
    // A failed read leaves the buffer of the last good one as it was.
    QCOMPARE(readData, data);
}

void TestSmackBioTerminal::cardKeepsLow32Bits_data()
{
    QTest::addColumn<qint64>("card");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("ordinary") << qint64(123456) << QByteArray("123456");
    QTest::newRow("largest 32-bit") << qint64(0xffffffffLL) << QByteArray("4294967295");
    QTest::newRow("bit 32 set") << qint64(0x100000001LL) << QByteArray("1");
    // The remainder after taking out whole multiples of 2^32: 12345678901234 - 2874 * 4294967296 =
    // 1942892530.
    QTest::newRow("14 digits") << qint64(12345678901234LL) << QByteArray("1942892530");
    // All 64 bits are set, so the low 32 read as the largest unsigned value.
    QTest::newRow("negative") << qint64(-1) << QByteArray("4294967295");
}

void TestSmackBioTerminal::cardKeepsLow32Bits()
{
    QFETCH(qint64, card);
    QFETCH(QByteArray, stored);
    int reference = 0;
    // Written as a 64-bit number, read back below as the decimal text of item 11.
    QVERIFY(m_sb->PutCardNumber(1, 33, 11, 0, reference, card));
    int privilege = -1, password = -1;
    QByteArray data;
    QVERIFY(m_sb->GetEnrolment(1, 33, 1, 11, privilege, data, password));
    QCOMPARE(data, stored);
    QCOMPARE(privilege, 0);
    QVERIFY(m_host.userLines().value(0).contains(u"card="_s + QString::fromLatin1(stored)));
}

void TestSmackBioTerminal::userListAndNames()
{
    QByteArray data = fingerData(1);
    QVERIFY(m_sb->PutEnrolment(1, 5, 1, 0, 0, data, 0));
    QVERIFY(m_sb->PutEnrolment(1, 5, 1, 1, 0, data, 0));
    QVERIFY(m_sb->PutEnrolment(1, 6, 1, 10, 1, data, 1234));
    QString name = u"Gülşen Ağaoğlu"_s;
    QVERIFY(m_sb->PutUserName(1, 5, name));

    // The entries were written for terminal 1 but are loaded with 2, to show that the number in
    // each entry comes from the request.
    QVERIFY(m_sb->LoadUserList(2));
    QList<QList<int>> entries;
    int enrol, second, backup, privilege, enabled;
    while (m_sb->FetchUserEntry(2, enrol, second, backup, privilege, enabled))
        entries.append({enrol, second, backup, privilege, enabled});
    // One entry per enrolment item, with the terminal number asked with.
    QCOMPARE(entries, QList<QList<int>>({{5, 2, 0, 0, 1}, {5, 2, 1, 0, 1}, {6, 2, 10, 1, 1}}));
    QCOMPARE(m_host.userLines().value(0),
             u"5 \"Gülşen Ağaoğlu\" card=- privilege=0 enabled=yes items=0,1"_s);
}

void TestSmackBioTerminal::privilegesAndRemoval()
{
    QByteArray data = fingerData(2);
    for (int backup : {0, 3, 10})
        QVERIFY(m_sb->PutEnrolment(1, 8, 1, backup, 1, data, 0));
    // Changes item 3 alone: item 0 of the same user keeps privilege 1. An item that is not there,
    // such as 7, makes the call fail.
    QVERIFY(m_sb->PutPrivilege(1, 8, 1, 3, 0));
    int privilege = -1, password = 0;
    QByteArray read;
    QVERIFY(m_sb->GetEnrolment(1, 8, 1, 3, privilege, read, password));
    QCOMPARE(privilege, 0);
    QVERIFY(m_sb->GetEnrolment(1, 8, 1, 0, privilege, read, password));
    QCOMPARE(privilege, 1);
    QVERIFY(!m_sb->PutPrivilege(1, 8, 1, 7, 0));

    QVERIFY(m_sb->RemoveEnrolment(1, 8, 1, 3));
    QVERIFY(!m_sb->GetEnrolment(1, 8, 1, 3, privilege, read, password));
    QVERIFY(m_sb->GetEnrolment(1, 8, 1, 10, privilege, read, password));
    // 12 removes the user with all remaining items, here 0 and 10.
    QVERIFY(m_sb->RemoveEnrolment(1, 8, 1, 12));
    QVERIFY(m_host.userLines().isEmpty());

    QVERIFY(m_sb->PutEnrolment(1, 9, 1, 0, 0, data, 0));
    QVERIFY(m_host.present(0, record(9, 1, 10, 0, 0)));
    QVERIFY(m_sb->WipeTerminal(1));
    QVERIFY(m_host.userLines().isEmpty());
    QVERIFY(m_sb->LoadLog(1)); // the log is not user data
}

void TestSmackBioTerminal::logDeliveredUntilAcknowledged()
{
    QVERIFY(!m_sb->LoadLog(1));
    QCOMPARE(m_sb->lastErrorCode(), int(TerminalError::NoData));
    QVERIFY(m_host.present(0, record(14, 1, 8, 5, 9)));
    // 179999 must come through whole: a mode cut to 16 bits would read 48927.
    QVERIFY(m_host.present(0, record(15, 179999, 8, 6, 0)));

    int t, enrol, second, mode, y, mo, d, h, mi, s;
    // Fetches until the loaded log is used up. It fills the outer variables by reference, and the
    // single fetches further down use the same ones.
    const auto fetchAll = [&] {
        QList<QList<int>> got;
        while (m_sb->FetchLogRecord(3, t, enrol, second, mode, y, mo, d, h, mi, s))
            got.append({t, enrol, second, mode, y, mo, d, h, mi, s});
        return got;
    };
    const QList<QList<int>> both{{3, 14, 1, 1, 2026, 3, 9, 8, 5, 9},
                                 {3, 15, 1, 179999, 2026, 3, 9, 8, 6, 0}};
    QVERIFY(m_sb->LoadLog(3));
    QCOMPARE(fetchAll(), both);
    // Not acknowledged: the next load, and a new connection, deliver them again.
    QVERIFY(m_sb->LoadLog(3));
    QCOMPARE(fetchAll(), both);
    QVERIFY(restart());
    QVERIFY(m_sb->LoadLog(3));
    // Only the first of the two loaded records is fetched, so the acknowledgement below covers 14
    // and leaves 15, as well as 16, which came after the load.
    QVERIFY(m_sb->FetchLogRecord(3, t, enrol, second, mode, y, mo, d, h, mi, s));
    QCOMPARE(enrol, 14);
    // Acknowledged: only what this connection fetched is read.
    QVERIFY(m_host.present(0, record(16, 1, 9, 0, 0)));
    QVERIFY(m_sb->AcknowledgeLog(3));
    QVERIFY(m_sb->LoadLog(3));
    QCOMPARE(fetchAll(), (QList<QList<int>>{{3, 15, 1, 179999, 2026, 3, 9, 8, 6, 0},
                                            {3, 16, 1, 1, 2026, 3, 9, 9, 0, 0}}));
    QVERIFY(m_sb->AcknowledgeLog(3));
    QVERIFY(!m_sb->LoadLog(3));

    // A restart keeps the read mark: nothing acknowledged comes again, new records do.
    QVERIFY(restart());
    QVERIFY(!m_sb->LoadLog(1));
    QVERIFY(m_host.present(0, record(17, 1, 9, 1, 0)));
    QVERIFY(m_sb->LoadLog(1));
    QVERIFY(m_sb->FetchLogRecord(1, t, enrol, second, mode, y, mo, d, h, mi, s));
    QCOMPARE(enrol, 17);
    QVERIFY(!m_sb->FetchLogRecord(1, t, enrol, second, mode, y, mo, d, h, mi, s));
}

void TestSmackBioTerminal::recordsCarryRisingSerials()
{
    int t, enrol, second, mode, y, mo, d, h, mi, s;
    const auto fetchSerials = [&] {
        QList<qint64> serials;
        // LoadLog() fails on an empty log; the empty list then fails the size checks of the
        // caller.
        if (!m_sb->LoadLog(1))
            return serials;
        while (m_sb->FetchLogRecord(1, t, enrol, second, mode, y, mo, d, h, mi, s))
            serials.append(m_sb->lastRecordSerial());
        return serials;
    };
    QVERIFY(m_host.present(0, record(14, 1, 8, 5, 9)));
    // The same second, user and mode twice: the serial is what tells the two apart.
    QVERIFY(m_host.present(0, record(14, 1, 8, 5, 9)));
    const QList<qint64> first = fetchSerials();
    QCOMPARE(first.size(), 2);
    QVERIFY(first[0] > 0 && first[1] > first[0]);
    QVERIFY(m_sb->AcknowledgeLog(1));
    // Kept in the state file across a restart.
    QVERIFY(restart());
    QVERIFY(m_host.present(0, record(14, 1, 8, 5, 9)));
    const QList<qint64> next = fetchSerials();
    QCOMPARE(next.size(), 1);
    QVERIFY(next[0] > first[1]);
    EmulatorFaults faults;
    faults.noSerials = true;
    m_host.setFaults(0, faults);
    // The third record was never acknowledged, so it comes again, now with 0 as its serial.
    QCOMPARE(fetchSerials(), QList<qint64>{0});
}

void TestSmackBioTerminal::feedbackIsRecorded()
{
    // 2, 1, 2 makes one opened decision; the last 2 stays pending until another request comes.
    for (int command : {2, 1, 2, 2})
        QVERIFY(m_sb->SignalCommand(4, command));
    QVERIFY(!m_sb->LoadLog(4)); // ends the lone 2
    QCOMPARE(m_host.signalLines(),
             QStringList({u"opened SignalCommand(4,2) SignalCommand(4,1) SignalCommand(4,2)"_s,
                          u"shut SignalCommand(4,2)"_s}));
}

void TestSmackBioTerminal::otherFamilyIsRefused()
{
    EmulatorHost zk;
    QVERIFY(zk.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    NetworkSmackBioTerminal sb;
    QVERIFY(!sb.OpenTcpLink(1, u"127.0.0.1"_s, zk.port(), 0));
    // The link fails on the family, and the client then counts as not connected, hence the second
    // error code.
    QCOMPARE(sb.lastErrorCode(), int(TerminalError::WrongFamily));
    QVERIFY(!sb.LoadLog(1));
    QCOMPARE(sb.lastErrorCode(), int(TerminalError::NotConnected));
}

void TestSmackBioTerminal::closedLinkDeliversNothing()
{
    QVERIFY(m_host.present(0, record(14, 1, 8, 5, 9)));
    m_sb->CloseLink(1);
    // A record is waiting, so the failure comes from the missing link and not from an empty log.
    // The same object can open a new link and load the record.
    QVERIFY(!m_sb->LoadLog(1));
    QCOMPARE(m_sb->lastErrorCode(), int(TerminalError::NotConnected));
    QVERIFY(!m_sb->SignalCommand(1, 2));
    QVERIFY(m_sb->OpenTcpLink(1, u"127.0.0.1"_s, m_host.port(), 0));
    QVERIFY(m_sb->LoadLog(1));
}

QTEST_GUILESS_MAIN(TestSmackBioTerminal)
#include "tst_smackbioterminal.moc"
