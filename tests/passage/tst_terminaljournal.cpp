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
    void serialsTellRecordsApart_data();
    void serialsTellRecordsApart();
    void recordJournaledMeanwhileByAnotherReaderIsNotTakenAgain();
    void recordedSerialsAreKeptForAWhile();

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

void TestTerminalJournal::serialsTellRecordsApart_data()
{
    // One record of user 25 staged and recorded, still unconfirmed (a crash came between the
    // terminal letting it go and the program noting so); what the terminal delivers next.
    // Serials, 0 for none; `taken` names the records of the read the journal took.
    QTest::addColumn<int>("earlierSerial");
    QTest::addColumn<QString>("reread");
    QTest::addColumn<QString>("taken");
    QTest::newRow("let go, the same finger again in the same second") << 5 << u"6"_s << u"0"_s;
    QTest::newRow("still held, one more arrived") << 5 << u"5 6"_s << u"1"_s;
    QTest::newRow("let go, the same one comes again all the same") << 5 << u"7 5"_s << u"0"_s;
    // Journaled by a program of before, read now from a terminal that numbers its records.
    QTest::newRow("journaled without a serial, still held") << 0 << u"5"_s << QString();
    QTest::newRow("a terminal without serials, still held, one more") << 0 << u"0 0"_s << u"1"_s;
}

void TestTerminalJournal::serialsTellRecordsApart()
{
    QFETCH(int, earlierSerial);
    QFETCH(QString, reread);
    TerminalJournal journal(m_db->db(), m_clock);
    Identification record = records({u"25"_s}).first();
    record.serial = earlierSerial;
    QVERIFY2(journal.stageRead(zk, 2, {record}), qPrintable(journal.errorText()));
    const qint64 number = journal.pending().value(0).number;
    {
        UnitOfWork uow(m_db->db());
        QVERIFY(TerminalJournal::retire(uow, number));
        QVERIFY(uow.commit());
    }
    QList<Identification> read;
    for (const QString &serial : reread.split(u' ')) {
        Identification again = record;
        again.serial = serial.toLongLong();
        read.append(again);
    }
    QList<qsizetype> takenAt;
    QList<JournalEntry> staged;
    QVERIFY2(journal.stageRead(zk, 2, read, nullptr, &staged, &takenAt),
             qPrintable(journal.errorText()));
    QStringList taken;
    for (const qsizetype i : std::as_const(takenAt))
        taken << QString::number(i);
    QTEST(taken.join(u' '), "taken");
    QCOMPARE(journal.pending().size(), takenAt.size());
    for (qsizetype i = 0; i < takenAt.size(); ++i)
        QCOMPARE(staged[i].id, read[takenAt[i]]);
}

void TestTerminalJournal::recordJournaledMeanwhileByAnotherReaderIsNotTakenAgain()
{
    TestDatabase &t = *m_db;
    // Another reader of the same terminal journals serial 5 and commits while this read is on
    // its way: its row is one this read's transaction cannot see, only the key meets it.
    QVERIFY(t.exec(u"CREATE TRIGGER ANOTHER_READER FOR TERMINALKAYIT BEFORE INSERT AS BEGIN"
                   " IF (NEW.KAYITNO < 1000 AND NEW.SERINO = 5) THEN"
                   " IN AUTONOMOUS TRANSACTION DO"
                   " INSERT INTO TERMINALKAYIT (KAYITNO, AILE, SLOT, KULLANICINO, GIRISCIKIS,"
                   " DOGRULAMA, YIL, AY, GUN, SAAT, DAKIKA, SANIYE, OKUNMA, SERINO)"
                   " VALUES (1000, NEW.AILE, NEW.SLOT, NEW.KULLANICINO, NEW.GIRISCIKIS,"
                   " NEW.DOGRULAMA, NEW.YIL, NEW.AY, NEW.GUN, NEW.SAAT, NEW.DAKIKA, NEW.SANIYE,"
                   " NEW.OKUNMA, 5);"
                   " END"_s));
    TerminalJournal journal(t.db(), m_clock);
    QList<Identification> read = records({u"25"_s, u"26"_s});
    read[0].serial = 5;
    read[1].serial = 6;
    QList<qsizetype> takenAt;
    QVERIFY2(journal.stageRead(zk, 2, read, nullptr, nullptr, &takenAt),
             qPrintable(journal.errorText()));
    // Not lost (the other reader holds it), not journaled twice, and the read went through.
    QCOMPARE(takenAt, QList<qsizetype>{1});
    QCOMPARE(t.scalar(u"SELECT LIST(KAYITNO) FROM (SELECT KAYITNO FROM TERMINALKAYIT"
                      " WHERE SERINO = 5)"_s)
                 .toString(),
             u"1000"_s);
    QCOMPARE(journal.pending().size(), 2);
    QVERIFY(t.exec(u"DROP TRIGGER ANOTHER_READER"_s));
    // The next read of the same records takes nothing again.
    QVERIFY(journal.stageRead(zk, 2, read, nullptr, nullptr, &takenAt));
    QCOMPARE(takenAt, QList<qsizetype>{});
    QCOMPARE(journal.pending().size(), 2);
}

void TestTerminalJournal::recordedSerialsAreKeptForAWhile()
{
    TerminalJournal journal(m_db->db(), m_clock);
    Identification record = records({u"25"_s}).first();
    record.serial = 5;
    const auto recordAll = [&] {
        for (const JournalEntry &entry : journal.pending()) {
            UnitOfWork uow(m_db->db());
            if (!TerminalJournal::retire(uow, entry.number) || !uow.commit())
                return false;
        }
        return true;
    };
    QVERIFY(journal.stageRead(zk, 2, {record}));
    QVERIFY(journal.markCleared(zk, 2));
    QVERIFY(recordAll());
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALKAYIT"_s).toInt(), 1);
    // A read taken before the clearing, journaled only now (another desk's): not taken again.
    QList<qsizetype> takenAt;
    QVERIFY(journal.stageRead(zk, 2, {record}, nullptr, nullptr, &takenAt));
    QVERIFY(takenAt.isEmpty());
    QVERIFY(journal.pending().isEmpty());

    // A terminal that numbers afresh (a reset) gives serial 5 to another record meanwhile.
    Identification other = records({u"26"_s}, 10).first();
    other.serial = 5;
    QVERIFY(journal.stageRead(zk, 2, {other}, nullptr, nullptr, &takenAt));
    QCOMPARE(takenAt, QList<qsizetype>{0});
    QCOMPARE(journal.pending().first().id, other);
    QVERIFY(journal.markCleared(zk, 2));
    QVERIFY(recordAll());

    // Ten minutes on, the next confirmation of the slot lets the kept one go.
    m_clock.set(m_clock.now().addSecs(11 * 60));
    Identification later = records({u"25"_s}, 20).first();
    later.serial = 6;
    QVERIFY(journal.stageRead(zk, 2, {later}));
    QVERIFY(journal.markCleared(zk, 2));
    QCOMPARE(m_db->scalar(u"SELECT LIST(SERINO) FROM TERMINALKAYIT"_s).toString(), u"6"_s);
}

QTEST_GUILESS_MAIN(TestTerminalJournal)
#include "tst_terminaljournal.moc"
