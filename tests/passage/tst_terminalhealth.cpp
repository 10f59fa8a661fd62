/*
 * Runs TerminalHealth and PassagePoller against an emulated terminal reached over the loopback
 * network. A test calls setUp, which starts the emulator, opens the database, connects the
 * terminal set and builds the health objects; it then acts through m_health or a poller and reads
 * the outcome back with figures(). The stats object is handed to TerminalHealth and, in the cycle
 * test, to the poller as well, so figures from both sides meet in one row. Both read one fixed
 * clock that moves only when a test sets it, which lets drifts and contact times be compared to
 * the exact second.
 */
#include "DataModule.h"
#include "EmulatorControl.h"
#include "PassagePoller.h"
#include "PollerFixture.h"
#include "TerminalHealth.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"

// Makes the enum known to Qt's meta-type system, through which addColumn and QFETCH carry the kind
// column.
Q_DECLARE_METATYPE(PollerFixture::Kind)

// The terminal health figures: what the cycles saw of a terminal, and its clock against the
// computer's, read and set through the emulator.
class TestTerminalHealth : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void driftIsTheTerminalClockAgainstTheComputers_data();
    void driftIsTheTerminalClockAgainstTheComputers();
    void settingTheClockBringsTheDriftToNothing_data();
    void settingTheClockBringsTheDriftToNothing();
    void clockIsNotReadWhenItMayNotBe_data();
    void clockIsNotReadWhenItMayNotBe();
    void silentTerminalLeavesTheDriftUnknown();
    void driftingTerminalStampsItsRecordsByItsOwnClock();
    void cyclesCountTodaysRecordsOnce_data();
    void cyclesCountTodaysRecordsOnce();

private:
    // A positive clockOffsetSecs puts the terminal ahead of the computer, a negative one behind.
    // Returns false when the emulator, the database or the registry cannot be prepared, so callers
    // wrap it in QVERIFY.
    bool setUp(PollerFixture::Kind kind, qint64 clockOffsetSecs = 0, int requestMs = 2000);
    RegistryRow terminalRow() const { return m_registry.value(0); }
    TerminalHealthStats::Figures figures() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PollerFixture> m_f;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<TerminalSet> m_terminals;
    std::unique_ptr<TerminalHealthStats> m_stats;
    std::unique_ptr<TerminalHealth> m_health;
    QList<RegistryRow> m_registry;
    // One object serves all the tests, and some of them move it, so setUp puts it back to 09:30.
    FixedClock m_clock{QDateTime(Fixture::kDay, QTime(9, 30))};
};

// Qt Test calls it after each test function and each data row. The health object works on the
// terminal set, so it goes first; the directory goes last because the emulator's state file lies
// in it.
void TestTerminalHealth::cleanup()
{
    m_health.reset();
    m_terminals.reset();
    m_dm.reset();
    m_f.reset();
    m_dir.reset();
}

bool TestTerminalHealth::setUp(PollerFixture::Kind kind, qint64 clockOffsetSecs, int requestMs)
{
    // Must come before the emulator is given its base time, which is taken from this clock. The
    // cycle test leaves the clock on the following day.
    m_clock.set(QDateTime(Fixture::kDay, QTime(9, 30)));
    m_dir = std::make_unique<QTemporaryDir>();
    m_f = std::make_unique<PollerFixture>();
    if (!m_f->setUp(m_dir->filePath(u"state.json"_s), QString(), kind))
        return false;
    // The terminal's clock runs from the computer's fixed time, plus its own offset.
    m_f->emulator.setBaseTime(m_clock.now());
    EmulatorFaults faults;
    faults.clockOffsetSecs = clockOffsetSecs;
    // Set before the terminals are connected, so the offset holds from the first request on. With
    // 60, the terminal reads 09:31 while the computer has 09:30.
    m_f->emulator.setFaults(0, faults);

    m_dm = std::make_unique<DataModule>(m_f->db.settings());
    QString error;
    if (!m_dm->open(&error))
        return false;
    m_dm->session().activeInstitutionCode = u"1"_s;
    TerminalTimeouts timeouts;
    timeouts.requestMs = requestMs;
    // The factories capture the timeouts by value, so they do not depend on a local that ends with
    // setUp.
    m_terminals = std::make_unique<TerminalSet>(
        [timeouts](int) { return std::make_unique<NetworkZkTerminal>(timeouts); },
        [timeouts](int) { return std::make_unique<NetworkSmackBioTerminal>(timeouts); });
    if (!TerminalRegistry::load(m_dm->database(), &m_registry, &error))
        return false;
    m_dm->session().terminalFamily = TerminalRegistry::connectAll(m_dm->database(), m_registry,
                                                                  *m_terminals, 1000,
                                                                  TerminalFamily::None)
                                         .terminalFamily;
    m_stats = std::make_unique<TerminalHealthStats>(m_clock);
    m_health = std::make_unique<TerminalHealth>(*m_terminals, *m_stats, m_clock);
    m_health->setClockReadsAllowed(true);
    return true;
}

// Asks for the rows anew at each call, so the result follows the present clock and not only the
// last cycle. Without a row, value(0) gives default figures instead of failing.
TerminalHealthStats::Figures TestTerminalHealth::figures() const
{
    return m_health->rows(m_registry).value(0).figures;
}

// The limit is one minute in either direction: 60 s is still accepted and 61 s is marked, ahead or
// behind.
void TestTerminalHealth::driftIsTheTerminalClockAgainstTheComputers_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("marked");
    using K = PollerFixture::Kind;
    QTest::newRow("zk on time") << K::Zk << qint64(0) << false;
    QTest::newRow("zk a minute ahead") << K::Zk << qint64(60) << false;
    QTest::newRow("zk a minute and a second ahead") << K::Zk << qint64(61) << true;
    QTest::newRow("zk an hour behind") << K::Zk << qint64(-3600) << true;
    // The time of day is the same on both sides here, so a comparison without the date would give
    // 0 instead of 86400.
    QTest::newRow("zk a day ahead, across midnight") << K::Zk << qint64(86400) << true;
    QTest::newRow("smackbio a minute behind") << K::SmackBio << qint64(-60) << false;
    QTest::newRow("smackbio 61 s behind") << K::SmackBio << qint64(-61) << true;
    QTest::newRow("card reader 2 min ahead") << K::CardReader << qint64(120) << true;
}

void TestTerminalHealth::driftIsTheTerminalClockAgainstTheComputers()
{
    QFETCH(PollerFixture::Kind, kind);
    QFETCH(qint64, offset);
    QFETCH(bool, marked);
    QVERIFY(setUp(kind, offset));
    QCOMPARE(figures().driftSecs, std::nullopt); // unknown until read
    QString error;
    QVERIFY2(m_health->measureDrift(terminalRow(), &error), qPrintable(error));
    // The sign is kept: a terminal at 08:30 against 09:30 gives -3600, not 3600.
    QCOMPARE(figures().driftSecs, std::optional<qint64>(offset));
    QCOMPARE(TerminalHealth::drifts(figures()), marked);
}

void TestTerminalHealth::settingTheClockBringsTheDriftToNothing_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::newRow("zk") << PollerFixture::Kind::Zk;
    QTest::newRow("smackbio") << PollerFixture::Kind::SmackBio;
}

void TestTerminalHealth::settingTheClockBringsTheDriftToNothing()
{
    QFETCH(PollerFixture::Kind, kind);
    QVERIFY(setUp(kind, -5000));
    QString error;
    QVERIFY2(m_health->measureDrift(terminalRow(), &error), qPrintable(error));
    QVERIFY(TerminalHealth::drifts(figures()));
    QVERIFY2(m_health->setClock(terminalRow(), &error), qPrintable(error));
    // No second measureDrift comes between: setting the clock must itself bring the figure up to
    // date.
    QCOMPARE(figures().driftSecs, std::optional<qint64>(0));
    QVERIFY(!TerminalHealth::drifts(figures()));

    // The terminal keeps the time it was given: a connection of its own reads it too.
    QDateTime time;
    if (kind == PollerFixture::Kind::Zk) {
        NetworkZkTerminal zk;
        QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, m_f->emulator.port()));
        QVERIFY(zk.ReadClock(1, time));
    } else {
        NetworkSmackBioTerminal sb;
        QVERIFY(sb.OpenTcpLink(1, u"127.0.0.1"_s, m_f->emulator.port(), 0));
        QVERIFY(sb.ReadClock(1, time));
    }
    QCOMPARE(time, m_clock.now());
}

void TestTerminalHealth::clockIsNotReadWhenItMayNotBe_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("password");
    // Another screen stopped the polling and may be using the terminals.
    QTest::newRow("another screen's rule") << false << u"ZKSOFTWARE"_s;
    // Reading is allowed in this row and the next, so only the password can cause the refusal. In
    // the row above it is the other way round.
    QTest::newRow("no terminal behind the row") << true << u"GOLDENKEY"_s;
    QTest::newRow("a code that only picks a cycle") << true << u"SMACKBIO2"_s;
}

void TestTerminalHealth::clockIsNotReadWhenItMayNotBe()
{
    QFETCH(bool, allowed);
    QFETCH(QString, password);
    QVERIFY(setUp(PollerFixture::Kind::Zk, 600));
    m_health->setClockReadsAllowed(allowed);
    // A copy is changed and m_registry keeps its password, so the last check can still reach the
    // terminal through terminalRow().
    RegistryRow row = terminalRow();
    row.password = password;
    QString error;
    QVERIFY(!m_health->measureDrift(row, &error));
    QVERIFY(!m_health->setClock(row, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(figures().driftSecs, std::nullopt);
    // Nothing was set: the terminal is still ten minutes ahead.
    m_health->setClockReadsAllowed(true);
    QVERIFY(m_health->measureDrift(terminalRow(), &error));
    // Had either refused call set the clock, the drift would be 0 here.
    QCOMPARE(figures().driftSecs, std::optional<qint64>(600));
}

void TestTerminalHealth::silentTerminalLeavesTheDriftUnknown()
{
    // The third argument bounds a request to 100 ms, so the 5000 ms delay below runs into the
    // timeout quickly.
    QVERIFY(setUp(PollerFixture::Kind::Zk, 600, 100));
    QString error;
    // A good reading comes first, so that there is a figure for the failed one to remove.
    QVERIFY(m_health->measureDrift(terminalRow(), &error));
    EmulatorFaults faults;
    faults.delayMs = 5000; // far beyond the request bound
    // setFaults replaces the earlier faults as a whole, so the offset has to be given again beside
    // the delay.
    faults.clockOffsetSecs = 600;
    m_f->emulator.setFaults(0, faults);
    QVERIFY(!m_health->measureDrift(terminalRow(), &error));
    QVERIFY2(error.contains(u"okunamadı"_s), qPrintable(error));
    QCOMPARE(figures().driftSecs, std::nullopt); // an old figure is no figure of now
    // The link closed on the timeout: "Saati Eşitle" then fails at once and says so.
    QVERIFY(!m_health->setClock(terminalRow(), &error));
    // The same string held the read error before; the different word shows that setClock wrote a
    // message of its own.
    QVERIFY2(error.contains(u"ayarlanamadı"_s), qPrintable(error));
}

void TestTerminalHealth::driftingTerminalStampsItsRecordsByItsOwnClock()
{
    QVERIFY(setUp(PollerFixture::Kind::Zk, -120));
    EmulatorControl control;
    QVERIFY(control.open(u"127.0.0.1"_s, m_f->emulator.port()));
    // No time is passed with the user, so the terminal stamps the record itself: two minutes
    // behind 09:30 gives 09:28:00.
    QVERIFY2(control.present({{u"user"_s, u"25"_s}}), qPrintable(control.errorText()));
    // The log has to be fetched into the buffer before NextLogRecord can hand out records from it.
    QVERIFY(m_terminals->zk(1)->ReadLogToBuffer(1));
    QString user;
    int verify, inOut, y, mo, d, h, mi, sec, work;
    QVERIFY(m_terminals->zk(1)->NextLogRecord(1, user, verify, inOut, y, mo, d, h, mi, sec, work));
    QCOMPARE(QDateTime(QDate(y, mo, d), QTime(h, mi, sec)), m_clock.now().addSecs(-120));
}

void TestTerminalHealth::cyclesCountTodaysRecordsOnce_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::newRow("zk") << PollerFixture::Kind::Zk;
    QTest::newRow("smackbio") << PollerFixture::Kind::SmackBio;
    QTest::newRow("card reader") << PollerFixture::Kind::CardReader;
}

void TestTerminalHealth::cyclesCountTodaysRecordsOnce()
{
    QFETCH(PollerFixture::Kind, kind);
    QVERIFY(setUp(kind));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1, 5)));
    QVERIFY(m_f->present(u"26"_s, 0, QTime(9, 3, 7)));
    PassagePoller poller(*m_dm, *m_terminals, m_clock);
    poller.setRegistry(m_registry);
    // The poller gets a plain pointer and m_stats keeps ownership. The poller is local to the
    // test, so it is gone before the stats are replaced.
    poller.setHealthStats(m_stats.get());
    QString error;
    QVERIFY2(m_dm->openLocalDatabase(&error), qPrintable(error));
    // setUp has already connected the terminal, yet there is no contact: connecting alone does not
    // count as one, a cycle does.
    QCOMPARE(figures().lastContact, QDateTime());

    QVERIFY(poller.tick());
    TerminalHealthStats::Figures f = figures();
    QCOMPARE(f.recordsToday, 2);
    // The card reader's records carry no seconds, so 09:03:07 comes back as 09:03:00.
    const QTime lastAt = kind == PollerFixture::Kind::CardReader ? QTime(9, 3) : QTime(9, 3, 7);
    QCOMPARE(f.lastRecord, QDateTime(Fixture::kDay, lastAt));
    QCOMPARE(f.lastContact, m_clock.now());

    // A tick that reads nothing new still counts as a contact, and counts nothing twice.
    m_clock.set(m_clock.now().addSecs(90));
    QVERIFY(poller.tick());
    f = figures();
    QCOMPARE(f.recordsToday, 2);
    QCOMPARE(f.lastContact, m_clock.now());

    // A terminal that stops answering keeps its last contact.
    const QDateTime contact = m_clock.now();
    // Both kinds of link in slot 1 are closed, so the same step serves every row of the data
    // table.
    m_terminals->zk(1)->Disconnect();
    m_terminals->smackBio(1)->CloseLink(1);
    m_clock.set(m_clock.now().addSecs(90));
    // The cycle still succeeds with the link down. The clock stands at 09:33:00, while the contact
    // stays at 09:31:30.
    QVERIFY(poller.tick());
    QCOMPARE(figures().lastContact, contact);

    // The next day starts at nothing.
    m_clock.set(QDateTime(Fixture::kDay.addDays(1), QTime(0, 0, 1)));
    // No tick runs after midnight: the count is judged against the clock when the figures are
    // read, while the last record keeps its date.
    QCOMPARE(figures().recordsToday, 0);
    QCOMPARE(figures().lastRecord, QDateTime(Fixture::kDay, lastAt));
}

QTEST_GUILESS_MAIN(TestTerminalHealth)
#include "tst_terminalhealth.moc"
