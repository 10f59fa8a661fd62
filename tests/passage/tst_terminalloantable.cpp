// What desks ask of the lease's holder (TERMINALISTEGI), with the holder's steady clock moved by
// the test: a request lives while its desk renews it and is taken back once it stood still long
// enough by the holder's clock, whatever times the row carries; a holder that has just taken over
// honours a request it sees for the first time; the upgrade of an older database.
#include "DataModule.h"
#include "TerminalLoanRequest.h"
#include "TerminalLoans.h"
#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestTerminalLoanTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void requestLivesWhileRenewed_data();
    void requestLivesWhileRenewed();
    void holderJustTakenOverHonoursRequest();
    void confirmedOnceAndDownloadsListed();
    void olderDatabaseGetsTheTable();

private:
    std::unique_ptr<TestDatabase> m_db;
    qint64 m_clockMs = 1000;
};

void TestTerminalLoanTable::init()
{
    m_clockMs = 1000;
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
}

void TestTerminalLoanTable::cleanup()
{
    m_db.reset();
}

void TestTerminalLoanTable::requestLivesWhileRenewed_data()
{
    QTest::addColumn<qint64>("renewEveryMs"); // 0: never
    QTest::addColumn<qint64>("waitedMs");
    QTest::addColumn<QString>("rowTimes"); // an edit of the row's time by hand, or empty
    QTest::addColumn<bool>("lent");
    const qint64 stale = TerminalLoans::kStaleMs;
    QTest::newRow("renewed for a minute") << qint64(1500) << qint64(60000) << QString() << true;
    QTest::newRow("silent, just short") << qint64(0) << stale - 100 << QString() << true;
    QTest::newRow("silent long enough") << qint64(0) << stale << QString() << false;
    QTest::newRow("renewed too seldom") << stale + 500 << 3 * stale << QString() << false;
    // A desk whose clock is an hour off, or a row edited by hand: the time decides nothing.
    QTest::newRow("asked an hour ahead, silent")
        << qint64(0) << stale << u"DATEADD(1 HOUR TO CURRENT_TIMESTAMP)"_s << false;
    QTest::newRow("asked an hour back, renewed")
        << qint64(1500) << qint64(20000) << u"DATEADD(-1 HOUR TO CURRENT_TIMESTAMP)"_s << true;
}

void TestTerminalLoanTable::requestLivesWhileRenewed()
{
    QFETCH(qint64, renewEveryMs);
    QFETCH(qint64, waitedMs);
    QFETCH(QString, rowTimes);
    QFETCH(bool, lent);
    TerminalLoanRequest desk([this] { return m_db->db(); });
    QString error;
    QVERIFY2(desk.ask(u"127.0.0.2"_s, TerminalLoans::kRelease, &error), qPrintable(error));
    if (!rowTimes.isEmpty())
        QVERIFY(m_db->exec(u"UPDATE TERMINALISTEGI SET ISTEME = %1"_s.arg(rowTimes)));
    TerminalLoans holder([this] { return m_db->db(); }, [this] { return m_clockMs; });
    QCOMPARE(holder.read().lent, QSet<QString>{u"127.0.0.2"_s});
    // The holder reads at every tick of 1.5 s (and once more at the end).
    qint64 sinceRenewal = 0;
    for (qint64 t = 0; t < waitedMs; t += 100) {
        m_clockMs += 100;
        sinceRenewal += 100;
        if (renewEveryMs > 0 && sinceRenewal >= renewEveryMs) {
            QVERIFY(TerminalLoanRequest::renew(m_db->db(), desk.token()));
            sinceRenewal = 0;
        }
        if ((t + 100) % 1500 == 0 && !holder.read().lent.contains(u"127.0.0.2"_s))
            break;
    }
    const TerminalLoans::Board board = holder.read();
    QVERIFY2(board.error.isEmpty(), qPrintable(board.error));
    QCOMPARE(board.lent.contains(u"127.0.0.2"_s), lent);
    // Taken back means the row is gone: the desk's next renewal finds nothing to renew.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM TERMINALISTEGI"_s).toInt(), lent ? 1 : 0);
    QCOMPARE(TerminalLoanRequest::renew(m_db->db(), desk.token()), lent);
}

void TestTerminalLoanTable::holderJustTakenOverHonoursRequest()
{
    // The request is older than any staleness, and its counter stood still all along, but the new
    // holder has not watched it: it leaves the terminal alone until it has, for kStaleMs.
    TerminalLoanRequest desk([this] { return m_db->db(); });
    QVERIFY(desk.ask(u"COM1"_s, TerminalLoans::kRelease, nullptr));
    QVERIFY(m_db->exec(u"UPDATE TERMINALISTEGI SET ISTEME = DATEADD(-1 DAY TO CURRENT_TIMESTAMP),"
                       " ONAY = 'the-dead-holder'"_s));
    m_clockMs = 10'000'000;
    TerminalLoans next([this] { return m_db->db(); }, [this] { return m_clockMs; });
    const TerminalLoans::Board first = next.read();
    QCOMPARE(first.lent, QSet<QString>{u"COM1"_s});
    QVERIFY(first.toConfirm.isEmpty()); // confirmed before; the new holder need not again
    m_clockMs += TerminalLoans::kStaleMs - 1;
    QCOMPARE(next.read().lent.size(), 1);
    m_clockMs += 1;
    QCOMPARE(next.read().lent.size(), 0);
}

void TestTerminalLoanTable::confirmedOnceAndDownloadsListed()
{
    TerminalLoanRequest first([this] { return m_db->db(); });
    TerminalLoanRequest second([this] { return m_db->db(); });
    QVERIFY(first.ask(u"127.0.0.2"_s, TerminalLoans::kRelease, nullptr));
    QVERIFY(second.ask(u"127.0.0.3"_s, TerminalLoans::kRelease, nullptr));
    QVERIFY(second.ask(QString(), TerminalLoans::kDownload, nullptr));
    TerminalLoans holder([this] { return m_db->db(); }, [this] { return m_clockMs; });
    TerminalLoans::Board board = holder.read();
    QCOMPARE(board.lent, (QSet<QString>{u"127.0.0.2"_s, u"127.0.0.3"_s}));
    QCOMPARE(board.toConfirm.size(), 2);
    QCOMPARE(board.downloads.size(), 1);
    QVERIFY(!first.answer(u"127.0.0.2"_s)->confirmed);
    QVERIFY(holder.confirm(board.toConfirm, u"holder"_s));
    QVERIFY(holder.finishDownload(board.downloads.first(), u"holder"_s, u"bitti"_s));
    QVERIFY(first.answer(u"127.0.0.2"_s)->confirmed);
    QCOMPARE(second.answer(QString())->result, u"bitti"_s);
    board = holder.read();
    QCOMPARE(board.lent.size(), 2);
    QVERIFY(board.toConfirm.isEmpty());
    QVERIFY(board.downloads.isEmpty());
    // One desk's screen closing gives back its terminals only.
    QVERIFY(first.withdrawAll());
    QCOMPARE(holder.read().lent, QSet<QString>{u"127.0.0.3"_s});
}

void TestTerminalLoanTable::olderDatabaseGetsTheTable()
{
    QVERIFY(m_db->exec(u"DROP TABLE TERMINALISTEGI"_s));
    m_db->db().close();
    DataModule dm(m_db->settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    TerminalLoanRequest desk([&dm] { return dm.database(); });
    QVERIFY2(desk.ask(u"127.0.0.2"_s, TerminalLoans::kRelease, &error), qPrintable(error));
    TerminalLoans holder([&dm] { return dm.database(); });
    QCOMPARE(holder.read().lent.size(), 1);
}

QTEST_MAIN(TestTerminalLoanTable)
#include "tst_terminalloantable.moc"
