/*
 * Runs the passage poller tick by tick against an emulated terminal and a test database, and
 * checks what each tick leaves behind. A record presented at the emulator is read into the journal
 * TERMINALKAYIT, becomes a row of ISLEM, a backup line and a signal at the turnstile, and is
 * cleared from the terminal; the next tick notes that clear in the journal. Tests break one of
 * these steps, with a database trigger, an emulator fault or a blocked folder, and expect no
 * passage lost or doubled. The fixture is prepared first, then the poller started, then the
 * session's terminal family changed where a test needs another.
 */
#include "DataModule.h"
#include "PassagePoller.h"
#include "PollerFixture.h"
#include "TerminalRegistry.h"
#include "TerminalSet.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

// Lets the kind of terminal travel through a QVariant, which QTest::addColumn and QFETCH need. It
// has to stand at global scope and ahead of the data functions that use the type.
Q_DECLARE_METATYPE(PollerFixture::Kind)

class TestPassagePoller : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordsBecomeRowsInOrder();
    void tickDoesNothing_data();
    void tickDoesNothing();
    void databaseErrorLosesNothing_data();
    void databaseErrorLosesNothing();
    void lastRowCardReaderStopsLaterTicks();
    void unwritableJournalLeavesTheTerminalAlone();
    void unreadableRecordDoesNotBlockTheRest();
    void lateRecordsGetNoFeedback_data();
    void lateRecordsGetNoFeedback();
    void refusedClearStillRecordsOnce_data();
    void refusedClearStillRecordsOnce();
    void unwritableBackupFolderIsSaidOnce();
    void backupFilesAreTheOwnersOnly();
    void onePassageOneCommit_data();
    void onePassageOneCommit();
    void sameRecordAgainAfterTheClear_data();
    void sameRecordAgainAfterTheClear();

private:
    bool startPoller();
    // The fixture again, with a terminal of `kind`.
    bool setUpWith(PollerFixture::Kind kind);
    void keepLog(bool keep);
    // What each write transaction did to the journal and the log, in the order of the
    // transactions: "journal" a row journaled, "passage" a row of ISLEM, "cleared" a journal row
    // noted as let go by its terminal; transactions apart by " | ".
    bool watchTransactions();
    QString transactions();

    // Holds the fixture's state files, so it has to outlive the fixture. Members are destroyed in
    // reverse order of declaration, which is why it stands before m_f.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PollerFixture> m_f;
    LivePoller m_live;
    // Half past nine, later than the records the tests present (09:01 to 09:10). Time passes for
    // the poller only when a test sets this clock.
    FixedClock m_clock{QDateTime(Fixture::kDay, QTime(9, 30))};
};

void TestPassagePoller::init()
{
    // One test object serves all tests and data rows, so a clock moved by lateRecordsGetNoFeedback
    // would carry over into the next one.
    m_clock.set(QDateTime(Fixture::kDay, QTime(9, 30)));
    m_dir = std::make_unique<QTemporaryDir>();
    m_f = std::make_unique<PollerFixture>();
    QVERIFY(m_f->setUp(m_dir->filePath(u"state.json"_s)));
}

void TestPassagePoller::cleanup()
{
    // The poller works on the fixture's database, so it is stopped before the fixture is dropped.
    m_live.stop();
    m_f.reset();
}

// Throws away the fixture that init() built, with its database and emulator. Faults, triggers and
// records set up before this call are gone, so a test calls it first. The state file carries the
// number of the kind and so does not meet the one from init().
bool TestPassagePoller::setUpWith(PollerFixture::Kind kind)
{
    m_f = std::make_unique<PollerFixture>();
    return m_f->setUp(m_dir->filePath(u"state-%1.json"_s.arg(int(kind))), QString(), kind);
}

void TestPassagePoller::keepLog(bool keep)
{
    // Built anew at each call, so a fault set earlier, such as noSerials, is not carried along. A
    // test that needs both has to set them together.
    EmulatorFaults faults;
    faults.keepLog = keep;
    m_f->emulator.setFaults(0, faults);
}

bool TestPassagePoller::watchTransactions()
{
    // Body of a trigger that logs one word. It runs inside the transaction that fired it, so
    // CURRENT_TRANSACTION is the poller's own, and the line disappears again if the poller rolls
    // back. The sequence gives the order of the writes.
    const auto logged = [](const QString &what) {
        return u"BEGIN INSERT INTO TX_LOG VALUES (NEXT VALUE FOR TX_ORDER, '%1',"
               " CURRENT_TRANSACTION); END"_s.arg(what);
    };
    // The last trigger logs a journal row once: when ALINMA goes from null to a value, or when the
    // row is deleted while ALINMA is still null. Deleting a row that was already noted adds
    // nothing, so tidying up the journal does not show as a second clear.
    return m_f->db.exec(u"CREATE TABLE TX_LOG (N BIGINT, WHAT VARCHAR(10), TX BIGINT)"_s)
           && m_f->db.exec(u"CREATE SEQUENCE TX_ORDER"_s)
           && m_f->db.exec(u"CREATE TRIGGER TX_JOURNAL FOR TERMINALKAYIT AFTER INSERT AS "_s
                           + logged(u"journal"_s))
           && m_f->db.exec(u"CREATE TRIGGER TX_PASSAGE FOR ISLEM AFTER INSERT AS "_s
                           + logged(u"passage"_s))
           && m_f->db.exec(u"CREATE TRIGGER TX_CLEARED FOR TERMINALKAYIT AFTER UPDATE OR DELETE AS"
                           " BEGIN IF (OLD.ALINMA IS NULL AND (DELETING OR NEW.ALINMA IS NOT"
                           " NULL)) THEN "_s
                           + logged(u"cleared"_s) + u" END"_s);
}

// Puts neighbouring log lines with the same transaction number into one group. Lines (journal, 7),
// (passage, 7), (cleared, 9) give "journal passage | cleared". If the query fails its error text
// is returned, so the comparison fails and shows why.
QString TestPassagePoller::transactions()
{
    QStringList groups;
    // No transaction has this number, so the first line opens a group. Without one, groups.last()
    // below would be called on an empty list.
    qint64 last = -1;
    QSqlQuery q(m_f->db.db());
    if (!q.exec(u"SELECT WHAT, TX FROM TX_LOG ORDER BY N"_s))
        return q.lastError().text();
    while (q.next()) {
        if (q.value(1).toLongLong() != last)
            groups.append(QString());
        last = q.value(1).toLongLong();
        groups.last() += (groups.last().isEmpty() ? u""_s : u" "_s) + q.value(0).toString();
    }
    return groups.join(u" | "_s);
}

// Tests touch m_live.dm and m_live.poller only after this call, so changes to the session come
// after it, while rows and triggers the first tick must meet are put into the database before.
bool TestPassagePoller::startPoller()
{
    return m_live.start(m_f->db.settings(), m_clock);
}

// One tick over five records of which four are identifications. The fifth, of user 27 at 09:02,
// must leave no row, no backup line and no signal, yet it is cleared from the terminal with the
// others.
void TestPassagePoller::recordsBecomeRowsInOrder()
{
    QVERIFY(m_f->addTerminal(5, u"ZKSOFTWARE"_s, m_f->emulator.port())); // never polled
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(m_f->present(u"27"_s, 0, QTime(9, 2), 180000)); // not an identification
    QVERIFY(m_f->present(u"26"_s, 0, QTime(9, 3)));
    QVERIFY(m_f->present(u"27"_s, 0, QTime(9, 4)));
    QVERIFY(m_f->present(u"25"_s, 1, QTime(9, 5)));
    QVERIFY(startPoller());
    QCOMPARE(m_live.dm->session().terminalFamily, TerminalFamily::ZkTeco);
    QSignalSpy recorded(m_live.poller.get(), &PassagePoller::passageRecorded);
    QVERIFY(m_live.poller->tick());

    QCOMPARE(m_f->passages(),
             u"25:Giriş:Giriş İzni Verildi Teşekkürler 26:Giriş:Giriş Reddedildi"
             " 27:Giriş:Giriş İzni Verildi Teşekkürler 25:Çıkış:Çıkış İzni Verildi Teşekkürler"_s);
    QCOMPARE(recorded.size(), 4);
    QCOMPARE(recorded.last().first().toLongLong(), 4);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
    QCOMPARE(m_f->backupLines(),
             (QStringList{u"1,25,0,07.03.2024,09:01:00"_s, u"1,26,0,07.03.2024,09:03:00"_s,
                          u"1,27,0,07.03.2024,09:04:00"_s, u"1,25,1,07.03.2024,09:05:00"_s}));
    // One answer for each of the four passages, in two kinds: opened or kept shut. Three passages
    // carry a text that grants them but the turnstile opens twice, so the text of a row does not
    // tell what the turnstile did.
    QCOMPARE(m_f->emulator.signalLines(0),
             (QStringList{u"opened SignalState(1,0) SignalCode(0) SignalState(1,1)"_s,
                          u"shut SignalState(1,0) SignalCode(2)"_s,
                          u"shut SignalState(1,0) SignalCode(2)"_s,
                          u"opened SignalState(1,0) SignalCode(0) SignalState(1,1)"_s}));
    QCOMPARE(m_live.poller->cursor(), 1);
    // No journal row waits for its passage any more. That the terminal let the records go is a
    // separate note, written by a later tick and checked below.
    QCOMPARE(Fixture::journalWaiting(m_f->db), 0);

    // The next tick finds nothing new, and notes that the terminal let the records go.
    QVERIFY(m_live.poller->tick());
    QCOMPARE(recorded.size(), 4);
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);
}

// Each row sets up a single obstacle and leaves the rest as in a working installation, so a
// failure points at one condition.
void TestPassagePoller::tickDoesNothing_data()
{
    QTest::addColumn<QString>("workingMode");
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("cardReaderFirst");
    QTest::newRow("institution works Ofline") << u"Ofline"_s << 1 << false;
    QTest::newRow("family 0") << QString() << 0 << false;
    QTest::newRow("family 3") << QString() << 3 << false;
    QTest::newRow("current row is a card reader") << QString() << 1 << true;
}

void TestPassagePoller::tickDoesNothing()
{
    QFETCH(QString, workingMode);
    QFETCH(int, family);
    QFETCH(bool, cardReaderFirst);
    QVERIFY(m_f->db.exec(u"UPDATE KOOPERATIF SET TEL1 = ?"_s, {workingMode}));
    // There is no WHERE, so whichever row of BAGLANTI is the current one, it is a card reader.
    if (cardReaderFirst)
        QVERIFY(m_f->db.exec(u"UPDATE BAGLANTI SET PORTNO = 'Kart Okuyucu'"_s));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(startPoller());
    // Overrides the family the session got at the start, which is why it comes after
    // startPoller().
    m_live.dm->session().terminalFamily = TerminalFamily(family);
    // Having nothing to do is no failure: the tick succeeds, and the record stays on the terminal
    // for a later one.
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 0);
    QCOMPARE(m_f->recordsOnTerminal(), 1);
    QVERIFY(m_f->backupLines().isEmpty());
}

void TestPassagePoller::databaseErrorLosesNothing_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<int>("recordedWhileRefused");
    QTest::addColumn<QString>("expected");
    // Begins at the colon so that a user number can be put before it: "25%1" becomes
    // "25:Giriş:Giriş İzni Verildi Teşekkürler". The expected texts are in the order presented,
    // because a refused passage holds back those behind it. With 25 first, one passage is recorded
    // during the refusal; with 26 first, none is.
    const QString allowed = u":Giriş:Giriş İzni Verildi Teşekkürler"_s;
    const QString refused = u"26:Giriş:Giriş Reddedildi"_s;
    QTest::newRow("second passage refused")
        << QStringList{u"25"_s, u"26"_s} << 1
        << u"25%1 %2 25:Çıkış:Çıkış İzni Verildi Teşekkürler 25%1"_s.arg(allowed, refused);
    // The read cannot commit with its first passage: it is journaled alone, and the terminal
    // lets it go all the same.
    QTest::newRow("first passage refused")
        << QStringList{u"26"_s, u"25"_s} << 0
        << u"%2 25%1 25:Çıkış:Çıkış İzni Verildi Teşekkürler 25%1"_s.arg(allowed, refused);
}

void TestPassagePoller::databaseErrorLosesNothing()
{
    QFETCH(QStringList, users);
    QFETCH(int, recordedWhileRefused);
    QVERIFY(m_f->db.exec(u"CREATE EXCEPTION REFUSED 'refused'"_s));
    // Fails the insert for one person alone, the one user 26 belongs to, so that passages before
    // and after it show how the poller goes on around an error.
    QVERIFY(m_f->db.exec(u"CREATE TRIGGER REFUSE_TWO FOR ISLEM BEFORE INSERT AS BEGIN"
                         " IF (NEW.ILGILIKISIKOD = '2') THEN EXCEPTION REFUSED; END"_s));
    QVERIFY(m_f->present(users[0], 0, QTime(9, 1)));
    QVERIFY(m_f->present(users[1], 0, QTime(9, 2)));
    QVERIFY(m_f->present(u"25"_s, 1, QTime(9, 3)));
    QVERIFY(startPoller());
    QSignalSpy failed(m_live.poller.get(), &PassagePoller::tickFailed);
    // Three runs fail on the refused passage, then one goes through.
    for (int run = 0; run < 3; ++run)
        QVERIFY(!m_live.poller->tick());
    // Each failed run reports once; a passage that fails again is not passed over in silence.
    QCOMPARE(failed.size(), 3);
    QVERIFY2(failed.first().first().toString().startsWith(u"Geçiş kaydedilemedi"_s),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(m_f->recordsOnTerminal(), 0); // cleared: the journal holds the rest
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), recordedWhileRefused);

    // Presented while older passages still wait in the journal. It has to come out behind them, as
    // the last entry of the expected text, although it is read in the same tick that records them.
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 10)));
    QVERIFY(m_f->db.exec(u"DROP TRIGGER REFUSE_TWO"_s));
    QVERIFY(m_live.poller->tick());
    QTEST(m_f->passages(), "expected");
    QCOMPARE(Fixture::journalWaiting(m_f->db), 0);
    // The record of 09:10 was cleared in the tick before, and this one notes it.
    QVERIFY(m_live.poller->tick());
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);
    // One backup line per identification, however often its passage was tried.
    QCOMPARE(m_f->backupLines(),
             (QStringList{u"1,%1,0,07.03.2024,09:01:00"_s.arg(users[0]),
                          u"1,%1,0,07.03.2024,09:02:00"_s.arg(users[1]),
                          u"1,25,1,07.03.2024,09:03:00"_s, u"1,25,0,07.03.2024,09:10:00"_s}));
}

// The first tick polls the first row and leaves the cursor at 1, on the card reader added here.
// The second tick starts from that row and does nothing, as in the card reader case of
// tickDoesNothing, so the exit of 09:02 stays on the terminal.
void TestPassagePoller::lastRowCardReaderStopsLaterTicks()
{
    QVERIFY(m_f->addTerminal(2, u"ZKSOFTWARE"_s, m_f->emulator.port(), u"Kart Okuyucu"_s));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(startPoller());
    m_live.dm->session().terminalFamily = TerminalFamily::ZkTeco; // as the first row gives
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 1);
    QCOMPARE(m_live.poller->cursor(), 1);
    QVERIFY(m_f->present(u"25"_s, 1, QTime(9, 2)));
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 1);
    QCOMPARE(m_f->recordsOnTerminal(), 1);
}

void TestPassagePoller::unwritableJournalLeavesTheTerminalAlone()
{
    QVERIFY(m_f->db.exec(u"CREATE EXCEPTION REFUSED 'refused'"_s));
    // Without a journal row the terminal's log is the only copy of a record, so clearing it now
    // would lose the passage. Both records must still be there after the failed tick, and the next
    // tick reads them again.
    QVERIFY(m_f->db.exec(u"CREATE TRIGGER REFUSE_ALL FOR TERMINALKAYIT BEFORE INSERT AS BEGIN"
                         " EXCEPTION REFUSED; END"_s));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(m_f->present(u"26"_s, 0, QTime(9, 2)));
    QVERIFY(startPoller());
    QSignalSpy failed(m_live.poller.get(), &PassagePoller::tickFailed);
    QVERIFY(!m_live.poller->tick());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(m_f->recordsOnTerminal(), 2);
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 0);

    QVERIFY(m_f->db.exec(u"DROP TRIGGER REFUSE_ALL"_s));
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_f->passages(),
             u"25:Giriş:Giriş İzni Verildi Teşekkürler 26:Giriş:Giriş Reddedildi"_s);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
}

void TestPassagePoller::unreadableRecordDoesNotBlockTheRest()
{
    // The last argument is the month. A month of 13 makes no date, so the record cannot become a
    // passage, but its backup line keeps the values as they came: 07.13.2024.
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1), 1, 13));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 2)));
    QVERIFY(startPoller());
    QSignalSpy skipped(m_live.poller.get(), &PassagePoller::recordSkipped);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(m_f->passages(), u"25:Giriş:Giriş İzni Verildi Teşekkürler"_s);
    QCOMPARE(m_f->backupLines(),
             (QStringList{u"1,25,0,07.13.2024,09:01:00"_s, u"1,25,0,07.03.2024,09:02:00"_s}));
    // The single signal belongs to the readable record.
    QCOMPARE(m_f->emulator.signalLines(0).size(), 1);
    // The unreadable record is settled too. If it stayed waiting, later ticks would meet it again.
    QCOMPARE(Fixture::journalWaiting(m_f->db), 0);
    QVERIFY(m_live.poller->tick());
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);
}

void TestPassagePoller::lateRecordsGetNoFeedback_data()
{
    QTest::addColumn<int>("delaySecs");
    QTest::addColumn<bool>("clearRefusedFirst");
    // Signals counted over both ticks. The first tick always gives one, for the passage recorded
    // before the refusal; the two passages held back add theirs only within the window, which
    // makes 3 or 1.
    QTest::addColumn<int>("signals");
    // The window is ten seconds, written out here so that a changed constant shows.
    QTest::newRow("moments later: turnstile opens") << 5 << false << 3;
    QTest::newRow("ten seconds, the window's edge: turnstile opens") << 10 << false << 3;
    QTest::newRow("eleven seconds, person has gone: kept shut") << 11 << false << 1;
    // The window counts from the read, not from the clearing that came later.
    QTest::newRow("clear refused, then person gone: kept shut") << 11 << true << 1;
    QTest::newRow("a minute later: kept shut") << 60 << false << 1;
}

// The first tick reads three records at 09:30:00 and records one; the clock then moves, to
// 09:30:10 in the edge case, and the second tick records the other two. The records themselves are
// stamped 09:01 to 09:03, almost half an hour before the read, so the window cannot be counted
// from those times: even the first passage would get no signal.
void TestPassagePoller::lateRecordsGetNoFeedback()
{
    QFETCH(int, delaySecs);
    QFETCH(bool, clearRefusedFirst);
    QVERIFY(m_f->db.exec(u"CREATE EXCEPTION REFUSED 'refused'"_s));
    QVERIFY(m_f->db.exec(u"CREATE TRIGGER REFUSE_TWO FOR ISLEM BEFORE INSERT AS BEGIN"
                         " IF (NEW.ILGILIKISIKOD = '2') THEN EXCEPTION REFUSED; END"_s));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(m_f->present(u"26"_s, 0, QTime(9, 2)));
    QVERIFY(m_f->present(u"25"_s, 1, QTime(9, 3)));
    QVERIFY(startPoller());
    // With the clear refused, the second tick finds the same records on the terminal again. Seeing
    // them again must not start the window anew.
    keepLog(clearRefusedFirst);
    QVERIFY(!m_live.poller->tick()); // the first is recorded, the others wait in the journal
    QVERIFY(m_f->db.exec(u"DROP TRIGGER REFUSE_TWO"_s));
    keepLog(false);
    m_clock.set(m_clock.now().addSecs(delaySecs));
    QVERIFY(m_live.poller->tick());
    // Lateness withholds the signal, never the row.
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 3);
    QTEST(int(m_f->emulator.signalLines(0).size()), "signals");
}

void TestPassagePoller::refusedClearStillRecordsOnce_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    // The passage expected from the third record, which is presented with direction 1: an exit
    // where the terminal reports directions.
    QTest::addColumn<QString>("third");
    const QString exit = u"25:Çıkış:Çıkış İzni Verildi Teşekkürler"_s;
    QTest::newRow("ZKTeco") << PollerFixture::Kind::Zk << exit;
    // A SmackBio record carries no direction: an entry, within the allowance of two.
    QTest::newRow("SmackBio") << PollerFixture::Kind::SmackBio
                              << u"25:Giriş:Giriş İzni Verildi Teşekkürler"_s;
    QTest::newRow("card reader") << PollerFixture::Kind::CardReader << exit;
}

void TestPassagePoller::refusedClearStillRecordsOnce()
{
    // A terminal that keeps refusing to let its log go: every passage is still recorded, once,
    // with one backup line and its feedback.
    QFETCH(PollerFixture::Kind, kind);
    QFETCH(QString, third);
    QVERIFY(setUpWith(kind));
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(m_f->present(u"26"_s, 0, QTime(9, 2)));
    QVERIFY(startPoller());
    // The family has to fit the emulated kind, otherwise the poller would address the terminal as
    // one of another make.
    m_live.dm->session().terminalFamily = kind == PollerFixture::Kind::Zk ? TerminalFamily::ZkTeco
                                          : kind == PollerFixture::Kind::SmackBio
                                              ? TerminalFamily::SmackBio
                                              : TerminalFamily::CardReader;
    keepLog(true);
    // The result is left open while clears are refused. The test fixes what is recorded, not
    // whether such a tick counts as failed.
    m_live.poller->tick();
    QVERIFY(m_f->present(u"25"_s, 1, QTime(9, 3)));
    // This tick meets two known records and a new one, the next tick three known ones. Only the
    // new one may add a row, a backup line and a signal.
    m_live.poller->tick();
    m_live.poller->tick();
    const QString three = u"25:Giriş:Giriş İzni Verildi Teşekkürler 26:Giriş:Giriş Reddedildi "_s
                          + third;
    QCOMPARE(m_f->passages(), three);
    QCOMPARE(m_f->recordsOnTerminal(), 3);
    QCOMPARE(m_f->backupLines().size(), 3);
    QCOMPARE(m_f->emulator.signalLines(0).size(), 3);

    keepLog(false);
    // The first of these ticks gets the log cleared and the second notes it in the journal.
    // Neither may record the three passages again.
    QVERIFY(m_live.poller->tick());
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_f->passages(), three);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);
    QCOMPARE(m_f->backupLines().size(), 3);
}

void TestPassagePoller::unwritableBackupFolderIsSaidOnce()
{
    const QString folder = QDir(m_f->db.settings().dataFolder()).filePath(u"Yedek"_s);
    // A plain file under the folder's name keeps the folder from being created even for a user
    // whom permissions do not stop.
    QFile blocker(folder); // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(startPoller());
    QSignalSpy warned(m_live.poller.get(), &PassagePoller::warning);
    // A backup line that cannot be written holds up nothing: the tick succeeds and the passage is
    // recorded.
    QVERIFY(m_live.poller->tick());
    QVERIFY(m_f->present(u"26"_s, 0, QTime(9, 2)));
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 2);
    // Two ticks failed to write their line, but the warning came with the first alone.
    QCOMPARE(warned.size(), 1);
    QVERIFY(warned.first().first().toString().contains(QDir::toNativeSeparators(folder)));

    // Mended, then broken again: said again.
    QVERIFY(QFile::remove(folder));
    QVERIFY(m_f->present(u"25"_s, 1, QTime(9, 3)));
    QVERIFY(m_live.poller->tick());
    // Writing starts again with the current passage. The lines of the two before it are not made
    // up for.
    QCOMPARE(m_f->backupLines(), QStringList{u"1,25,1,07.03.2024,09:03:00"_s});
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(m_f->present(u"26"_s, 1, QTime(9, 4)));
    QVERIFY(m_live.poller->tick());
    // The line written in between ended the first trouble, so the new one is reported: two
    // warnings over three failed writes.
    QCOMPARE(warned.size(), 2);
}

void TestPassagePoller::backupFilesAreTheOwnersOnly()
{
    // The lines tell who used the toilet and when.
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1)));
    QVERIFY(startPoller());
    QVERIFY(m_live.poller->tick());
    const QString path = m_f->db.settings().backupLinePath();
    // The owner's own rights are left out of the mask, so the test says nothing about them, only
    // that group and others have none.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    // The folder is checked as well, since rights on it decide who can list or enter it.
    QCOMPARE(QFile::permissions(QFileInfo(path).absolutePath()) & others,
             QFileDevice::Permissions());
}

void TestPassagePoller::onePassageOneCommit_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::addColumn<bool>("serials");
    QTest::addColumn<int>("perRead");
    QTest::addColumn<QString>("expected");
    // A read and its first passage are one transaction; the note that the terminal let the read
    // go rides on the next one, and a terminal gone quiet gets it at the next tick.
    const QString onePerTick = u"journal passage | cleared journal passage | cleared journal"
                               " passage | cleared"_s;
    // Read tick by tick: the first journals the record and records its passage in one commit, the
    // second and third also note the clear before them, and the quiet fourth has just the last
    // note to write.
    QTest::newRow("ZKTeco, one a tick") << PollerFixture::Kind::Zk << true << 1 << onePerTick;
    QTest::newRow("ZKTeco without serials, one a tick")
        << PollerFixture::Kind::Zk << false << 1 << onePerTick;
    QTest::newRow("SmackBio, one a tick")
        << PollerFixture::Kind::SmackBio << true << 1 << onePerTick;
    QTest::newRow("card reader, one a tick")
        << PollerFixture::Kind::CardReader << true << 1 << onePerTick;
    // One tick journals all three records and commits them with the first passage; the other two
    // passages get a commit each. The quiet tick then notes the three clears in one.
    const QString threeInARead = u"journal journal journal passage | passage | passage | cleared"
                                 " cleared cleared"_s;
    QTest::newRow("ZKTeco, three in a read")
        << PollerFixture::Kind::Zk << true << 3 << threeInARead;
    QTest::newRow("SmackBio, three in a read")
        << PollerFixture::Kind::SmackBio << true << 3 << threeInARead;
}

void TestPassagePoller::onePassageOneCommit()
{
    QFETCH(PollerFixture::Kind, kind);
    QFETCH(bool, serials);
    QFETCH(int, perRead);
    QVERIFY(setUpWith(kind));
    // Comes after setUpWith(), which brings a new emulator and a new database; faults and triggers
    // set earlier would be lost with the old ones.
    EmulatorFaults faults;
    faults.noSerials = !serials;
    m_f->emulator.setFaults(0, faults);
    QVERIFY(watchTransactions());
    QVERIFY(startPoller());
    m_live.dm->session().terminalFamily = kind == PollerFixture::Kind::Zk ? TerminalFamily::ZkTeco
                                          : kind == PollerFixture::Kind::SmackBio
                                              ? TerminalFamily::SmackBio
                                              : TerminalFamily::CardReader;
    // The same person, minutes apart, so that each is a passage of its own.
    for (int i = 0; i < 3; ++i) {
        // Directions alternate: in at 09:01, out at 09:02, in at 09:03. With perRead 1 a tick
        // follows each record; with 3 the remainder is 0 only after the last, so one tick reads
        // all three.
        QVERIFY(m_f->present(u"25"_s, i % 2, QTime(9, 1 + i)));
        if ((i + 1) % perRead == 0)
            QVERIFY(m_live.poller->tick());
    }
    QVERIFY(m_live.poller->tick()); // nothing new
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 3);
    QTEST(transactions(), "expected");
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);
    QVERIFY(m_live.poller->tick()); // and nothing is written for nothing
    QTEST(transactions(), "expected");
}

// Without serials two records with the same user, direction and second look alike, so those rows
// depend on the poller knowing what it cleared. The row with serials shows the same outcome where
// the records do differ.
void TestPassagePoller::sameRecordAgainAfterTheClear_data()
{
    QTest::addColumn<PollerFixture::Kind>("kind");
    QTest::addColumn<bool>("serials");
    QTest::newRow("ZKTeco without serials") << PollerFixture::Kind::Zk << false;
    QTest::newRow("SmackBio without serials") << PollerFixture::Kind::SmackBio << false;
    QTest::newRow("card reader without serials") << PollerFixture::Kind::CardReader << false;
    QTest::newRow("ZKTeco") << PollerFixture::Kind::Zk << true;
}

void TestPassagePoller::sameRecordAgainAfterTheClear()
{
    // The same finger again in the same second, after the tick that recorded the first time
    // cleared it and before the journal noted the clear: the poller knows the terminal let the
    // first go, so the second is a passage of its own even where only the values tell them apart.
    QFETCH(PollerFixture::Kind, kind);
    QFETCH(bool, serials);
    QVERIFY(setUpWith(kind));
    EmulatorFaults faults;
    faults.noSerials = !serials;
    m_f->emulator.setFaults(0, faults);
    QVERIFY(startPoller());
    m_live.dm->session().terminalFamily = kind == PollerFixture::Kind::Zk ? TerminalFamily::ZkTeco
                                          : kind == PollerFixture::Kind::SmackBio
                                              ? TerminalFamily::SmackBio
                                              : TerminalFamily::CardReader;
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1, 5)));
    QVERIFY(m_live.poller->tick());
    // The case depends on this: the terminal is empty, so what the next tick reads is a new
    // record. In refusedClearStillRecordsOnce the log was kept, and there a known record must not
    // count again.
    QCOMPARE(m_f->recordsOnTerminal(), 0);
    QVERIFY(m_f->present(u"25"_s, 0, QTime(9, 1, 5)));
    QVERIFY(m_live.poller->tick());
    // Notes the clear of the second record, without which it would still be in flight below.
    QVERIFY(m_live.poller->tick());
    QCOMPARE(m_f->db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 2);
    QCOMPARE(m_f->recordsOnTerminal(), 0);
    QCOMPARE(Fixture::journalInFlight(m_f->db), 0);
}

// Gives the tests a QCoreApplication without a GUI. The moc file is included below because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPassagePoller)
#include "tst_passagepoller.moc"
