// The web view in the real service process: `velindo --serve` with HttpListen says where the
// view listens or why it cannot, and goes on with the passage work either way.

#include "ProgramProcesses.h"
#include "WebFixture.h"

#include <QTest>

#include <signal.h>

using namespace Qt::StringLiterals;

// Runs the program as a child process and judges it by its log lines, by what answers on the port
// and by its exit code. Each test writes HttpListen to the settings file of a fresh database and
// only then starts the process with that file. The log is waited for before the port is tried,
// because the process needs time to start. A test ends its processes with SIGTERM before cleanup
// removes the database they use.
class tst_WebService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsOrSaysWhy_data();
    void startsOrSaysWhy();
    void secondServiceOnSamePort();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void tst_WebService::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(addSampleUsers(*m_db));
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU) VALUES (1)"_s));
}

void tst_WebService::cleanup()
{
    m_db.reset();
}

void tst_WebService::startsOrSaysWhy_data()
{
    // In both listen and line, %1 becomes the port chosen when the row runs. The prefix of the
    // expected line also decides the rest of the test: "<6>" means that the view must answer,
    // "<3>" or an empty line that it must not.
    QTest::addColumn<QString>("listen"); // %1: a free port
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("line");
    QTest::newRow("loopback") << u"127.0.0.1:%1"_s << false
                              << u"<6>Web görünümü açık: http://127.0.0.1:%1"_s;
    QTest::newRow("port taken") << u"127.0.0.1:%1"_s << true
                                << u"<3>Web görünümü açılamadı: 127.0.0.1:%1 adresinde başka bir "
                                   "program dinliyor (port kullanımda)"_s;
    QTest::newRow("not an address")
        << u"sunucu"_s << false << u"<3>Web görünümü açılamadı: HttpListen ayarı"_s;
    QTest::newRow("off") << QString() << false << QString();
}

void tst_WebService::startsOrSaysWhy()
{
    QFETCH(QString, listen);
    QFETCH(bool, portTaken);
    QFETCH(QString, line);
    // Declared at this level so that it keeps the port until the test ends. It accepts no
    // connection and answers nothing.
    QTcpServer other;
    const quint16 port = freePort();
    if (portTaken)
        QVERIFY(other.listen(QHostAddress::LocalHost, port));
    // For the row "off" the setting is not written at all, rather than written empty.
    if (!listen.isEmpty())
        m_db->settings().setValue(u"HttpListen"_s, listen.arg(port));
    m_db->settings().sync();
    Service service;
    service.start(m_db->settingsFile());
    QVERIFY2(service.waitFor(u"Servis başladı"_s), qPrintable(service.read()));
    if (!line.isEmpty())
        QVERIFY2(service.waitFor(line.arg(port), 10'000), qPrintable(service.read()));
    else
        QVERIFY(!service.read().contains(u"Web görünümü"_s));
    const bool listening = line.startsWith(u"<6>"_s);
    // Status 0 covers two cases: nothing listens and the connection fails, or, for a taken port,
    // the connection stands but no answer comes within the 5 seconds.
    QCOMPARE(send(port, getRequest("/giris"), 5000).status, listening ? 200 : 0);
    if (listening)
        QVERIFY(!signIn(port, "yon").isEmpty());
    // The passage work goes on; the service ends as always.
    QCOMPARE(service.process->state(), QProcess::Running);
    ::kill(pid_t(service.pid()), SIGTERM);
    QVERIFY(service.process->waitForFinished(30'000));
    QCOMPARE(service.process->exitCode(), 0);
}

void tst_WebService::secondServiceOnSamePort()
{
    const quint16 port = freePort();
    m_db->settings().setValue(u"HttpListen"_s, u"127.0.0.1:%1"_s.arg(port));
    m_db->settings().sync();
    Service first, second;
    first.start(m_db->settingsFile());
    // The second process is started only once the first holds the port, so which of them is
    // refused is certain.
    QVERIFY2(first.waitFor(u"<6>Web görünümü açık"_s), qPrintable(first.read()));
    second.start(m_db->settingsFile());
    QVERIFY2(second.waitFor(u"başka bir program dinliyor (port kullanımda)"_s),
             qPrintable(second.read()));
    // The first still serves; the second stands by for the terminals.
    QCOMPARE(send(port, getRequest("/giris"), 5000).status, 200);
    QVERIFY2(second.waitFor(u"Terminalleri başka bir süreç yokluyor"_s), qPrintable(second.read()));
    // The second is ended first, so the first still holds the port and the terminals while it
    // stops.
    for (Service *s : {&second, &first}) {
        ::kill(pid_t(s->pid()), SIGTERM);
        QVERIFY(s->process->waitForFinished(30'000));
        QCOMPARE(s->process->exitCode(), 0);
    }
}

// No GUI application is needed in the test itself, as the service runs in processes of its own.
QTEST_GUILESS_MAIN(tst_WebService)
#include "tst_webservice.moc"
