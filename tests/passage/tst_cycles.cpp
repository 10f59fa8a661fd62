#include "CycleReceipt.h"
#include "DataModule.h"
#include "NetworkSmackBioTerminal.h"
#include "PassagePoller.h"
#include "PollerFixture.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"

#include <QSignalSpy>
#include <QSqlQuery>

// The SmackBio and card-reader cycles and the run on demand, against emulated terminals on
// loopback. Person 25 may enter twice a day, 26 has no allowance, 27 is not let through (TETIK).
class TestCycles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void smackBioTerminalProfiles_data();
    void smackBioTerminalProfiles();
    void smackBioSkipsAndSignals();
    void smackBioDatabaseErrorLosesNothing_data();
    void smackBioDatabaseErrorLosesNothing();
    void cardReaderRun();
    void cardReaderNeedsCardReaderFirst();
    void cardReaderExitByRecord_data();
    void cardReaderExitByRecord();
    void runOnceStartsFromFirstRow_data();
    void runOnceStartsFromFirstRow();
    void receiptAfterAllowedEntry_data();
    void receiptAfterAllowedEntry();
    void receiptFailureEndsTheRun_data();
    void receiptFailureEndsTheRun();

private:
    // Emulated terminals of `family` ("zk" or "smackbio"), one per entry.
    bool startEmulator(const QString &family, int count);
    bool addTerminal(int sira, int emulatorIndex, const QString &password,
                     const QString &portNo = u"Parmak İzi Okuyucu"_s,
                     const QString &durumu = u"Giriş / Çıkış"_s);
    bool present(int index, const QString &user, QTime at, int inOut = 0, int mode = 1,
                 int terminal = 0);
    // family is the number of a TerminalFamily; the tests use 1 for ZKTeco, 2 for SmackBio and 4
    // for the card reader.
    bool startPoller(int family);
    int zkRecordsOn(int index);
    QString passages();
    QStringList backupLines();
    bool startReceiptTerminal(int family, int sira, const QString &pdf);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EmulatorHost> m_emulator;
    LivePoller m_live;
    // Stands at 09:30 throughout. The stored passage times come from the records instead, as the
    // 09:05:42 cases show.
    FixedClock m_clock{QDateTime(Fixture::kDay, QTime(9, 30))};
};

void TestCycles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<TestDatabase>();
    m_emulator = std::make_unique<EmulatorHost>();
    TestDatabase &db = *m_db;
    QVERIFY(db.isValid());
    // FAIZTIPI is the switch for printing receipts. It starts as 'True', which
    // receiptFailureEndsTheRun relies on because it does not set the switch itself.
    QVERIFY(db.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, FAIZTIPI) VALUES (1, 'Velindo',"
                    " 'True')"_s));
    QVERIFY(Fixture::addPerson(db, 1, 25));
    QVERIFY(Fixture::addPerson(db, 2, 26));
    QVERIFY(Fixture::addPerson(db, 3, 27, QString(), u"True"_s));
    QVERIFY(Fixture::addAccount(db, u"Sabah"_s, QTime(0, 0), QTime(23, 59, 59)));
    QVERIFY(Fixture::addAllowance(db, 1, u"Sabah"_s, 2, QTime(0, 0), QTime(23, 59, 59)));
    QVERIFY(Fixture::addAllowance(db, 3, u"Sabah"_s, 2, QTime(0, 0), QTime(23, 59, 59)));
}

void TestCycles::cleanup()
{
    m_live.stop();
    m_emulator.reset();
    m_db.reset();
}

// Port 0 asks the system for a free port, so the real one is known only after the start. That is
// why startEmulator has to run before addTerminal, which writes the port into BAGLANTI.
bool TestCycles::startEmulator(const QString &family, int count)
{
    QList<EmulatedTerminalConfig> configs;
    for (int i = 0; i < count; ++i)
        configs.append({u"%1-%2"_s.arg(family).arg(i), family, QHostAddress::LocalHost, 0});
    return m_emulator->start(configs, m_dir->filePath(u"state.json"_s));
}

// sira and emulatorIndex are independent: sira is the terminal number that appears in signals and
// selects the profile, while emulatorIndex picks the emulated device behind it. For example,
// runOnceStartsFromFirstRow registers device 1 as terminal 8.
bool TestCycles::addTerminal(int sira, int emulatorIndex, const QString &password,
                             const QString &portNo, const QString &durumu)
{
    return m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO, PASSWORD,"
                      " DURUMU, BAUDRATE) VALUES (?, ?, '127.0.0.1', ?, ?, ?, ?, 115200)"_s,
                      {sira, u"Turnike %1"_s.arg(sira),
                       QString::number(m_emulator->port(emulatorIndex)), portNo, password, durumu});
}

// With terminal left at 0 the record counts as coming from the terminal it was presented to;
// another value is what the record reports instead. In cardReaderRun both kinds lie on terminal 1,
// and their backup lines begin with 1 and 5.
bool TestCycles::present(int index, const QString &user, QTime at, int inOut, int mode, int terminal)
{
    PresentRequest r;
    r.user = user;
    r.inOut = inOut;
    r.verifyMode = mode;
    r.terminal = terminal;
    r.setTime(QDateTime(Fixture::kDay, at));
    return m_emulator->present(index, r);
}

bool TestCycles::startPoller(int family)
{
    return m_live.start(m_db->settings(), m_clock, TerminalFamily(family));
}

int TestCycles::zkRecordsOn(int index)
{
    return PollerCheck::zkRecordsAt(m_emulator->port(index));
}

QString TestCycles::passages()
{
    return PollerCheck::passages(*m_db);
}

QStringList TestCycles::backupLines()
{
    return PollerCheck::backupLines(*m_db);
}

// The profile follows from the terminal number together with DURUMU. All cases present the same
// record, 09:05:42 with inOut 0, so an exit here comes from DURUMU and not from the record.
// Database and backup are rounded separately: terminal 2 with "Giriş / Çıkış" stores 09:05 but
// writes 09:05:42 to the backup, while terminal 3 drops the seconds in both.
void TestCycles::smackBioTerminalProfiles_data()
{
    QTest::addColumn<int>("sira");
    QTest::addColumn<QString>("durumu");
    QTest::addColumn<QString>("islemTipi");
    QTest::addColumn<QTime>("stored"); // GELISSAAT or CIKISSAAT
    QTest::addColumn<QVariant>("fiyat");
    QTest::addColumn<bool>("gidisTarihi");
    QTest::addColumn<QString>("backupTime"); // terminals that store the minute write it so
    const QTime seconds(9, 5, 42);
    const QTime minute(9, 5);
    // clang-format off
    QTest::newRow("1: in/out default, seconds kept") << 1 << QString()        << u"Giriş"_s << seconds << QVariant(1.0) << true  << u"09:05:42"_s;
    QTest::newRow("2: in/out default, to the minute") << 2 << u"Giriş / Çıkış"_s << u"Giriş"_s << minute << QVariant(1.0) << true  << u"09:05:42"_s;
    QTest::newRow("2: entry terminal, seconds kept")  << 2 << u"Giriş"_s       << u"Giriş"_s << seconds << QVariant(1.0) << true  << u"09:05:42"_s;
    QTest::newRow("2: exit terminal")                 << 2 << u"Çıkış"_s       << u"Çıkış"_s << seconds << QVariant(0.0) << true  << u"09:05:42"_s;
    QTest::newRow("3: exit without price or date")    << 3 << u"Çıkış"_s       << u"Çıkış"_s << minute  << QVariant()    << false << u"09:05:00"_s;
    QTest::newRow("6: entry to the minute")           << 6 << QString()        << u"Giriş"_s << minute  << QVariant(1.0) << true  << u"09:05:00"_s;
    // clang-format on
}

void TestCycles::smackBioTerminalProfiles()
{
    QFETCH(int, sira);
    QFETCH(QString, durumu);
    QVERIFY(startEmulator(u"smackbio"_s, 1));
    QVERIFY(addTerminal(sira, 0, u"SMACKBIO"_s, u"Parmak İzi Okuyucu"_s, durumu));
    QVERIFY(present(0, u"25"_s, QTime(9, 5, 42)));
    QVERIFY(startPoller(2));
    QVERIFY(m_live.poller->tick());

    QSqlQuery row(m_db->db());
    QVERIFY(row.exec(u"SELECT ISLEMTIPI, COALESCE(GELISSAAT, CIKISSAAT), FIYAT, GIDISTARIHI,"
                     " ACIKLAMA, TUR1 FROM ISLEM"_s));
    QVERIFY(row.next());
    QTEST(row.value(0).toString(), "islemTipi");
    QTEST(row.value(1).toTime(), "stored");
    QTEST(row.value(2).isNull() ? QVariant() : QVariant(row.value(2).toDouble()), "fiyat");
    QTEST(!row.value(3).isNull(), "gidisTarihi");
    QCOMPARE(row.value(5).toString(), u"Turnike %1"_s.arg(sira));
    QVERIFY(!row.next());
    QCOMPARE(m_emulator->signalLines(0),
             QStringList{
                 u"opened SignalCommand(%1,2) SignalCommand(%1,1) SignalCommand(%1,2)"_s.arg(sira)});
    QFETCH(QString, backupTime);
    QCOMPARE(backupLines(), QStringList{u"%1,25,0,07.03.2024,%2"_s.arg(sira).arg(backupTime)});
    QCOMPARE(PollerCheck::smackBioRecordsAt(m_emulator->port(0)), 0);
}

void TestCycles::smackBioSkipsAndSignals()
{
    QVERIFY(startEmulator(u"smackbio"_s, 1));
    QVERIFY(addTerminal(1, 0, u"SMACKBIO"_s));
    QVERIFY(present(0, u"25"_s, QTime(9, 1), 0, 179999)); // still an identification
    QVERIFY(present(0, u"25"_s, QTime(9, 2), 0, 180000));
    QVERIFY(present(0, u"0"_s, QTime(9, 3)));
    QVERIFY(present(0, u"99"_s, QTime(9, 4))); // nobody
    QVERIFY(present(0, u"26"_s, QTime(9, 5)));
    QVERIFY(present(0, u"27"_s, QTime(9, 6)));
    QVERIFY(startPoller(2));
    QVERIFY(m_live.poller->tick());
    QCOMPARE(passages(), u"25:Giriş:Giriş İzni Verildi Teşekkürler 26:Giriş:Giriş Reddedildi"
                         " 27:Giriş:Giriş İzni Verildi Teşekkürler"_s);
    QCOMPARE(backupLines(),
             (QStringList{u"1,25,0,07.03.2024,09:01:00"_s, u"1,99,0,07.03.2024,09:04:00"_s,
                          u"1,26,0,07.03.2024,09:05:00"_s, u"1,27,0,07.03.2024,09:06:00"_s}));
    QCOMPARE(m_emulator->signalLines(0),
             (QStringList{u"opened SignalCommand(1,2) SignalCommand(1,1) SignalCommand(1,2)"_s,
                          u"shut SignalCommand(1,2)"_s, u"shut SignalCommand(1,2)"_s}));
    QCOMPARE(m_live.poller->cursor(), 0);
    QVERIFY(m_live.poller->tick()); // acknowledged: nothing again
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 3);
}

// The table and condition say which insert the database refuses. recordedFirst and leftOnTerminal
// describe the state right after the failed tick, out of three presented records.
void TestCycles::smackBioDatabaseErrorLosesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("recordedFirst");
    QTest::addColumn<int>("leftOnTerminal");
    QTest::addColumn<bool>("backupWritable");
    // Not acknowledged while the journal cannot hold them: they wait on the terminal, not in
    // the program's memory or in a file of its own.
    QTest::newRow("journal refused") << u"TERMINALKAYIT"_s << u"1 = 1"_s << 0 << 3 << true;
    QTest::newRow("journal refused, backup folder cannot be written")
        << u"TERMINALKAYIT"_s << u"1 = 1"_s << 0 << 3 << false;
    // The '2' is the SIRA of person 26, who comes second. By then the journal holds all three
    // records, so the terminal is already empty; one passage is saved and the other two wait in
    // TERMINALKAYIT.
    QTest::newRow("second passage refused")
        << u"ISLEM"_s << u"NEW.ILGILIKISIKOD = '2'"_s << 1 << 0 << true;
}

void TestCycles::smackBioDatabaseErrorLosesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, condition);
    QFETCH(int, recordedFirst);
    QFETCH(int, leftOnTerminal);
    QFETCH(bool, backupWritable);
    if (!backupWritable) {
        // A file where the backup folder should be.
        QFile blocker(QDir(m_db->settings().dataFolder()).filePath(u"Yedek"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QVERIFY(startEmulator(u"smackbio"_s, 1));
    QVERIFY(addTerminal(1, 0, u"SMACKBIO"_s));
    QVERIFY(m_db->exec(u"CREATE EXCEPTION REFUSED 'refused'"_s));
    QVERIFY(m_db->exec(u"CREATE TRIGGER REFUSE FOR %1 BEFORE INSERT AS BEGIN IF (%2) THEN"
                       " EXCEPTION REFUSED; END"_s.arg(table, condition)));
    QVERIFY(present(0, u"25"_s, QTime(9, 1)));
    QVERIFY(present(0, u"26"_s, QTime(9, 2)));
    QVERIFY(present(0, u"25"_s, QTime(9, 3)));
    QVERIFY(startPoller(2));
    QSignalSpy failed(m_live.poller.get(), &PassagePoller::tickFailed);
    QVERIFY(!m_live.poller->tick());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), recordedFirst);
    QCOMPARE(PollerCheck::smackBioRecordsAt(m_emulator->port(0)), leftOnTerminal);

    // The program starts again with nothing of the first run in memory.
    m_live.poller.reset();
    QVERIFY(m_db->exec(u"DROP TRIGGER REFUSE"_s));
    QVERIFY(present(0, u"25"_s, QTime(9, 4)));
    QVERIFY(startPoller(2));
    QVERIFY(m_live.poller->tick());
    QCOMPARE(passages(), u"25:Giriş:Giriş İzni Verildi Teşekkürler 26:Giriş:Giriş Reddedildi"
                         " 25:Giriş:Giriş İzni Verildi Teşekkürler 25:Giriş:Giriş Reddedildi"_s);
    QCOMPARE(Fixture::journalWaiting(*m_db), 0);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(Fixture::journalInFlight(*m_db), 0);
    QCOMPARE(PollerCheck::smackBioRecordsAt(m_emulator->port(0)), 0);
    QCOMPARE(backupLines().size(), backupWritable ? 4 : 0);
}

void TestCycles::cardReaderRun()
{
    QVERIFY(startEmulator(u"zk"_s, 3));
    QVERIFY(addTerminal(1, 0, u"ZKSOFTWARE"_s, u"Kart Okuyucu"_s));
    QVERIFY(addTerminal(2, 1, u"ZKSOFTWARE"_s, u"Kart Okuyucu"_s));
    QVERIFY(addTerminal(3, 2, u"ZKSOFTWARE"_s, u"Kart Okuyucu"_s)); // never polled
    QVERIFY(present(0, u"0"_s, QTime(8, 14)));
    QVERIFY(present(0, u"25"_s, QTime(8, 15, 30), 0, 1, 5)); // reports terminal 5
    QVERIFY(present(0, u"99"_s, QTime(8, 16)));
    QVERIFY(present(1, u"25"_s, QTime(8, 17), 0, 180000)); // all skipped: not cleared
    QVERIFY(present(2, u"25"_s, QTime(8, 18)));
    QVERIFY(startPoller(4));
    QVERIFY(m_live.poller->tick());

    QSqlQuery row(m_db->db());
    QVERIFY(row.exec(u"SELECT GELISSAAT, KONU, ACIKLAMA FROM ISLEM"_s));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toTime(), QTime(8, 15));
    QCOMPARE(QString::fromUtf8(row.value(1).toByteArray()), u"Tuvalet Hakkı Var"_s);
    QCOMPARE(row.value(2).toString(), u"Giriş İzni Verildi Teşekkürler"_s);
    QVERIFY(!row.next());
    // Each line names the terminal its record reports.
    QCOMPARE(backupLines(),
             (QStringList{u"5,25,0,07.03.2024,08:15:00"_s, u"1,99,0,07.03.2024,08:16:00"_s}));
    QCOMPARE(m_emulator->signalLines(0),
             QStringList{u"opened SignalState(1,0) SignalCode(0) SignalState(1,1)"_s});
    QCOMPARE(zkRecordsOn(0), 0);
    QCOMPARE(zkRecordsOn(1), 1);
    QCOMPARE(zkRecordsOn(2), 1);
    QCOMPARE(m_live.poller->cursor(), 2);
}

void TestCycles::cardReaderNeedsCardReaderFirst()
{
    QVERIFY(startEmulator(u"zk"_s, 2));
    QVERIFY(addTerminal(1, 0, u"ZKSOFTWARE"_s));
    QVERIFY(addTerminal(2, 1, u"ZKSOFTWARE"_s, u"Kart Okuyucu"_s));
    QVERIFY(present(1, u"25"_s, QTime(8, 15)));
    QVERIFY(startPoller(4));
    m_live.poller->setCursor(1);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 0);
    QCOMPARE(zkRecordsOn(1), 1);
}

void TestCycles::cardReaderExitByRecord_data()
{
    QTest::addColumn<QString>("durumu");
    QTest::newRow("no direction") << QString();
    QTest::newRow("Giriş / Çıkış") << u"Giriş / Çıkış"_s;
}

void TestCycles::cardReaderExitByRecord()
{
    QFETCH(QString, durumu);
    QVERIFY(startEmulator(u"zk"_s, 1));
    QVERIFY(addTerminal(2, 0, u"ZKSOFTWARE"_s, u"Kart Okuyucu"_s, durumu));
    QVERIFY(present(0, u"25"_s, QTime(10, 12), 1));
    QVERIFY(startPoller(4));
    QVERIFY(m_live.poller->tick());
    QCOMPARE(passages(), u"25:Çıkış:Çıkış İzni Verildi Teşekkürler"_s);
    QCOMPARE(m_db->scalar(u"SELECT CIKISSAAT FROM ISLEM"_s).toTime(), QTime(10, 12));
    QCOMPARE(m_emulator->signalLines(0),
             QStringList{u"opened SignalState(2,0) SignalCode(0) SignalState(2,1)"_s});
}

// The family, the emulated protocol and the PASSWORD text have to agree within a row. lastPortNo
// gives the second terminal the other reader type.
void TestCycles::runOnceStartsFromFirstRow_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("emulated");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("portNo");
    QTest::addColumn<QString>("lastPortNo");
    QTest::newRow("ZKTeco") << 1 << u"zk"_s << u"ZKSOFTWARE"_s << u"Parmak İzi Okuyucu"_s
                            << u"Kart Okuyucu"_s;
    QTest::newRow("SmackBio") << 2 << u"smackbio"_s << u"SMACKBIO"_s << u"Parmak İzi Okuyucu"_s
                              << u"Kart Okuyucu"_s;
    QTest::newRow("card reader") << 4 << u"zk"_s << u"ZKSOFTWARE"_s << u"Kart Okuyucu"_s
                                 << u"Parmak İzi Okuyucu"_s;
}

void TestCycles::runOnceStartsFromFirstRow()
{
    QFETCH(int, family);
    QFETCH(QString, emulated);
    QFETCH(QString, password);
    QFETCH(QString, portNo);
    QFETCH(QString, lastPortNo);
    QVERIFY(startEmulator(emulated, 2));
    QVERIFY(addTerminal(1, 0, password, portNo));
    QVERIFY(addTerminal(8, 1, password, lastPortNo)); // polled by none of the cycles
    QVERIFY(present(0, u"25"_s, QTime(9, 1)));
    QVERIFY(startPoller(family));
    m_live.poller->setCursor(1); // where a completed run leaves it
    QVERIFY(m_live.poller->runOnce(TerminalFamily(family)));
    QCOMPARE(passages(), u"25:Giriş:Giriş İzni Verildi Teşekkürler"_s);
    QCOMPARE(m_live.poller->cursor(), 1);
}

bool TestCycles::startReceiptTerminal(int family, int sira, const QString &pdf)
{
    const bool smackBio = family == 2;
    if (!startEmulator(smackBio ? u"smackbio"_s : u"zk"_s, 1)
        || !addTerminal(sira, 0, smackBio ? u"SMACKBIO"_s : u"ZKSOFTWARE"_s,
                        smackBio ? u"Parmak İzi Okuyucu"_s : u"Kart Okuyucu"_s)
        || !startPoller(family))
        return false;
    m_live.poller->setReceiptStep(
        CycleReceipt::step(*m_live.dm, m_clock, ReceiptPrinter::pdfOutput(pdf)));
    return true;
}

// A receipt needs three things together: an allowed entry, the switch at 'True' and a terminal
// that prints. SmackBio terminal 3 prints and terminal 1 does not, with everything else equal.
void TestCycles::receiptAfterAllowedEntry_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("sira");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("receiptSwitch");
    QTest::addColumn<bool>("printed");
    QTest::newRow("card reader: allowed entry") << 4 << 1 << u"25"_s << u"True"_s << true;
    QTest::newRow("card reader: refused entry") << 4 << 1 << u"26"_s << u"True"_s << false;
    QTest::newRow("card reader: switch off") << 4 << 1 << u"25"_s << u"False"_s << false;
    QTest::newRow("SmackBio 3: allowed entry") << 2 << 3 << u"25"_s << u"True"_s << true;
    QTest::newRow("SmackBio 1: figures only") << 2 << 1 << u"25"_s << u"True"_s << false;
}

void TestCycles::receiptAfterAllowedEntry()
{
    QFETCH(int, family);
    QFETCH(int, sira);
    QFETCH(QString, user);
    QFETCH(QString, receiptSwitch);
    QVERIFY(m_db->exec(u"UPDATE KOOPERATIF SET FAIZTIPI = ?"_s, {receiptSwitch}));
    QVERIFY(m_db->exec(u"INSERT INTO PARAYUKLEME (KARTID, FIYATI, TARIH, TARIH2) VALUES"
                       " (1, 50, ?, ?)"_s,
                       {Fixture::kDay, Fixture::kDay}));
    const QString pdf = m_dir->filePath(u"fis.pdf"_s);
    QVERIFY(startReceiptTerminal(family, sira, pdf));
    QVERIFY(present(0, user, QTime(9, 1)));
    QVERIFY(m_live.poller->tick());
    QTEST(QFileInfo(pdf).size() > 0, "printed");
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 1);
}

// The count shows where printing stands in each cycle. The card reader signals first and prints
// afterwards, so one signal is out when printing fails; SmackBio terminal 3 prints first, so there
// is none.
void TestCycles::receiptFailureEndsTheRun_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("sira");
    QTest::addColumn<int>("signalsBeforeFailure");
    QTest::newRow("card reader, after the feedback") << 4 << 1 << 1;
    QTest::newRow("SmackBio 3, before the feedback") << 2 << 3 << 0;
}

void TestCycles::receiptFailureEndsTheRun()
{
    QFETCH(int, family);
    QFETCH(int, sira);
    QFETCH(int, signalsBeforeFailure);
    QVERIFY(startReceiptTerminal(family, sira, m_dir->filePath(u"no/such/folder/fis.pdf"_s)));
    QVERIFY(present(0, u"25"_s, QTime(9, 1)));
    QVERIFY(present(0, u"25"_s, QTime(9, 2)));
    QSignalSpy failed(m_live.poller.get(), &PassagePoller::tickFailed);
    QVERIFY(!m_live.poller->tick());
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().startsWith(u"Fiş yazdırılamadı"_s));
    // The row is saved; the next record waits in the journal.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 1);
    QCOMPARE(m_emulator->signalLines(0).size(), signalsBeforeFailure);
    QCOMPARE(Fixture::journalWaiting(*m_db), 1);
    m_live.poller->setReceiptStep(nullptr);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 2);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(Fixture::journalInFlight(*m_db), 0);
}

QTEST_MAIN(TestCycles)
#include "tst_cycles.moc"
