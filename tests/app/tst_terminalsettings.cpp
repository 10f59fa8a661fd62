#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "ScriptedDialogs.h"
#include "TerminalSettings.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The terminal emulator as a separate process on an address of its own in 127/8, so that the
// fixed terminal ports (4370, 5005) never meet another test's emulator.
class EmulatorProcess
{
public:
    // Returns true only once the emulator has announced that it listens, so a caller may connect
    // right away.
    bool start(const QString &family, quint16 port, const QString &stateFile)
    {
        const quint32 r = QRandomGenerator::global()->bounded(1u, 0xfffffeu);
        // The three low bytes of r become the address: 0x010203 gives 127.1.2.3. A last byte of 0
        // is raised to 1, so 0x010200 gives 127.1.2.1.
        address
            = u"127.%1.%2.%3"_s.arg((r >> 16) & 0xff).arg((r >> 8) & 0xff).arg(qMax(1u, r & 0xff));
        const QString program = qEnvironmentVariable("VELINDO_TEST_BINARY_DIR")
                                + u"/tools/terminal-emulator/terminal-emulator"_s;
        m_process.start(program, {u"serve"_s, u"--family"_s, family, u"--listen"_s,
                                  u"%1:%2"_s.arg(address).arg(port), u"--state"_s, stateFile});
        if (!m_process.waitForStarted(10000))
            return false;
        // Waits for a whole line, since output may arrive in pieces. If the process ends early the
        // loop stops too, readLine() is empty and the start counts as failed.
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(10000);
        return m_process.readLine().startsWith("listening");
    }
    // A QProcess must not be destroyed while its program runs. Tests declare the emulator after
    // the Fixture, so it is stopped before the fixture that owns the folder with its state file
    // goes away.
    ~EmulatorProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString address;

private:
    QProcess m_process;
};

struct Fixture
{
    // The settings object is initialised from the members above it, so it has to stay last.
    TestDatabase t;
    ScriptedDialogs dialogs;
    NetworkZkTerminal test;
    NetworkZkTerminal admin;
    NetworkSmackBioTerminal smackBio;
    TerminalSettings settings{t.db(), t.settings(), dialogs, test, admin, smackBio};
};
} // namespace

class TestTerminalSettings : public QObject
{
    Q_OBJECT
private slots:
    void newRecordDefaults();
    void saveSetsPort_data();
    void saveSetsPort();
    void removeKeepsOthers();
    void testToggles_data();
    void testToggles();
    void removeAdministrators_data();
    void removeAdministrators();
    void wrongModulePasswordEndsProgram();
};

void TestTerminalSettings::newRecordDefaults()
{
    Fixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.t.exec(u"INSERT INTO BAGLANTI (SIRA) VALUES (4)"_s));
    RecordScreen &records = f.settings.records();
    QVERIFY(records.reload());
    QVERIFY(records.addNew());
    // The index counts from 0: the row with SIRA 4 is at 0 and the new one at 1.
    QCOMPARE(records.current(), 1);
    QSqlQuery q(f.t.db());
    // Read with a query of its own to show that addNew() has already written the record, without a
    // save(). The highest SIRA is 4, so the new one is 5, and the same number goes into MAKINENO
    // and CIHAZNO.
    QVERIFY(q.exec(u"SELECT SIRA, BAGTIP, BAUDRATE, MAKINENO, CIHAZNO, IPPORT, PORTNO, PASSWORD, "
                   u"DURUMU FROM BAGLANTI WHERE SIRA = 5"_s));
    QVERIFY(q.next());
    const QVariantList expected{5,         u"Ethernet"_s,           115200,          5,         5,
                                u"4370"_s, u"Parmak İzi Okuyucu"_s, u"ZKSOFTWARE"_s, u"Giriş"_s};
    // Compared as text because the list mixes numbers and strings.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(q.value(i).toString(), expected[i].toString());
    QCOMPARE(records.row(1).value(u"SIRA"_s).toInt(), 5);
}

// Only ZKSOFTWARE keeps 4370; the other families, a code typed by hand included, are saved with
// 5005.
void TestTerminalSettings::saveSetsPort_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("port");
    QTest::newRow("ZKSOFTWARE") << u"ZKSOFTWARE"_s << u"4370"_s;
    QTest::newRow("MAGICPASS") << u"MAGICPASS"_s << u"5005"_s;
    QTest::newRow("SMACKBIO") << u"SMACKBIO"_s << u"5005"_s;
    QTest::newRow("typed code") << u"GOLDENKEY"_s << u"5005"_s;
}

void TestTerminalSettings::saveSetsPort()
{
    QFETCH(QString, family);
    Fixture f;
    QVERIFY(f.t.isValid());
    RecordScreen &records = f.settings.records();
    QVERIFY(records.reload());
    QVERIFY(records.addNew());
    records.setValue(u"PASSWORD"_s, family);
    records.setValue(u"CIHAZADI"_s, u"Kapı 1"_s);
    QVERIFY(records.save());
    QCOMPARE(f.dialogs.texts(), QStringList{u"Bilgileri Kayıt Edildi"_s});
    QVERIFY(f.dialogs.shown().last().yesButton);
    QTEST(f.t.scalar(u"SELECT IPPORT FROM BAGLANTI"_s).toString(), "port");
    QCOMPARE(f.t.scalar(u"SELECT CIHAZADI FROM BAGLANTI"_s).toString(), u"Kapı 1"_s);
}

void TestTerminalSettings::removeKeepsOthers()
{
    Fixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.t.exec(u"INSERT INTO BAGLANTI (SIRA) VALUES (1)"_s));
    QVERIFY(f.t.exec(u"INSERT INTO BAGLANTI (SIRA) VALUES (2)"_s));
    RecordScreen &records = f.settings.records();
    QVERIFY(records.reload());
    // remove() asks before it deletes. After reload() the first record is current, so SIRA 1 goes
    // and SIRA 2 must be left.
    f.dialogs.answerYesNo(true);
    QVERIFY(records.remove());
    QCOMPARE(f.t.scalar(u"SELECT COUNT(*) FROM BAGLANTI"_s).toInt(), 1);
    QCOMPARE(f.t.scalar(u"SELECT MIN(SIRA) FROM BAGLANTI"_s).toInt(), 2);
    QCOMPARE(records.count(), 1);
}

void TestTerminalSettings::testToggles_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("emulatorFamily");
    QTest::addColumn<int>("port");
    QTest::newRow("ZKSOFTWARE") << u"ZKSOFTWARE"_s << u"zk"_s << 4370;
    // The connection test goes to 4370 for this family, although saving the same record stores
    // 5005.
    QTest::newRow("MAGICPASS tests on 4370") << u"MAGICPASS"_s << u"zk"_s << 4370;
    QTest::newRow("SMACKBIO") << u"SMACKBIO"_s << u"smackbio"_s << 5005;
}

void TestTerminalSettings::testToggles()
{
    QFETCH(QString, family);
    QFETCH(QString, emulatorFamily);
    QFETCH(int, port);
    Fixture f;
    QVERIFY(f.t.isValid());
    RecordScreen &records = f.settings.records();
    QVERIFY(records.reload());
    QVERIFY(records.addNew());

    // Nothing listens yet: the test fails and says so.
    EmulatorProcess emulator;
    records.setValue(u"PASSWORD"_s, family);
    records.setValue(u"IPADRES"_s, u"127.255.255.254"_s);
    // An attempt to connect returns two lines whether it succeeds or not, while disconnecting
    // returns none. Both results are shown in red, so only the text tells them apart.
    auto lines = f.settings.toggleTest();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, u"Disconnect Bağlantı Kurulamadı"_s);
    QCOMPARE(lines[0].colour, QColor(Qt::red));
    QVERIFY(!f.settings.isTestConnected());

    QVERIFY(emulator.start(emulatorFamily, quint16(port), f.t.folder() + u"/state.json"_s));
    records.setValue(u"IPADRES"_s, emulator.address);
    lines = f.settings.toggleTest();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, u"Connect Bağlantı Kuruldu"_s);
    QCOMPARE(lines[0].colour, QColor(Qt::red));
    QVERIFY(lines[1].text.isEmpty());
    QVERIFY(f.settings.isTestConnected());
    // The address typed just before the test is already in the table, although save() was not
    // called.
    QCOMPARE(f.t.scalar(u"SELECT IPADRES FROM BAGLANTI"_s).toString(), emulator.address);

    // Pressed again it disconnects.
    lines = f.settings.toggleTest();
    QVERIFY(lines.isEmpty());
    QVERIFY(!f.settings.isTestConnected());
    // Covers all three presses: even the failed connection is reported through the lines and not
    // in a box.
    QVERIFY(f.dialogs.texts().isEmpty());
}

void TestTerminalSettings::removeAdministrators_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("ZKSOFTWARE") << u"ZKSOFTWARE"_s;
    QTest::newRow("SMACKBIO") << u"SMACKBIO"_s;
}

void TestTerminalSettings::removeAdministrators()
{
    QFETCH(QString, family);
    const bool zk = family == u"ZKSOFTWARE"_s;
    Fixture f;
    QVERIFY(f.t.isValid());
    EmulatorProcess emulator;
    QVERIFY(emulator.start(zk ? u"zk"_s : u"smackbio"_s, zk ? 4370 : 5005,
                           f.t.folder() + u"/state.json"_s));
    // Two users on the terminal, one of them an administrator.
    if (zk) {
        // User 7 gets privilege 3 and a password, user 8 privilege 0 and none. The seed terminal
        // lives only in this block, so it is gone before the settings object connects.
        NetworkZkTerminal seed;
        QVERIFY(seed.ConnectNetwork(emulator.address, 4370));
        QVERIFY(seed.WriteUser(1, u"7"_s, u"Ali"_s, u"12"_s, 3, true));
        QVERIFY(seed.WriteUser(1, u"8"_s, u"Veli"_s, QString(), 0, true));
    } else {
        NetworkSmackBioTerminal seed;
        QVERIFY(seed.OpenTcpLink(1, emulator.address, 5005, 0));
        QByteArray data("1234");
        // The same pair of users as above: the fifth argument is the privilege, 3 for enrolment 7
        // and 0 for enrolment 8.
        QVERIFY(seed.PutEnrolment(1, 7, 1, 10, 3, data, 1234));
        QVERIFY(seed.PutEnrolment(1, 8, 1, 10, 0, data, 99));
        seed.CloseLink(1);
    }
    // Inserted after the emulator has started, because its address is chosen at random. IPPORT is
    // left unset, so the port has to follow from the family.
    QVERIFY(f.t.exec(u"INSERT INTO BAGLANTI (SIRA, MAKINENO, CIHAZADI, IPADRES, PASSWORD) "
                     u"VALUES (1, 1, 'Kapı', ?, ?)"_s,
                     {emulator.address, family}));
    QVERIFY(f.settings.records().reload());

    f.dialogs.answerInput(u"35723572"_s);
    const auto lines = f.settings.removeAdministrators();
    QVERIFY(!f.dialogs.programEnded());
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].text, u"Cihazdan Yönetici Kaldırılmıştır"_s);
    QCOMPARE(lines[0].colour, QColor(Qt::blue));
    // The first box is the password question, which must hide what is typed.
    QCOMPARE(f.dialogs.shown().first().title, u"Cihazdan Yönetici Kaldırma"_s);
    QVERIFY(f.dialogs.shown().first().masked);
    QCOMPARE(f.dialogs.texts().last(),
             u"Cihazdan Yönetici Kaldırma İşleminiz Onaylandı.Tebrikler ..!"_s);

    // Read the terminal's users back through the protocol: nobody is an administrator now.
    QList<int> privileges;
    if (zk) {
        NetworkZkTerminal check;
        QVERIFY(check.ConnectNetwork(emulator.address, 4370));
        QVERIFY(check.ReadUsersToBuffer(1));
        QString number, name, password;
        int privilege = 0;
        bool enabled = false;
        // Each call fills the variables with the next user and returns false after the last one.
        while (check.NextUser(1, number, name, password, privilege, enabled)) {
            privileges.append(privilege);
            if (number == u"7"_s)
                QCOMPARE(password, u"12"_s); // written back unchanged but for the privilege
        }
    } else {
        NetworkSmackBioTerminal check;
        QVERIFY(check.OpenTcpLink(1, emulator.address, 5005, 0));
        QVERIFY(check.LoadUserList(1));
        int enrol = 0, second = 0, backup = 0, privilege = 0, enabled = 0;
        while (check.FetchUserEntry(1, enrol, second, backup, privilege, enabled))
            privileges.append(privilege);
    }
    // Two zeros show two things: privilege 3 was lowered, and neither user was lost while being
    // written back.
    QCOMPARE(privileges, (QList<int>{0, 0}));
}

void TestTerminalSettings::wrongModulePasswordEndsProgram()
{
    Fixture f;
    QVERIFY(f.t.isValid());
    QVERIFY(f.t.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, PASSWORD) "
                     u"VALUES (1, 'Kapı', '127.255.255.254', 'ZKSOFTWARE')"_s));
    QVERIFY(f.settings.records().reload());
    f.dialogs.answerInput(u"1234"_s);
    // No emulator runs here. A wrong answer must yield no result line and end the program before
    // any success is reported.
    QVERIFY(f.settings.removeAdministrators().isEmpty());
    QVERIFY(f.dialogs.programEnded());
    QCOMPARE(f.dialogs.texts().size(), 1); // only the input box: no congratulations
}

QTEST_MAIN(TestTerminalSettings)
#include "tst_terminalsettings.moc"
