/*
 * Runs statements through SqlRunner against a Firebird test database and checks both what the
 * operator sees and what the tables hold. Every test starts from a new TestDatabase and a
 * DataModule opened on its settings. The runner works on the DataModule's connection, while rows
 * are prepared and checked through the TestDatabase's own connection, so a check sees only what
 * was committed. A statement is started by run() or upgrade() and ends with the finished signal,
 * whose first argument tells success. Texts shown on the way gather in ScriptedDialogs.
 */
#include "DataModule.h"
#include "ScriptedDialogs.h"
#include "SqlRunner.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSqlRunner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyBoxRunsNothing_data();
    void emptyBoxRunsNothing();
    void selectShowsItsRowsAPageAtATime();
    void statementIsCommittedAtOnce();
    void rejectedStatementCommitsNothing_data();
    void rejectedStatementCommitsNothing();
    void upgradeAddsThePriceOnce();
    void longStatementCanBeStopped_data();
    void longStatementCanBeStopped();

private:
    // Runs `sql` and waits for its end; the value finished() gave.
    bool runAndWait(SqlRunner &runner, const QString &sql);
    int passageColumns();

    // Declared before m_dm, so by member order too the module is destroyed before the database it
    // is opened on.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
};

void TestSqlRunner::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QVERIFY(m_dm->open(nullptr));
    m_dialogs.clear();
}

void TestSqlRunner::cleanup()
{
    // The module goes first, because it was opened on the database that the next line takes away.
    m_dm.reset();
    m_db.reset();
}

bool TestSqlRunner::runAndWait(SqlRunner &runner, const QString &sql)
{
    // The spy is attached before run(), so even an immediate finish is caught. A refused start, a
    // wait of more than 60 seconds and a failed statement all give false.
    QSignalSpy finished(&runner, &SqlRunner::finished);
    if (!runner.run(sql))
        return false;
    if (!finished.wait(60000))
        return false;
    return finished.first().first().toBool();
}

// Counts the columns from the result's description, so it works on an empty ISLEM as well. The
// query is new on each call and so meets the table as it is now.
int TestSqlRunner::passageColumns()
{
    QSqlQuery query(m_db->db());
    query.exec(u"SELECT FIRST 1 * FROM ISLEM"_s);
    return query.record().count();
}

void TestSqlRunner::emptyBoxRunsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks and lines") << u"  \n\t \n"_s;
}

void TestSqlRunner::emptyBoxRunsNothing()
{
    QFETCH(QString, text);
    SqlRunner runner(m_dm->database(), m_dialogs);
    // A refused start is known from the return value and the text is already there, so there is no
    // finished signal to wait for.
    QVERIFY(!runner.run(text));
    QVERIFY(!runner.isRunning());
    QCOMPARE(m_dialogs.texts(), QStringList{SqlRunner::emptyText()});
}

void TestSqlRunner::selectShowsItsRowsAPageAtATime()
{
    QVERIFY(m_db->exec(u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
                       "I = I + 1; INSERT INTO ISLEM (SIRAKOD, ILGILIKISIAD, TARIH, KONU) "
                       "VALUES (:I, 'Şükrü', '2026-03-01', 'Giriş İzni'); END END"_s));
    SqlRunner runner(m_dm->database(), m_dialogs);
    // The ordering matters for a later check: row n of the grid then holds SIRAKOD n + 1.
    QVERIFY(runAndWait(runner, u"SELECT SIRAKOD, ILGILIKISIAD, TARIH, KONU\nFROM ISLEM\n"
                               "ORDER BY SIRAKOD"_s));
    SqlResultModel &result = runner.result();
    QCOMPARE(result.rowCount(), SqlResultModel::kPageSize);
    QCOMPARE(result.columnCount(), 4);
    QCOMPARE(result.headerData(1, Qt::Horizontal).toString(), u"ILGILIKISIAD"_s);
    QCOMPARE(result.index(0, 1).data().toString(), u"Şükrü"_s);
    // The model gives dates as day.month.year, so 2026-03-01 is read back as 01.03.2026.
    QCOMPARE(result.index(0, 2).data().toString(), u"01.03.2026"_s);
    QCOMPARE(result.index(0, 3).data().toString(), u"Giriş İzni"_s);
    QVERIFY(result.canFetchMore());

    // Further rows arrive later through rowsInserted, so the spy must exist before fetchMore() is
    // called.
    QSignalSpy inserted(&result, &QAbstractItemModel::rowsInserted);
    result.fetchMore();
    QVERIFY(inserted.wait(60000));
    QCOMPARE(result.rowCount(), 2 * SqlResultModel::kPageSize);
    // The last row carrying twice the page size shows that the second page continues the first,
    // with no row skipped or repeated.
    QCOMPARE(result.index(2 * SqlResultModel::kPageSize - 1, 0).data().toInt(),
             2 * SqlResultModel::kPageSize);
    // "Commit" ends the cursor; the rows read stay.
    runner.commit();
    QVERIFY(!result.canFetchMore());
    QCOMPARE(result.rowCount(), 2 * SqlResultModel::kPageSize);
    QVERIFY(m_dialogs.texts().isEmpty());

    // Beyond the limit nothing more is read, however far the grid scrolls.
    runner.setRowLimit(300);
    QVERIFY(runAndWait(runner, u"SELECT SIRAKOD FROM ISLEM"_s));
    QSignalSpy more(&result, &QAbstractItemModel::rowsInserted);
    result.fetchMore();
    QVERIFY(more.wait(60000));
    // The first page and one more fetch reach the limit, and reading stops at 300 although the
    // table holds 1000 rows.
    QCOMPARE(result.rowCount(), 300);
    QVERIFY(!result.canFetchMore());
    QVERIFY(runner.summary().contains(u"300"_s));
}

void TestSqlRunner::statementIsCommittedAtOnce()
{
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, ADI) VALUES (1, 'Eski')"_s));
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, ADI) VALUES (2, 'Eski')"_s));
    SqlRunner runner(m_dm->database(), m_dialogs);
    QVERIFY(runAndWait(runner, u"UPDATE KART\nSET ADI = 'Yeni'\nWHERE SIRA = 2"_s));
    QVERIFY(runner.summary().contains(u"1 satır"_s));
    // Another connection sees it at once: it is committed.
    QCOMPARE(m_db->scalar(u"SELECT ADI FROM KART WHERE SIRA = 2"_s).toString(), u"Yeni"_s);
    // The untouched first row shows that the WHERE on the statement's third line took effect.
    QCOMPARE(m_db->scalar(u"SELECT ADI FROM KART WHERE SIRA = 1"_s).toString(), u"Eski"_s);
    QVERIFY(m_dialogs.texts().isEmpty());
}

void TestSqlRunner::rejectedStatementCommitsNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("databaseText");
    QTest::newRow("syntax") << u"UPDATE KART SET"_s << u"SQL error code = -104"_s;
    QTest::newRow("missing table") << u"DELETE FROM YOKTABLO"_s << u"YOKTABLO"_s;
    // Rows inserted before the failing one go too.
    QTest::newRow("fails half way")
        << u"INSERT INTO KART (SIRA) SELECT 10 / (3 - SIRA) FROM KART"_s << u"divide"_s;
}

void TestSqlRunner::rejectedStatementCommitsNothing()
{
    QFETCH(QString, sql);
    QFETCH(QString, databaseText);
    // With SIRA 1 to 4, 10 / (3 - SIRA) gives 5 and 10 for the first two rows and divides by zero
    // at 3. A count still at 4 means that no inserted row survived.
    for (int sira = 1; sira <= 4; ++sira)
        QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA) VALUES (?)"_s, {sira}));
    SqlRunner runner(m_dm->database(), m_dialogs);
    QVERIFY(!runAndWait(runner, sql));
    QCOMPARE(m_dialogs.texts().size(), 1);
    QVERIFY2(m_dialogs.texts().first().contains(databaseText, Qt::CaseInsensitive),
             qPrintable(m_dialogs.texts().first()));
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 4);
}

void TestSqlRunner::upgradeAddsThePriceOnce()
{
    SqlRunner runner(m_dm->database(), m_dialogs);
    // An upgraded database already has ISLEM.FIYAT: the database's message, nothing changed.
    const int columns = passageColumns();
    QSignalSpy finished(&runner, &SqlRunner::finished);
    QVERIFY(runner.upgrade());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_dialogs.texts().size(), 1);
    QVERIFY2(m_dialogs.texts().first().contains(u"FIYAT"_s), qPrintable(m_dialogs.texts().first()));
    QCOMPARE(passageColumns(), columns);

    // A database of an older version gets the column.
    QVERIFY(m_db->exec(u"ALTER TABLE ISLEM DROP FIYAT"_s));
    m_dialogs.clear();
    // The spy serves both upgrades. Without clearing it, first() would still give the result of
    // the refused one.
    finished.clear();
    QVERIFY(runner.upgrade());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(m_dialogs.texts().isEmpty());
    // One column was dropped and one added, so the count is back at its starting value.
    QCOMPARE(passageColumns(), columns);
}

void TestSqlRunner::longStatementCanBeStopped_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("endless block") << u"EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN "
                                      "WHILE (I >= 0) DO I = I + 1; END"_s;
    // COUNT must go through the whole cross join before it yields its first row. With 200 fields
    // that would be 200 to the fourth power, 1.6 billion combinations.
    QTest::newRow("endless select") << u"SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, "
                                       "RDB$FIELDS C, RDB$FIELDS D"_s;
}

void TestSqlRunner::longStatementCanBeStopped()
{
    QFETCH(QString, sql);
    SqlRunner runner(m_dm->database(), m_dialogs);
    QSignalSpy finished(&runner, &SqlRunner::finished);
    QVERIFY(runner.run(sql));
    QVERIFY(runner.isRunning());
    // The window's thread is free meanwhile: a second statement is refused, not queued.
    QVERIFY(!runner.run(u"SELECT 1 FROM RDB$DATABASE"_s));
    runner.stop();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!runner.isRunning());
    // The list holds this one text, so the refused second statement showed no box of its own.
    QCOMPARE(m_dialogs.texts(), QStringList{u"Komut durduruldu."_s});
    // The screen goes on working.
    m_dialogs.clear();
    QVERIFY(runAndWait(runner, u"SELECT 1 FROM RDB$DATABASE"_s));
    QCOMPARE(runner.result().rowCount(), 1);
}

QTEST_GUILESS_MAIN(TestSqlRunner)
#include "tst_sqlrunner.moc"
