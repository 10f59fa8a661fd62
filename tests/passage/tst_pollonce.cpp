/*
 * Runs the velindo program as a child process against a temporary database and emulated terminals,
 * then compares the rows of ISLEM with the records presented. A kill is requested by number
 * through VELINDO_CRASH_AT, and exit code 86 is taken as proof that the run died there, while 0
 * means it got to its end. QtTest calls init and cleanup around each data row, and two of the kill
 * tests also call the pair themselves to start over with a fresh fixture. The database and the
 * emulator belong to the test process, so what a killed run leaves behind is there for the next
 * run to pick up.
 */
#include "PollerFixture.h"

#include <QProcess>

// Lets the enum travel in a QVariant, which the "kind" data columns and QFETCH depend on.
Q_DECLARE_METATYPE(PollerFixture::Kind)

// `velindo --poll-once` end to end, and killed at every checkpoint of the road from the
// terminal's log to a committed passage: whatever the moment, each record presented at the
// terminal ends up recorded exactly once.
class TestPollOnce : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void printsOnePassagePerLine();
    void unknownInstitutionFails();
    void terminalNotReadExitsThree_data();
    void terminalNotReadExitsThree();
    void killedAtEveryCheckpoint_data();
    void killedAtEveryCheckpoint();
    void killedAgainAndAgain_data();
    void killedAgainAndAgain();
    void killedBetweenClearAndConfirmation_data();
    void killedBetweenClearAndConfirmation();

private:
    bool presentThree();
    // Presents "user inOut hh:mm:ss [terminal]" records in order; the first terminal is 0.
    bool presentAll(const QStringList &records);
    // Runs the command beside the test's own connection, which stays open (a crash of the
    // command must not harm this process's hold on the file). Returns the exit code.
    int runCommand(int crashAt, QString *out = nullptr,
                   const QStringList &extra = {u"--institution"_s, u"1"_s},
                   QString *errors = nullptr);
    // The recorded passages, "user@time" in order.
    QString recorded();

    // Declared before m_f, so it is destroyed after it: the fixture is given a state file path
    // inside this directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PollerFixture> m_f;
    // How killedAtEveryCheckpoint hands its row's kind and terminal count to init. The other tests
    // leave both alone.
    PollerFixture::Kind m_kind = PollerFixture::Kind::Zk;
    int m_terminals = 1;
};

// QtTest has already selected the data row when it calls this, so a column can be fetched here as
// well as in the test itself.
void TestPollOnce::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_f = std::make_unique<PollerFixture>();
    // The test's name decides where the kind comes from, since fetching a column the test lacks is
    // an error. A new test with a "kind" column has to be named below, or it gets one ZKTeco
    // terminal whatever its row says.
    const QByteArray test = QTest::currentTestFunction();
    PollerFixture::Kind terminalKind = PollerFixture::Kind::Zk;
    int terminals = 1;
    if (test == QByteArrayLiteral("killedAtEveryCheckpoint")) {
        terminalKind = m_kind;
        terminals = m_terminals;
    } else if (test == QByteArrayLiteral("killedAgainAndAgain")
               || test == QByteArrayLiteral("killedBetweenClearAndConfirmation")) {
        QFETCH(PollerFixture::Kind, kind);
        terminalKind = kind;
    }
    QVERIFY(m_f->setUp(m_dir->filePath(u"state.json"_s), QString(), terminalKind, terminals));
}

void TestPollOnce::cleanup()
{
    m_f.reset();
}

// Two entries and one exit, the second finger being the one the program refuses. The chain stops
// at the first record that cannot be presented.
bool TestPollOnce::presentThree()
{
    return m_f->present(u"25"_s, 0, QTime(9, 1, 5)) && m_f->present(u"26"_s, 0, QTime(9, 2, 6))
           && m_f->present(u"25"_s, 1, QTime(9, 3, 7));
}

bool TestPollOnce::presentAll(const QStringList &records)
{
    for (const QString &record : records) {
        // The first three parts must be there, the terminal may be left out: "25 0 09:01:05" has
        // no fourth part, value(3) gives an empty string and toInt makes it terminal 0.
        const QStringList parts = record.split(u' ');
        if (!m_f->present(parts[0], parts[1].toInt(), QTime::fromString(parts[2], u"hh:mm:ss"_s), 1,
                          3, parts.value(3).toInt()))
            return false;
    }
    return true;
}

int TestPollOnce::runCommand(int crashAt, QString *out, const QStringList &extra, QString *errorText)
{
    QProcess process;
    // The child starts from a copy of this process's environment; the checkpoint is added for this
    // run alone, and not at all when crashAt is 0.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (crashAt > 0)
        env.insert(u"VELINDO_CRASH_AT"_s, QString::number(crashAt));
    process.setProcessEnvironment(env);
    // The arguments in extra replace the default --institution 1 instead of adding to it, so
    // passing {} runs the command without an institution.
    process.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s,
                  QStringList{u"--poll-once"_s, u"--settings"_s, m_f->db.settingsFile()} + extra);
    // False also when the program could not be started. The result is then -1, errorText stays
    // untouched, and QProcess's destructor kills a child still running.
    const bool finished = process.waitForFinished(60000);
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput());
    if (!finished)
        return -1;
    const QByteArray errors = process.readAllStandardError();
    if (errorText)
        *errorText = QString::fromUtf8(errors);
    // 86 is the exit the kill tests ask for, so it is not worth a warning; other failures print
    // the child's error output to explain the comparison that fails next.
    if (qEnvironmentVariableIsSet("VELINDO_TEST_VERBOSE")
        || (process.exitCode() != 0 && process.exitCode() != 86))
        qWarning().noquote() << crashAt << process.exitCode() << errors;
    // An exit code means nothing after a real crash, so that becomes -2 and cannot pass for the 86
    // of a requested kill.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

QString TestPollOnce::recorded()
{
    // An entry gives GELISSAAT, a row without it CIKISSAAT, so both directions read alike, as in
    // "25@09:01:05.0000 26@09:02:06.0000". With no rows LIST is null and the result an empty
    // string.
    return m_f->db
        .scalar(u"SELECT LIST(P, ' ') FROM (SELECT PARMAKIZINO || '@' ||"
                " COALESCE(GELISSAAT, CIKISSAAT) AS P FROM ISLEM ORDER BY SIRAKOD)"_s)
        .toString();
}

void TestPollOnce::printsOnePassagePerLine()
{
    QVERIFY(presentThree());
    QString out;
    // No institution is given here. The refused passage in the middle is printed like the others
    // and does not change the exit code.
    QCOMPARE(runCommand(0, &out, {}), 0);
    QCOMPARE(out,
             u"1\t07.03.2024\t09:01:05\tGiriş\t25\tAyşe Yılmaz\tGiriş İzni Verildi Teşekkürler\n"
             "2\t07.03.2024\t09:02:06\tGiriş\t26\tAyşe Yılmaz\tGiriş Reddedildi\n"
             "3\t07.03.2024\t09:03:07\tÇıkış\t25\tAyşe Yılmaz\tÇıkış İzni Verildi Teşekkürler\n"_s);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
    QCOMPARE(m_f->emulator.signalLines(0).size(), 3);
}

void TestPollOnce::unknownInstitutionFails()
{
    QVERIFY(presentThree());
    QCOMPARE(runCommand(0, nullptr, {u"--institution"_s, u"7"_s}), 1);
    // The records must still be on the terminal: a run that fails this way may not have cleared
    // anything.
    QCOMPARE(m_f->recordsOnTerminal(), 3);
}

void TestPollOnce::terminalNotReadExitsThree_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("warning");
    QTest::newRow("refused") << u"refuse"_s << u"Terminal okunamadı: 1. terminal"_s;
    QTest::newRow("silent") << u"delay"_s << u"Terminal okunamadı: 1. terminal"_s;
    QTest::newRow("broken replies") << u"wrongIds"_s << u"Terminal okunamadı: 1. terminal"_s;
    QTest::newRow("link dropped") << u"drop"_s << u"Terminal okunamadı: 1. terminal"_s;
    QTest::newRow("ZKTeco on slot 5") << u"slot5"_s << u"hiç okunmuyor"_s;
    // The control row: no fault and no warning, so exit code 0 is expected.
    QTest::newRow("read") << QString() << QString();
}

void TestPollOnce::terminalNotReadExitsThree()
{
    QFETCH(QString, fault);
    QFETCH(QString, warning);
    EmulatorFaults faults;
    // At most one of these is set per row. "slot5" matches none of them, so the first terminal
    // answers normally and exit code 3 can come only from the extra BAGLANTI row.
    faults.refuse = fault == u"refuse"_s;
    faults.delayMs = fault == u"delay"_s ? 10000 : 0;
    faults.wrongIds = fault == u"wrongIds"_s;
    faults.dropAfter = fault == u"drop"_s ? 1 : 0;
    m_f->emulator.setFaults(0, faults);
    if (fault == u"slot5"_s)
        QVERIFY(m_f->db.exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO,"
                             " PASSWORD, DURUMU) VALUES (5, 'Arka Kapı', '127.0.0.1', '1', "
                             "'Parmak İzi Okuyucu', 'ZKSOFTWARE', 'Giriş')"_s));
    QString err;
    const int code = runCommand(0, nullptr, {u"--institution"_s, u"1"_s}, &err);
    // A script tells "nothing new" (0) from "a terminal was not read" (3).
    QCOMPARE(code, warning.isEmpty() ? 0 : 3);
    if (!warning.isEmpty())
        QVERIFY2(err.contains(warning), qPrintable(err));
    // With two terminals configured, the warning has to name the one that was not read.
    if (fault == u"slot5"_s)
        QVERIFY2(err.contains(u"5. terminal Arka Kapı"_s), qPrintable(err));
}

void TestPollOnce::killedAtEveryCheckpoint_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::addColumn<int>("terminals");
    QTest::addColumn<QStringList>("presented");
    QTest::addColumn<QString>("expected");
    const QStringList three{u"25 0 09:01:05"_s, u"26 0 09:02:06"_s, u"25 1 09:03:07"_s};
    const QString withSeconds = u"25@09:01:05.0000 26@09:02:06.0000 25@09:03:07.0000"_s;
    // The same finger twice in one second, the same card twice in one minute: two passages.
    const QStringList twice{u"25 0 09:01:05"_s, u"25 0 09:01:05"_s, u"26 0 09:02:06"_s};
    const QString twiceWithSeconds = u"25@09:01:05.0000 25@09:01:05.0000 26@09:02:06.0000"_s;
    QTest::newRow("ZKTeco") << PollerFixture::Kind::Zk << 1 << three << withSeconds;
    QTest::newRow("ZKTeco, identical records")
        << PollerFixture::Kind::Zk << 1 << twice << twiceWithSeconds;
    QTest::newRow("SmackBio, acknowledged")
        << PollerFixture::Kind::SmackBio << 1 << three << withSeconds;
    QTest::newRow("SmackBio, identical records")
        << PollerFixture::Kind::SmackBio << 1 << twice << twiceWithSeconds;
    // The card reader's times come out cut to the minute, so 09:01:05 is expected as 09:01:00.
    QTest::newRow("card reader") << PollerFixture::Kind::CardReader << 1 << three
                                 << u"25@09:01:00.0000 26@09:02:00.0000 25@09:03:00.0000"_s;
    // 09:01:05 and 09:01:40 both become 09:01:00, leaving two records that differ in nothing and
    // must still give two rows.
    QTest::newRow("card reader, same card twice in a minute")
        << PollerFixture::Kind::CardReader << 1
        << QStringList{u"25 0 09:01:05"_s, u"25 0 09:01:40"_s, u"26 0 09:02:06"_s}
        << u"25@09:01:00.0000 25@09:01:00.0000 26@09:02:00.0000"_s;
    // The first terminal's clear is noted in the transaction of the second's read and passage,
    // the second's at the end of the run.
    const QStringList onTwo{u"25 0 09:01:05 0"_s, u"26 0 09:02:06 1"_s, u"25 1 09:03:07 1"_s};
    // The users and times are those of the single-terminal rows, so the same expected text serves.
    QTest::newRow("ZKTeco, two terminals") << PollerFixture::Kind::Zk << 2 << onTwo << withSeconds;
    // SmackBio's terminal 2 notes no seconds.
    QTest::newRow("SmackBio, two terminals")
        << PollerFixture::Kind::SmackBio << 2 << onTwo
        << u"25@09:01:05.0000 26@09:02:00.0000 25@09:03:00.0000"_s;
    QTest::newRow("card reader, two terminals")
        << PollerFixture::Kind::CardReader << 2 << onTwo
        << u"25@09:01:00.0000 26@09:02:00.0000 25@09:03:00.0000"_s;
}

void TestPollOnce::killedAtEveryCheckpoint()
{
    QFETCH(PollerFixture::Kind, kind);
    QFETCH(int, terminals);
    QFETCH(QStringList, presented);
    QFETCH(QString, expected);
    // Must be set before the init() in the loop. The init QtTest ran for this row still saw the
    // previous row's values, and its fixture is thrown away on the first pass.
    m_kind = kind;
    m_terminals = terminals;
    const QStringList wanted = expected.split(u' ');
    int kills = 0, lost = 0, doubled = 0;
    // The number of checkpoints is not known here: the loop raises crashAt until a run ends with 0
    // because it has no checkpoint of that number left.
    for (int crashAt = 1;; ++crashAt) {
        // Each kill starts from a fresh database and terminal, so its losses and doubles cannot
        // come from an earlier one.
        cleanup();
        init();
        QVERIFY(presentAll(presented));
        const int code = runCommand(crashAt);
        if (code == 0)
            break; // the run passed every checkpoint
        QCOMPARE(code, 86);
        ++kills;
        // The run after the kill gets no checkpoint and has to finish whatever the dead one left.
        QCOMPARE(runCommand(0), 0);
        // Skipping empty parts keeps an empty table from counting as one doubled passage.
        QStringList got = recorded().split(u' ', Qt::SkipEmptyParts);
        // Each wanted passage takes one copy out of got, so identical ones are counted apart.
        // Wanted A A B against recorded A B B: the second A is lost, and the B left over is
        // doubled.
        for (const QString &passage : wanted) {
            if (!got.removeOne(passage))
                ++lost;
        }
        doubled += int(got.size());
        QVERIFY2(crashAt < 60, "the checkpoints never end");
    }
    qInfo("%d kills, %d records each: %d lost, %d doubled", kills, int(presented.size()), lost,
          doubled);
    // Checked after the loop, so that the totals over all kills are printed before a failure ends
    // the test.
    QCOMPARE(lost, 0);
    QCOMPARE(doubled, 0);
    // This looks at the last fixture, the one whose run was not killed, and unlike the counting
    // above it also checks the order of the rows.
    QCOMPARE(recorded(), expected);
    for (int i = 0; i < terminals; ++i)
        QCOMPARE(m_f->recordsOnTerminal(i), 0);
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);
}

void TestPollOnce::killedAgainAndAgain_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::addColumn<QString>("expected");
    const QString withSeconds
        = u"25@09:01:05.0000 26@09:02:06.0000 25@09:03:07.0000 25@09:04:08.0000"_s;
    QTest::newRow("ZKTeco") << PollerFixture::Kind::Zk << withSeconds;
    QTest::newRow("SmackBio") << PollerFixture::Kind::SmackBio << withSeconds;
    QTest::newRow("card reader")
        << PollerFixture::Kind::CardReader
        << u"25@09:01:00.0000 26@09:02:00.0000 25@09:03:00.0000 25@09:04:00.0000"_s;
}

void TestPollOnce::killedAgainAndAgain()
{
    // Each run dies one checkpoint later than the one before, from the state it left, and a
    // record arrives in between.
    QFETCH(QString, expected);
    QVERIFY(presentThree());
    // Unlike killedAtEveryCheckpoint, nothing is reset between runs: each continues on the
    // database, journal and terminal the last one left.
    for (int crashAt = 1; crashAt < 40; ++crashAt) {
        // Two runs have died by now. The fourth expected passage depends on the loop getting this
        // far.
        if (crashAt == 3)
            QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 4, 8)));
        const int code = runCommand(crashAt);
        if (code == 0)
            break;
        QCOMPARE(code, 86);
    }
    // Finishes the work if the loop ran out at 39, and otherwise shows that a run after a complete
    // one adds nothing.
    QCOMPARE(runCommand(0), 0);
    QCOMPARE(recorded(), expected);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
}

void TestPollOnce::killedBetweenClearAndConfirmation_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    // False makes the emulated terminal give its records no serials, which leaves identical
    // records nothing to be told apart by.
    QTest::addColumn<bool>("serials");
    QTest::addColumn<QString>("expected");
    const QString withSeconds = u"25@09:01:05.0000 25@09:01:05.0000"_s;
    const QString toTheMinute = u"25@09:01:00.0000 25@09:01:00.0000"_s;
    QTest::newRow("ZKTeco") << PollerFixture::Kind::Zk << true << withSeconds;
    QTest::newRow("SmackBio") << PollerFixture::Kind::SmackBio << true << withSeconds;
    QTest::newRow("card reader") << PollerFixture::Kind::CardReader << true << toTheMinute;
    QTest::newRow("ZKTeco without serials") << PollerFixture::Kind::Zk << false << withSeconds;
}

void TestPollOnce::killedBetweenClearAndConfirmation()
{
    // The terminal let its record go and the program died before it noted so; the same finger
    // or card comes again in the same second (the reader: the same minute) before the next run.
    QFETCH(bool, serials);
    QFETCH(QString, expected);
    EmulatorFaults faults;
    faults.noSerials = !serials;
    m_f->emulator.setFaults(0, faults);
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1, 5)));
    QString errors;
    int crashAt = 1;
    // The checkpoint is found by the message it prints, not by a fixed number. Reaching 0 or any
    // code but 86 first means the run never passed it.
    for (;; ++crashAt) {
        const int code = runCommand(crashAt, nullptr, {u"--institution"_s, u"1"_s}, &errors);
        QVERIFY2(code == 86, "the run never came to the checkpoint");
        if (errors.contains(u"terminal cleared, not confirmed"_s))
            break;
        // The run died somewhere else and has used up the fixture. The new one has a new emulator,
        // so the faults and the record must be set again.
        cleanup();
        init();
        m_f->emulator.setFaults(0, faults);
        QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1, 5)));
    }
    // Confirms the moment wanted: the terminal is already empty, so the record presented next is a
    // second one and not the first read again.
    QCOMPARE(m_f->recordsOnTerminal(), 0);
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1, 5)));
    QCOMPARE(runCommand(0), 0);
    // Holds for the named row only and has to stand before the comparison it excuses. Continue
    // lets the terminal check after it run, and the row fails if the comparison ever succeeds.
    QEXPECT_FAIL("ZKTeco without serials",
                 "a terminal that numbers no records cannot tell the second record from the"
                 " first, which the journal holds as possibly still on the terminal",
                 Continue);
    QCOMPARE(recorded(), expected);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
}

QTEST_GUILESS_MAIN(TestPollOnce)
#include "tst_pollonce.moc"
