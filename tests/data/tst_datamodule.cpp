/*
 * Exercises how the program opens its Firebird connections: the database connection, which can be
 * pointed at another host or path, and the local one, which has to stay usable while the other
 * fails. Each case prepares a temporary database and its settings, builds a DataModule on them and
 * checks the result of opening together with the Turkish error text. Network failures are staged
 * on the loopback address, with a closed port or a listener that never answers. Further cases
 * cover the upgrade of older tables during opening and a UnitOfWork that must keep nothing once a
 * statement has failed.
 */
#include "DataModule.h"
#include "HostProbe.h"
#include "TestDatabase.h"
#include "UnitOfWork.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;

// init() runs before each test function and each data row. It has to set the pattern anew every
// time, because Qt Test forgets it when the function ends.
class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    // A connection removed while a copy of it is still held breaks that copy's queries.
    void init() { QTest::failOnWarning(QRegularExpression(u"removeDatabase"_s)); }
    void opensBothConnectionsOnTheLocalFile();
    void endsBackupLeftByACrash();
    void missingFileIsReportedInTurkish();
    void localConnectionStaysWhenDatabaseMovesAndFails();
    void unreachableHostFailsAtTheProbe();
    void silentHostFailsWithinTheTimeout();
    void splitHost_data();
    void splitHost();
    void openErrorNamesTheCause_data();
    void openErrorNamesTheCause();
    void journalOfAnEarlierVersionGetsItsColumns();
    void journalHoldingDuplicatesOpensWithoutItsKey();
    void unitOfWorkFailsClosed_data();
    void unitOfWorkFailsClosed();
};

namespace {

// A loopback port with nothing listening on it.
int closedPort()
{
    // Listening without a port number lets the system pick a free one. The number has to be read
    // before close(), after which serverPort() returns 0.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const int port = server.serverPort();
    server.close();
    return port;
}

// Returns -1 when the query fails, so a closed or broken connection cannot be mistaken for an
// empty table; the checks for 0 below rely on that.
int countKart(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(u"SELECT COUNT(*) FROM KART"_s) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

// One committed row is counted through both connections, which shows that each of them is open and
// reaches the same file.
void TestDataModule::opensBothConnectionsOnTheLocalFile()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA, ADI) VALUES (1, 'Ayşe')"_s));
    DataModule dm(t.settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    QCOMPARE(countKart(dm.database()), 1);
    QCOMPARE(countKart(dm.localDatabase()), 1);
    // Session values start empty.
    QCOMPARE(dm.session().loginAccepted, false);
    QVERIFY(dm.session().activeInstitutionCode.isEmpty());
    QCOMPARE(dm.session().terminalFamily, TerminalFamily::None);
}

void TestDataModule::endsBackupLeftByACrash()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // From here Firebird leaves the main file unchanged and writes changes to a separate delta
    // file. That state is recorded in the database, so it outlasts the connection closed below.
    QVERIFY(t.exec(u"ALTER DATABASE BEGIN BACKUP"_s));
    t.db().close(); // as if the program had died during the copy
    DataModule dm(t.settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    QSqlQuery q(dm.database());
    // State 0 means normal operation, so opening has to have merged the changes back and ended the
    // backup.
    QVERIFY(q.exec(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(!DataModule::endLeftoverBackup(dm.database())); // nothing left to end
}

void TestDataModule::missingFileIsReportedInTurkish()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    // The path is changed before the DataModule is built, so its very first opening meets the
    // missing file.
    t.settings().setValue(u"DatabasePath"_s, t.folder() + u"/YOK.GDB"_s);
    DataModule dm(t.settings());
    QString error;
    QVERIFY(!dm.open(&error));
    QVERIFY2(error.startsWith(u"Veritabanı açılamadı: "_s) && error.contains(u"YOK.GDB"_s),
             qPrintable(error));
    // The failed opening must not leave a new file behind, which a later start would find in place
    // of the lost database.
    QVERIFY(!QFileInfo::exists(t.folder() + u"/YOK.GDB"_s));
}

void TestDataModule::localConnectionStaysWhenDatabaseMovesAndFails()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    DataModule dm(t.settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));

    // The closed port makes the move fail. The database connection then ends up closed instead of
    // staying on its old target, so work meant for the new host cannot go to the local file
    // unnoticed.
    QVERIFY(!dm.openDatabaseAt(u"127.0.0.1"_s, t.path(), &error, closedPort()));
    QVERIFY(!dm.database().isOpen());
    QVERIFY(dm.localDatabase().isOpen());
    QCOMPARE(dm.localDatabase().databaseName(), t.path());
    QCOMPARE(countKart(dm.localDatabase()), 0);

    // A local path that is no database fails too; the local connection is still untouched.
    QVERIFY(!dm.openDatabaseAt(QString(), t.folder(), &error));
    QCOMPARE(countKart(dm.localDatabase()), 0);

    // Brings the database connection back to the local file; the count through database() is 0 and
    // no longer the -1 of a closed connection.
    QVERIFY2(dm.openLocalDatabase(&error), qPrintable(error));
    QCOMPARE(countKart(dm.database()), 0);
}

void TestDataModule::unreachableHostFailsAtTheProbe()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    // Set before the DataModule is built and kept short, so a probe that has to wait does not hold
    // up the run.
    t.settings().setValue(u"HostConnectTimeoutMs"_s, 300);
    DataModule dm(t.settings());
    const int port = closedPort();
    QString error;
    QVERIFY(!dm.openDatabaseAt(u"127.0.0.1"_s, t.path(), &error, port));
    // The probe's own text, so Firebird was never asked to attach there.
    QVERIFY2(error.contains(u"Ana makinaya bağlanılamadı: 127.0.0.1, port %1"_s.arg(port)),
             qPrintable(error));
    QVERIFY2(error.contains(u"Veritabanı sunucusuna ulaşılamadı."_s), qPrintable(error));

    // The port may also be named in the host, as Firebird writes it.
    QVERIFY(!dm.openDatabaseAt(u"127.0.0.1/%1"_s.arg(port), t.path(), &error));
    QVERIFY2(error.contains(u"port %1"_s.arg(port)), qPrintable(error));
}

// A host that accepts the connection and then never says a word: Firebird alone would wait for
// minutes; the attach gives up after the settings' time and says so.
void TestDataModule::silentHostFailsWithinTheTimeout()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    t.settings().setValue(u"HostConnectTimeoutMs"_s, 300);
    DataModule dm(t.settings());
    QString error;
    // Opening succeeds first, so there is a working database connection that the failed move has
    // to close and a local one that has to survive.
    QVERIFY2(dm.open(&error), qPrintable(error));
    QTcpServer silent; // the kernel accepts for it while this thread waits
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // The TCP connection is established here, so the probe alone cannot detect the failure; only
    // the time limit on the attach ends the wait. The text checked next, that there was no answer,
    // differs from the one for a refused connection.
    QVERIFY(!dm.openDatabaseAt(u"127.0.0.1"_s, t.path(), &error, silent.serverPort()));
    QVERIFY2(error.contains(u"yanıt vermedi"_s), qPrintable(error));
    QVERIFY2(error.contains(u"Veritabanı sunucusuna ulaşılamadı."_s), qPrintable(error));
    QVERIFY(!dm.database().isOpen());
    QCOMPARE(countKart(dm.localDatabase()), 0);
}

void TestDataModule::splitHost_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("resolved");
    QTest::newRow("plain name") << u"sunucu"_s << 0 << u"sunucu"_s << 3050;
    QTest::newRow("given port") << u"10.0.0.5"_s << 3051 << u"10.0.0.5"_s << 3051;
    QTest::newRow("port in the name") << u"10.0.0.5/3055"_s << 0 << u"10.0.0.5"_s << 3055;
    QTest::newRow("service name stays") << u"sunucu/gds_db"_s << 0 << u"sunucu/gds_db"_s << 3050;
}

void TestDataModule::splitHost()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    QFETCH(QString, host);
    QFETCH(int, resolved);
    QString gotHost;
    // Starts at 0, which no row expects, so a port that is never written fails the comparison.
    int gotPort = 0;
    HostProbe::splitHost(name, port, &gotHost, &gotPort);
    QCOMPARE(gotHost, host);
    QCOMPARE(gotPort, resolved);
}

void TestDataModule::openErrorNamesTheCause_data()
{
    // Texts as Firebird gives them for each case.
    QTest::addColumn<QString>("databaseText");
    // An empty cause means that no explanation is known and the database's own message has to
    // stand alone.
    QTest::addColumn<QString>("cause");
    QTest::newRow("not a database")
        << u"file /d/DERNAMO.GDB is not a valid database Error opening database"_s
        << u"Dosya bir veritabanı değil ya da bozuk."_s;
    // Another message with the same cause as the row before: a file too short to be a database is
    // reported in the same words as one with foreign content.
    QTest::newRow("empty file") << u"I/O error during \"read\" operation for file \"/d/x\" - "
                                   "File size is less than expected Error opening database"_s
                                << u"Dosya bir veritabanı değil ya da bozuk."_s;
    QTest::newRow("held in the other server mode")
        << u"Database already opened with engine instance, incompatible with current"_s
        << u"Veritabanı başka bir program tarafından kullanılıyor: başka ayarlarla çalışan bir "
           "Firebird sunucusu ya da Firebird'ün kendi araçlarından biri onu açık tutuyor. Firebird "
           "araçlarını programın ayarlarıyla çalıştırmak için: velindo --firebird-env"_s;
    QTest::newRow("read-only file")
        << u"no permission for read-write access to database /d/DERNAMO.GDB"_s
        << u"Dosya salt okunur; program veritabanına yazamaz."_s;
    QTest::newRow("lock folder not writable")
        << u"operating system directive access failed - Permission denied - /tmp/firebird/"_s
        << u"Bu kullanıcının dosyaya erişim izni yok."_s;
    QTest::newRow("server not reached")
        << u"Unable to complete network request to host \"10.0.0.9\"."_s
        << u"Veritabanı sunucusuna ulaşılamadı."_s;
    QTest::newRow("unknown text") << u"something else"_s << QString();
}

void TestDataModule::openErrorNamesTheCause()
{
    QFETCH(QString, databaseText);
    QFETCH(QString, cause);
    const QString text = DataModule::openErrorText(u"/d/DERNAMO.GDB"_s, databaseText);
    // The cause brings its own blank line with it, so with an unknown message nothing is left
    // between the path and the database's text, not even an empty paragraph.
    const QString expected = cause.isEmpty() ? QString() : cause + u"\n\n"_s;
    QCOMPARE(text, u"Veritabanı açılamadı: /d/DERNAMO.GDB\n\n%1Veritabanının mesajı: %2"_s
                       .arg(expected, databaseText));
}

// Turns a new database back into an older one by dropping columns, then expects open() to add them
// again without touching the rows. The index has to go first, because Firebird refuses to drop a
// column that an index still uses.
void TestDataModule::journalOfAnEarlierVersionGetsItsColumns()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // The journal as an earlier version made it, with a record still waiting in it.
    QVERIFY(t.exec(u"DROP INDEX TERMINALKAYIT_SERINO"_s));
    QVERIFY(t.exec(u"ALTER TABLE TERMINALKAYIT DROP OKUNMA"_s));
    QVERIFY(t.exec(u"ALTER TABLE TERMINALKAYIT DROP KAYDEDILDI"_s));
    QVERIFY(t.exec(u"ALTER TABLE TERMINALKAYIT DROP SERINO"_s));
    QVERIFY(t.exec(u"INSERT INTO TERMINALKAYIT (KAYITNO, AILE, SLOT) VALUES (1, 1, 1)"_s));
    // Program users from before roles, who stay administrators.
    QVERIFY(t.exec(u"ALTER TABLE PERSONEL DROP YETKI"_s));
    QVERIFY(t.exec(u"INSERT INTO PERSONEL (SIRA, KULLANICI) VALUES (1, 'ali')"_s));
    t.db().close();
    {
        DataModule dm(t.settings());
        QString error;
        QVERIFY2(dm.open(&error), qPrintable(error));
        // Declared after dm and so destroyed before it, while the connection it works on still
        // exists.
        QSqlQuery q(dm.database());
        QVERIFY2(q.exec(u"SELECT KAYITNO, OKUNMA, KAYDEDILDI, SERINO FROM TERMINALKAYIT"_s),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // The old row gets no invented values: a reading time or serial number that was never
        // recorded stays null.
        QVERIFY(q.value(1).isNull());
        QVERIFY(q.value(3).isNull());
        QVERIFY(dm.openWarnings().isEmpty());
        // The key is there: a second row with the same serial on the slot is refused, a
        // second one without a serial is not.
        QVERIFY(q.exec(u"INSERT INTO TERMINALKAYIT (KAYITNO, AILE, SLOT, SERINO) VALUES"
                       " (2, 1, 1, 7)"_s));
        QVERIFY(q.exec(u"INSERT INTO TERMINALKAYIT (KAYITNO, AILE, SLOT) VALUES (3, 1, 1)"_s));
        QVERIFY(!q.exec(u"INSERT INTO TERMINALKAYIT (KAYITNO, AILE, SLOT, SERINO) VALUES"
                        " (4, 1, 1, 7)"_s));
        // Leaves only the row of the older version, so the second start below meets the upgraded
        // table with its original content.
        QVERIFY(q.exec(u"DELETE FROM TERMINALKAYIT WHERE KAYITNO > 1"_s));
        QVERIFY2(q.exec(u"SELECT YETKI FROM PERSONEL WHERE SIRA = 1"_s),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        // The null is the point: the added column marks this user as one from before roles, and no
        // role is filled in.
        QVERIFY(q.value(0).isNull());
    }
    // A second start finds nothing to add.
    DataModule again(t.settings());
    // Adding a column or index that already exists is an error in Firebird, so opening has to look
    // before it adds. The call also shows that the error pointer may be null.
    QVERIFY(again.open(nullptr));
}

void TestDataModule::journalHoldingDuplicatesOpensWithoutItsKey()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // Rows the key would refuse, left by a hand or a version without the key.
    QVERIFY(t.exec(u"DROP INDEX TERMINALKAYIT_SERINO"_s));
    // The two rows differ only in KAYITNO and share AILE 1, SLOT 1 and SERINO 7, the combination
    // the key allows once.
    for (int number : {1, 2})
        QVERIFY(t.exec(u"INSERT INTO TERMINALKAYIT (KAYITNO, AILE, SLOT, SERINO)"
                       " VALUES (?, 1, 1, 7)"_s,
                       {number}));
    t.db().close();
    {
        DataModule dm(t.settings());
        QString error;
        QVERIFY2(dm.open(&error), qPrintable(error));
        const QStringList warnings = dm.openWarnings();
        // Duplicates do not stop the opening. They lead to a single warning that ends with the
        // values concerned and the number of rows, so the user can find them.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(u"Terminal kayıtları günlüğüne (TERMINALKAYIT)"_s)
                     && warnings.first().endsWith(u"AILE 1, SLOT 1, SERINO 7 (2 satır)"_s),
                 qPrintable(warnings.first()));
        QSqlQuery q(dm.database());
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM TERMINALKAYIT"_s) && q.next());
        // Both rows are still there: opening reports duplicates but leaves it to a person to
        // decide which one goes.
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(q.exec(u"DELETE FROM TERMINALKAYIT WHERE KAYITNO = 2"_s));
    }
    // Once the duplicate is gone the next opening adds the key.
    DataModule again(t.settings());
    QVERIFY(again.open(nullptr));
    QVERIFY(again.openWarnings().isEmpty());
    QSqlQuery q(again.database());
    // KAYITNO 3 is new, but the other three values equal those of the remaining row, so the
    // refusal shows that the key is back.
    QVERIFY(
        !q.exec(u"INSERT INTO TERMINALKAYIT (KAYITNO, AILE, SLOT, SERINO) VALUES (3, 1, 1, 7)"_s));
}

// The two rows fail at different stages: the first while its text is converted to a number, the
// second already while it is prepared, because the table does not exist. Either has to mark the
// unit as failed.
void TestDataModule::unitOfWorkFailsClosed_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("refused statement") << u"INSERT INTO KART (SIRA) VALUES ('no number')"_s;
    QTest::newRow("statement that cannot be prepared") << u"INSERT INTO NO_SUCH_TABLE VALUES (1)"_s;
}

void TestDataModule::unitOfWorkFailsClosed()
{
    QFETCH(QString, failing);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    {
        // The block ends the unit before the rows are counted on the same connection, so the count
        // shows what is left after its end.
        UnitOfWork work(t.db());
        QVERIFY(work.exec(u"INSERT INTO KART (SIRA) VALUES (1)"_s));
        QVERIFY(!work.exec(failing));
        // A later statement that works does not make the unit whole again.
        QVERIFY(work.exec(u"INSERT INTO KART (SIRA) VALUES (2)"_s));
        QVERIFY(work.hasFailed());
        QVERIFY(!work.commit());
        QVERIFY(!work.errorText().isEmpty());
    }
    // Neither row 1, inserted before the failure, nor row 2, inserted after it, may remain.
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
