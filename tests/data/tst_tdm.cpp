/*
 * Opens a Tdm on a test database and checks how its two connections behave. open() attaches
 * database() and localDatabase() to the file named in the settings, so a test changes the settings
 * first. openDatabaseAt() moves only database(), and tries the port of a remote host before the
 * database is asked to attach. Failures come back as false with a text in the error string.
 */
#include "HostProbe.h"
#include "Tdm.h"
#include "TestDatabase.h"

#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTdm : public QObject
{
    Q_OBJECT
private slots:
    void opensBothConnectionsOnTheLocalFile();
    void missingFileIsReportedInTurkish();
    void localConnectionStaysWhenDatabaseMovesAndFails();
    void unreachableHostFailsAtTheProbe();
    void splitHost_data();
    void splitHost();
};

namespace {

// A loopback port with nothing listening on it.
int closedPort()
{
    // No port is named, so the system picks a free one; closing the server then leaves a number
    // nobody listens on.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    // Has to be read before close(), after which the server reports port 0.
    const int port = server.serverPort();
    server.close();
    return port;
}

// A failed query gives -1, so a closed connection cannot be mistaken for an empty table, which
// gives 0.
int countKart(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(u"SELECT COUNT(*) FROM KART"_s) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

// The row is added before Tdm opens; both connections finding it shows that they reached the same
// file.
void TestTdm::opensBothConnectionsOnTheLocalFile()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA, ADI) VALUES (1, 'Ayşe')"_s));
    Tdm tdm(t.settings());
    QString error;
    QVERIFY2(tdm.open(&error), qPrintable(error));
    QCOMPARE(countKart(tdm.database()), 1);
    QCOMPARE(countKart(tdm.localDatabase()), 1);
    // Session values start empty.
    QCOMPARE(tdm.loginAccepted, 0);
    QVERIFY(tdm.activeInstitutionCode.isEmpty());
    QCOMPARE(tdm.terminalFamily, 0);
}

void TestTdm::missingFileIsReportedInTurkish()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    t.settings().setValue(u"DatabasePath"_s, t.folder() + u"/YOK.GDB"_s);
    Tdm tdm(t.settings());
    QString error;
    QVERIFY(!tdm.open(&error));
    QVERIFY2(error.startsWith(u"Veritabanı açılamadı: "_s) && error.contains(u"YOK.GDB"_s),
             qPrintable(error));
    // The failed attempt must not have created the file either.
    QVERIFY(!QFileInfo::exists(t.folder() + u"/YOK.GDB"_s));
}

void TestTdm::localConnectionStaysWhenDatabaseMovesAndFails()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    Tdm tdm(t.settings());
    QString error;
    QVERIFY2(tdm.open(&error), qPrintable(error));

    QVERIFY(!tdm.openDatabaseAt(u"127.0.0.1"_s, t.path(), &error, closedPort()));
    // A failed move leaves database() closed; it does not go back to where it was.
    QVERIFY(!tdm.database().isOpen());
    QVERIFY(tdm.localDatabase().isOpen());
    QCOMPARE(tdm.localDatabase().databaseName(), t.path());
    QCOMPARE(countKart(tdm.localDatabase()), 0);

    // A local path that is no database fails too; the local connection is still untouched.
    QVERIFY(!tdm.openDatabaseAt(QString(), t.folder(), &error));
    QCOMPARE(countKart(tdm.localDatabase()), 0);

    // Brings database() back to the local file after the two failures. The count of 0, not -1,
    // shows that it answers queries again.
    QVERIFY2(tdm.openLocalDatabase(&error), qPrintable(error));
    QCOMPARE(countKart(tdm.database()), 0);
}

void TestTdm::unreachableHostFailsAtTheProbe()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    // Keeps the test short even where a connection attempt is dropped without a reply instead of
    // being refused.
    t.settings().setValue(u"HostConnectTimeoutMs"_s, 300);
    Tdm tdm(t.settings());
    const int port = closedPort();
    QString error;
    QVERIFY(!tdm.openDatabaseAt(u"127.0.0.1"_s, t.path(), &error, port));
    // The probe's own text, so Firebird was never asked to attach there.
    QVERIFY2(error.contains(u"Ana makinaya bağlanılamadı: 127.0.0.1, port %1"_s.arg(port)),
             qPrintable(error));
    QVERIFY2(error.contains(u"Veritabanı sunucusuna ulaşılamadı."_s), qPrintable(error));

    // The port may also be named in the host, as Firebird writes it.
    QVERIFY(!tdm.openDatabaseAt(u"127.0.0.1/%1"_s.arg(port), t.path(), &error));
    QVERIFY2(error.contains(u"port %1"_s.arg(port)), qPrintable(error));
}

void TestTdm::splitHost_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("resolved");
    // A port of 0 means that none was given, and without a number in the name 3050 is used.
    QTest::newRow("plain name") << u"sunucu"_s << 0 << u"sunucu"_s << 3050;
    QTest::newRow("given port") << u"10.0.0.5"_s << 3051 << u"10.0.0.5"_s << 3051;
    // The number after the slash is taken as the port and cut off the host.
    QTest::newRow("port in the name") << u"10.0.0.5/3055"_s << 0 << u"10.0.0.5"_s << 3055;
    // The part after the slash is no number, so it stays in the host and the port falls back to
    // 3050.
    QTest::newRow("service name stays") << u"sunucu/gds_db"_s << 0 << u"sunucu/gds_db"_s << 3050;
}

void TestTdm::splitHost()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    QFETCH(QString, host);
    QFETCH(int, resolved);
    QString gotHost;
    int gotPort = 0;
    HostProbe::splitHost(name, port, &gotHost, &gotPort);
    QCOMPARE(gotHost, host);
    QCOMPARE(gotPort, resolved);
}

QTEST_GUILESS_MAIN(TestTdm)
#include "tst_tdm.moc"
