/*
 * Runs SQL through PreparedStatements and compares the outcome with Qt's own driver on the same
 * test database. Each test builds a PreparedStatements from a function that returns the
 * connection, then passes it to one UnitOfWork after another. The store outlives the units, so a
 * statement prepared in one can serve the next. Direct calls on the test database prepare the
 * tables, act as another desk or check the result.
 */
#include "PreparedStatements.h"
#include "TestDatabase.h"
#include "UnitOfWork.h"

#include <QSqlDatabase>
#include <QtTest>

using namespace Qt::StringLiterals;

// Statements kept prepared across commits give what Qt's driver gives, bind what it binds, and
// see what other connections committed since.
class TestPreparedStatements : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valuesAsQtGivesThem_data();
    void valuesAsQtGivesThem();
    void keptAcrossCommitsAndFresh();
    void readingOnlySeesCommitsAndRefusesWrites();
    void rolledBackAndRepreparedAfterAnError();
    void followsAReopenedConnection();

private:
    // Replaced by init() for each test and each data row, so no row meets what an earlier one
    // wrote.
    std::unique_ptr<TestDatabase> m_t;
};

void TestPreparedStatements::init()
{
    m_t = std::make_unique<TestDatabase>();
    // A failure here makes Qt Test skip the test function, so the tests can use m_t without
    // checking it.
    QVERIFY2(m_t->isValid(), qPrintable(m_t->errorText()));
}

void TestPreparedStatements::cleanup()
{
    // Runs once the test function has returned, when its units and statements are already gone.
    // They must not outlive the database they work on.
    m_t.reset();
}

void TestPreparedStatements::valuesAsQtGivesThem_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // Columns of ISLEM and TERMINALKAYIT of each kind the passage path reads and writes.
    QTest::newRow("integer") << u"BANKANO"_s << QVariant(-2147483647);
    QTest::newRow("text with Turkish letters")
        << u"ACIKLAMA"_s << QVariant(u"Giriş İzni Verildi Teşekkürler"_s);
    QTest::newRow("empty text is not null") << u"ACIKLAMA"_s << QVariant(u""_s);
    QTest::newRow("null text") << u"ACIKLAMA"_s << QVariant(QString());
    // 2.75 and 1.5 have exact binary forms, so they can be compared without a tolerance.
    QTest::newRow("double") << u"UCRET"_s << QVariant(2.75);
    QTest::newRow("float") << u"FIYAT"_s << QVariant(1.5);
    QTest::newRow("date") << u"TARIH"_s << QVariant(QDate(2024, 2, 29));
    // Firebird counts days from 17 November 1858, so this date is stored as a negative number.
    QTest::newRow("date before 1858") << u"TARIH"_s << QVariant(QDate(1800, 1, 1));
    QTest::newRow("time with milliseconds") << u"GELISSAAT"_s << QVariant(QTime(23, 59, 58, 120));
    QTest::newRow("null date") << u"GIDISTARIHI"_s << QVariant(QDate());
    // The value's type differs from the column's, so binding has to convert the number to text.
    QTest::newRow("whole number into text") << u"ILGILIKISIKOD"_s << QVariant(qlonglong(42));
}

void TestPreparedStatements::valuesAsQtGivesThem()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    // A column name cannot be a bound parameter, so it is put into the text, while the value
    // itself is bound.
    const QString insert = u"INSERT INTO ISLEM (SIRAKOD, %1) VALUES (?, ?)"_s.arg(column);
    const QString select = u"SELECT %1 FROM ISLEM WHERE SIRAKOD = ?"_s.arg(column);
    PreparedStatements statements([this] { return m_t->db(); });
    {
        // Row 1 is written by the prepared statements and row 2 by Qt's driver. Both are then read
        // both ways, so a difference in binding and one in reading can each show up.
        UnitOfWork uow(statements);
        QVERIFY(uow.exec(insert, {1, value}));
        QVERIFY(uow.commit());
    }
    {
        UnitOfWork uow(m_t->db());
        QVERIFY(uow.exec(insert, {2, value}));
        QVERIFY(uow.commit());
    }
    // Each row read by both kinds: the same values of the same types.
    for (int row : {1, 2}) {
        QList<QVariantList> prepared, qt;
        UnitOfWork a(statements);
        QVERIFY(a.fetch(select, {row}, 1, &prepared));
        UnitOfWork b(m_t->db());
        QVERIFY(b.fetch(select, {row}, 1, &qt));
        QCOMPARE(prepared.size(), 1);
        QCOMPARE(qt.size(), 1);
        // The two readers are compared with each other, not with the value from the table: Qt's
        // driver is the measure.
        const QVariant mine = prepared.first().first();
        const QVariant theirs = qt.first().first();
        QCOMPARE(mine.isNull(), theirs.isNull());
        if (!theirs.isNull()) {
            // Equality of QVariant converts between number types, so an int 2 would equal a double
            // 2.0. The type therefore needs its own check.
            QCOMPARE(mine.metaType(), theirs.metaType());
            QCOMPARE(mine, theirs);
        }
    }
}

void TestPreparedStatements::keptAcrossCommitsAndFresh()
{
    // The connection is asked for through a function instead of being handed over once, which lets
    // the store follow a connection that is closed and opened again.
    PreparedStatements statements([this] { return m_t->db(); });
    const QString count = u"SELECT COUNT(*) FROM ISLEM"_s;
    for (int i = 1; i <= 3; ++i) {
        // Another connection's commit shows in the next transaction.
        QVERIFY(m_t->exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (?)"_s, {i}));
        // Begun after the outside insert. In round i the count must be i, so the kept statement
        // may not return an earlier round's result.
        UnitOfWork uow(statements);
        QList<QVariantList> rows;
        QVERIFY(uow.fetch(count, {}, 1, &rows));
        QCOMPARE(rows.first().first().toInt(), i);
        QVERIFY(uow.exec(u"INSERT INTO TERMINALKAYIT (KAYITNO, OKUNMA) VALUES (?, ?)"_s,
                         {i, QDateTime(QDate(2024, 3, 7), QTime(9, 1, 2))}));
        QVERIFY(uow.commit());
    }
    // Two different texts ran three times each. 2 instead of 6 shows that commits did not discard
    // the prepared statements.
    QCOMPARE(statements.preparedCount(), 2);
    // Qt's driver binds the same moment here, and all 3 rows match only if the prepared insert
    // stored exactly that value.
    QCOMPARE(m_t->scalar(u"SELECT COUNT(*) FROM TERMINALKAYIT WHERE OKUNMA = ?"_s,
                         {QDateTime(QDate(2024, 3, 7), QTime(9, 1, 2))})
                 .toInt(),
             3);
}

// The reading kind sees each commit of another desk as its statement runs, shares the prepared
// statements of the ordinary kind, and a write in it fails closed.
void TestPreparedStatements::readingOnlySeesCommitsAndRefusesWrites()
{
    PreparedStatements statements([this] { return m_t->db(); });
    const QString count = u"SELECT COUNT(*) FROM ISLEM"_s;
    {
        UnitOfWork reading(statements, UnitOfWork::ReadingOnly{});
        QList<QVariantList> rows;
        QVERIFY(reading.fetch(count, {}, 1, &rows));
        QCOMPARE(rows.first().first().toInt(), 0);
        QVERIFY(m_t->exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (1)"_s));
        // Emptied so that first() below can only be the row of the second fetch.
        rows.clear();
        QVERIFY(reading.fetch(count, {}, 1, &rows));
        QCOMPARE(rows.first().first().toInt(), 1);
        QVERIFY(!reading.exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (2)"_s));
        // Both fetches worked, but the refused write has marked the unit as failed, so it cannot
        // commit.
        QVERIFY(!reading.commit());
    }
    UnitOfWork uow(statements);
    QList<QVariantList> rows;
    QVERIFY(uow.fetch(count, {}, 1, &rows));
    // Only the outside insert is there, as the refused one left nothing behind. The ordinary unit
    // can then write through the same store, which makes 2.
    QCOMPARE(rows.first().first().toInt(), 1);
    QVERIFY(uow.exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (2)"_s));
    QVERIFY(uow.commit());
    QCOMPARE(m_t->scalar(count).toInt(), 2);
}

void TestPreparedStatements::rolledBackAndRepreparedAfterAnError()
{
    PreparedStatements statements([this] { return m_t->db(); });
    const QString insert = u"INSERT INTO ISLEM (SIRAKOD, ISLEMTIPI) VALUES (?, ?)"_s;
    QVERIFY(m_t->exec(u"CREATE EXCEPTION REFUSED 'refused'"_s));
    // The trigger refuses by value, so the same prepared insert works with one set of values and
    // fails with the next.
    QVERIFY(m_t->exec(u"CREATE TRIGGER REFUSE FOR ISLEM BEFORE INSERT AS BEGIN"
                      " IF (NEW.ISLEMTIPI = 'x') THEN EXCEPTION REFUSED; END"_s));
    {
        UnitOfWork uow(statements);
        QVERIFY(uow.exec(insert, {1, u"Giriş"_s}));
        QVERIFY(!uow.exec(insert, {2, u"x"_s}));
        QVERIFY(uow.errorText().contains(u"refused"_s));
        QVERIFY(!uow.commit()); // fails closed: the first insert goes too
    }
    QCOMPARE(m_t->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 0);
    // The statement failed on a trigger that is gone now; it is prepared again.
    QVERIFY(m_t->exec(u"DROP TRIGGER REFUSE"_s));
    // Repeats the very values that were refused, through the same store, so the earlier error must
    // not stick to the statement.
    UnitOfWork uow(statements);
    QVERIFY(uow.exec(insert, {2, u"x"_s}));
    QVERIFY(uow.commit());
    QCOMPARE(m_t->scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt(), 1);
}

void TestPreparedStatements::followsAReopenedConnection()
{
    PreparedStatements statements([this] { return m_t->db(); });
    const QString count = u"SELECT COUNT(*) FROM ISLEM"_s;
    {
        // Leaves a prepared statement in the store that belongs to the connection about to be
        // closed.
        UnitOfWork uow(statements);
        QVERIFY(uow.exec(count));
        QVERIFY(uow.commit());
    }
    // Copies of a QSqlDatabase share one connection, so closing this one closes it for the test
    // database and the store as well.
    QSqlDatabase db = m_t->db();
    db.close();
    {
        UnitOfWork closed(statements);
        // A unit on a closed connection does not become active and carries an error text, so a
        // caller can check it before running statements.
        QVERIFY(!closed.isActive());
        QVERIFY(!closed.errorText().isEmpty());
    }
    QVERIFY(db.open());
    QVERIFY(m_t->exec(u"INSERT INTO ISLEM (SIRAKOD) VALUES (1)"_s));
    // A Firebird statement lives only as long as its connection. The same text must therefore be
    // prepared anew here, and the count of 1 shows that it reads the reopened database.
    UnitOfWork uow(statements);
    QList<QVariantList> rows;
    QVERIFY(uow.fetch(count, {}, 1, &rows));
    QCOMPARE(rows.first().first().toInt(), 1);
}

QTEST_GUILESS_MAIN(TestPreparedStatements)
#include "tst_preparedstatements.moc"
