/*
 * Tests the journal that holds records read from a terminal in TERMINALKAYIT until they are both
 * recorded and cleared from the terminal. stageRead adds what is new in a read, retire marks one
 * entry as recorded inside a unit of work, and markCleared notes that a slot's terminal has let
 * its records go. A row leaves the table once both have happened, in either order. pending()
 * therefore lists what is still to be recorded, and unconfirmed() what the terminal may still
 * hold. One test also lets PassageRecorder empty the journal through a database fault.
 */
#include "PassageFixture.h"
#include "PassageRecorder.h"
#include "TerminalJournal.h"
#include "UnitOfWork.h"

namespace {
constexpr TerminalFamily zk = TerminalFamily::ZkTeco;
} // namespace

class TestTerminalJournal : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stagedRecordsWaitForTheClearing();
    void unclearedReadIsNotJournaledTwice();
    void clearedReadIsConfirmedByTheNextRead();
    void oddUserNumberIsStoredAndMatched();
    void databaseErrorKeepsTheRestForLater();
    void recordedRecordsAreNotTakenAgain_data();
    void recordedRecordsAreNotTakenAgain();

private:
    QList<Identification> records(const QStringList &users, int firstMinute = 0) const;

    std::unique_ptr<TestDatabase> m_db;
    // Not put back between tests, so expected times are worked out from m_clock.now() and not from
    // 09:30.
    FixedClock m_clock{QDateTime(Fixture::kDay, QTime(9, 30))};
};

void TestTerminalJournal::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
}

void TestTerminalJournal::cleanup()
{
    m_db.reset();
}

// Gives each user the next minute: users 25 and 26 with firstMinute 20 come at 09:20 and 09:21.
// Equal arguments give equal records, which is how the tests imitate a terminal delivering the
// same ones again. The minutes must stay below 60, or the QTime is invalid.
QList<Identification> TestTerminalJournal::records(const QStringList &users, int firstMinute) const
{
    QList<Identification> list;
    for (const QString &user : users)
        list.append(Fixture::identification(2, user, 0, QTime(9, firstMinute + int(list.size()))));
    return list;
}

void TestTerminalJournal::stagedRecordsWaitForTheClearing()
{
    TerminalJournal journal(m_db->db(), m_clock);
    const auto read = records({u"25"_s, u"26"_s});
    QVERIFY(journal.stageRead(zk, 2, read));
    // Moved after the staging, so that the time of the read can be told from the time of the
    // query.
    m_clock.set(m_clock.now().addSecs(60));
    // Recorded whether or not the terminal lets them go; the time is the read's.
    QList<JournalEntry> pending = journal.pending();
    QCOMPARE(pending.size(), 2);
    QCOMPARE(pending[0].id, read[0]);
    QCOMPARE(pending[1].id, read[1]);
    QCOMPARE(pending[0].taken, m_clock.now().addSecs(-60));
    {
        // The block ends the unit of work before the journal is queried again.
        UnitOfWork uow(m_db->db());
        QVERIFY(TerminalJournal::retire(uow, pending[0].number));
        QVERIFY(uow.commit());
    }
    // The recorded one stays as a witness while the terminal may still hold it.
    QCOMPARE(journal.pending().size(), 1);
    QCOMPARE(journal.unconfirmed(zk, 2).size(), 2);
    QVERIFY(journal.markCleared(zk, 2));
    // Nothing is unconfirmed now, though one record still waits to be recorded: the two lists are
    // independent.
    QCOMPARE(journal.unconfirmed(zk, 2).size(), 0);
    pending = journal.pending();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().id, read[1]);
    {
        UnitOfWork uow(m_db->db());
        QVERIFY(TerminalJournal::retire(uow, pending[0].number));
        QVERIFY(uow.commit());
    }
    // Counted in the table itself: the first row was retired and then cleared, the second cleared
    // and then retired, and both are gone.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALKAYIT"_s).toInt(), 0);
}

void TestTerminalJournal::unclearedReadIsNotJournaledTwice()
{
    TerminalJournal journal(m_db->db(), m_clock);
    const auto first = records({u"25"_s, u"26"_s});
    QVERIFY(journal.stageRead(zk, 2, first));
    // The program died before the terminal was cleared: the next read delivers them again.
    const auto again = records({u"25"_s, u"26"_s, u"27"_s});
    qsizetype firstNew = -1;
    QVERIFY(journal.stageRead(zk, 2, again, &firstNew));
    // firstNew is an index into the read: 25 and 26 match the journal, so new records start at 2
    // and only 27 is added.
    QCOMPARE(firstNew, 2);
    QVERIFY(journal.markCleared(zk, 2));
    const QList<JournalEntry> pending = journal.pending();
    QCOMPARE(pending.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pending[i].id, again[i]);
}

void TestTerminalJournal::clearedReadIsConfirmedByTheNextRead()
{
    TerminalJournal journal(m_db->db(), m_clock);
    const auto first = records({u"25"_s, u"26"_s});
    QVERIFY(journal.stageRead(zk, 2, first));
    QVERIFY(journal.stageRead(zk, 3, records({u"40"_s}))); // another slot stays unconfirmed
    // Cleared, but the program died before it noted so: the terminal now holds only new ones.
    const auto next = records({u"25"_s}, 20);
    qsizetype firstNew = -1;
    QVERIFY(journal.stageRead(zk, 2, next, &firstNew));
    QCOMPARE(firstNew, 0);
    // Only the new record is left: a read without the two older ones proves that the terminal let
    // them go. Slot 3 is judged by its own reads.
    QCOMPARE(journal.unconfirmed(zk, 2).size(), 1);
    QCOMPARE(journal.unconfirmed(zk, 3).size(), 1);
    QVERIFY(journal.markCleared(zk, 2));
    const QList<JournalEntry> pending = journal.pending();
    QCOMPARE(pending.size(), 4);
    QCOMPARE(pending[0].id, first[0]);
    QCOMPARE(pending[1].id, first[1]);
    // Index 2 is the record of slot 3, since pending() runs across the slots in the order of
    // staging.
    QCOMPARE(pending[3].id, next[0]);
}

void TestTerminalJournal::recordedRecordsAreNotTakenAgain_data()
{
    // Two identical records staged and recorded; what the terminal delivers next.
    QTest::addColumn<QStringList>("reread");
    QTest::addColumn<int>("firstNew");
    QTest::addColumn<int>("witnessesLeft");
    QTest::newRow("still held, one more arrived")
        << QStringList{u"25"_s, u"25"_s, u"26"_s} << 2 << 2;
    // Two were held and only one comes, so the terminal must have let both go. The record is new
    // although it equals them, and the witnesses are dropped.
    QTest::newRow("let go, the same one again") << QStringList{u"25"_s} << 0 << 0;
    QTest::newRow("let go, nothing new") << QStringList{} << 0 << 0;
}

void TestTerminalJournal::recordedRecordsAreNotTakenAgain()
{
    QFETCH(QStringList, reread);
    TerminalJournal journal(m_db->db(), m_clock);
    // Equal in every field, the time included, so the journal can tell the two apart only by their
    // number and order.
    const Identification twice = records({u"25"_s}).first();
    QVERIFY(journal.stageRead(zk, 2, {twice, twice}));
    for (const JournalEntry &entry : journal.pending()) {
        UnitOfWork uow(m_db->db());
        QVERIFY(TerminalJournal::retire(uow, entry.number));
        QVERIFY(uow.commit());
    }
    QList<Identification> read;
    for (const QString &user : reread)
        read.append(user == u"25"_s ? twice : records({user}, 30).first());
    qsizetype firstNew = -1;
    QVERIFY(journal.stageRead(zk, 2, read, &firstNew));
    QTEST(int(firstNew), "firstNew");
    // What is pending is exactly the new part of the read: 3 - 2 = 1, 1 - 0 = 1 and 0 - 0 = 0 for
    // the three rows.
    QCOMPARE(journal.pending().size(), read.size() - firstNew);
    QTEST(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALKAYIT WHERE KAYDEDILDI = 1"_s).toInt(),
          "witnessesLeft");
}

void TestTerminalJournal::oddUserNumberIsStoredAndMatched()
{
    TerminalJournal journal(m_db->db(), m_clock);
    // Longer than the column and with letters outside the database's character set.
    const auto read = records({QString(35, u'7') + u"字ş"_s, u"25"_s});
    QVERIFY2(journal.stageRead(zk, 2, read), qPrintable(journal.errorText()));
    // The number read has 37 characters and the stored one 30, so matching has to use the stored
    // form. Otherwise each read would journal the record again.
    QVERIFY(journal.stageRead(zk, 2, read)); // still on the terminal: not journaled twice
    QVERIFY(journal.markCleared(zk, 2));
    const QList<JournalEntry> pending = journal.pending();
    QCOMPARE(pending.size(), 2);
    QCOMPARE(pending[0].id.userNumber, QString(30, u'7'));
    QCOMPARE(pending[1].id, read[1]);
}

void TestTerminalJournal::databaseErrorKeepsTheRestForLater()
{
    TestDatabase &t = *m_db;
    QVERIFY(Fixture::addPerson(t, 1, 25));
    QVERIFY(Fixture::addPerson(t, 2, 26));
    // A fault on cue: the database refuses passages of person 2 until the trigger goes.
    QVERIFY(t.exec(u"CREATE EXCEPTION REFUSED 'refused'"_s));
    QVERIFY(t.exec(u"CREATE TRIGGER REFUSE_TWO FOR ISLEM BEFORE INSERT AS BEGIN"
                   " IF (NEW.ILGILIKISIKOD = '2') THEN EXCEPTION REFUSED; END"_s));
    TerminalJournal journal(t.db(), m_clock);
    // The refused person stands in the middle, so the test shows what becomes of the records
    // before and after the fault.
    const auto read = records({u"25"_s, u"26"_s, u"25"_s});
    QVERIFY(journal.stageRead(zk, 2, read));
    // Cleared beforehand, so each entry leaves the table as soon as it is recorded.
    QVERIFY(journal.markCleared(zk, 2));

    PassageDecision decision(m_clock, BackupLine(t.settings().backupLinePath()));
    PassageRecorder recorder(decision, journal);
    const QList<RegistryRow> registry{Fixture::terminal(2)};
    QList<qint64> rows;
    const auto note = [&](const JournalEntry &, const PassageDecision::Outcome &out) {
        rows.append(out.sirakod);
        return true;
    };
    QString error;
    QVERIFY(!recorder.recordPending(registry, note, &error));
    QVERIFY(error.contains(u"refused"_s));
    QCOMPARE(rows, QList<qint64>{1});
    // Recording stops at the first failure. The third record belongs to person 1 and would be
    // accepted, but it waits too, which keeps the passages in order.
    QCOMPARE(journal.pending().size(), 2);

    QVERIFY(t.exec(u"DROP TRIGGER REFUSE_TWO"_s));
    QVERIFY2(recorder.recordPending(registry, note, &error), qPrintable(error));
    // The second run goes on with the refused record: the first is not recorded again, and the
    // failed attempt used up no number.
    QCOMPARE(rows, (QList<qint64>{1, 2, 3}));
    QVERIFY(journal.pending().isEmpty());
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM TERMINALKAYIT"_s).toInt(), 0);
    QCOMPARE(t.scalar(u"SELECT LIST(ILGILIKISIKOD) FROM (SELECT ILGILIKISIKOD FROM ISLEM"
                      " ORDER BY SIRAKOD)"_s)
                 .toString(),
             u"1,2,1"_s);
}

QTEST_GUILESS_MAIN(TestTerminalJournal)
#include "tst_terminaljournal.moc"
