/*
 * Checks the SMS gateway client from the address setting to the returned answer. Endpoint building
 * and answer parsing are tested on plain values, while sending goes to a local server whose
 * behaviour is chosen per test. The rule running through the sending tests is that a failure of
 * any kind tested gives an empty answer, and the server's request count tells whether the message
 * had gone out before that.
 */
#include "GatewayServer.h"
#include "HttpPost.h"
#include "SmsGateway.h"

#include "AppSettings.h"

#include <QTemporaryDir>

#include <QtTest>

// QTest::addColumn and QFETCH store values by meta type, so the enum has to be known to Qt before
// it can be a column.
Q_DECLARE_METATYPE(GatewayServer::Behaviour)

namespace {
// The order is user, password, dealer code.
const SmsCredentials kAccount{u"abc"_s, u"gizli"_s, u"12"_s};
// Long enough that a slow machine never runs out of it on a request that is answered.
constexpr int kPatientMs = 60000;
} // namespace

class TestSmsGateway : public QObject
{
    Q_OBJECT
private slots:
    void endpointFromTheSetting_data();
    void endpointFromTheSetting();
    void postsTheDocumentToTheGatewayPath();
    void gatewayOfTheSettings();
    void badGatewayGivesAnEmptyAnswer_data();
    void badGatewayGivesAnEmptyAnswer();
    void noAddressSendsNothing();
    void answerIsReadToItsEnd_data();
    void answerIsReadToItsEnd();
};

// An accepted setting keeps only scheme, host and port and always gets the fixed path; a rejected
// one is written as an empty endpoint.
void TestSmsGateway::endpointFromTheSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("endpoint");
    const QString path = u"/httppost/requestxml.aspx"_s;
    QTest::newRow("scheme, host and port")
        << u"http://gateway.example:8080"_s << u"http://gateway.example:8080"_s + path;
    QTest::newRow("https") << u"https://sms.example"_s << u"https://sms.example"_s + path;
    // Without a scheme, http is assumed.
    QTest::newRow("bare host") << u"sms.example"_s << u"http://sms.example"_s + path;
    QTest::newRow("bare host and port") << u"sms.example:81"_s << u"http://sms.example:81"_s + path;
    // The login u:p, the path /eski/yol, the query and the fragment all go; only http and
    // sms.example are left.
    QTest::newRow("path, query and login dropped")
        << u"http://u:p@sms.example/eski/yol?a=1#x"_s << u"http://sms.example"_s + path;
    QTest::newRow("blanks around") << u"  sms.example  "_s << u"http://sms.example"_s + path;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("another scheme") << u"ftp://sms.example"_s << QString();
    QTest::newRow("no host") << u"http://"_s << QString();
}

void TestSmsGateway::endpointFromTheSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, endpoint);
    const QUrl url = SmsGateway::endpointFor(setting);
    // An invalid URL is mapped to an empty string, so accepted and rejected settings can share one
    // column.
    QCOMPARE(url.isValid() ? url.toString() : QString(), endpoint);
}

// The texts are sent with outer blanks but the expected body is built without them, so they must
// be trimmed on the way. The ş in the answer shows that it is decoded as UTF-8.
void TestSmsGateway::postsTheDocumentToTheGatewayPath()
{
    GatewayServer server(GatewayServer::Behaviour::Answer, "<Sonuc>Tamam ş</Sonuc>");
    SmsGateway gateway(SmsGateway::endpointFor(server.address()), kPatientMs);
    QCOMPARE(gateway.send(kAccount, u" Merhaba & hoşça kal "_s, u" 0532 1 "_s),
             u"<Sonuc>Tamam ş</Sonuc>"_s);
    QCOMPARE(server.requests().size(), 1);
    const GatewayServer::Request &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/httppost/requestxml.aspx"));
    QCOMPARE(request.body, smsRequestBody(kAccount, u"Merhaba & hoşça kal"_s, u"0532 1"_s));
    // A second message is a request of its own.
    QCOMPARE(gateway.send(kAccount, u"ikinci"_s, u"1"_s), u"<Sonuc>Tamam ş</Sonuc>"_s);
    // One send makes exactly one request, and the same gateway object can be used again.
    QCOMPARE(server.requests().size(), 2);
}

void TestSmsGateway::gatewayOfTheSettings()
{
    GatewayServer server(GatewayServer::Behaviour::Silent);
    // Keeps the settings file in a directory of its own, which is deleted when the test ends.
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    // A bare host and port; the limit of the settings ends the silent server's request.
    settings.setValue(u"SmsGatewayUrl"_s, u"127.0.0.1:%1"_s.arg(QUrl(server.address()).port()));
    settings.setValue(u"SmsGatewayTimeoutMs"_s, 1500);
    const std::unique_ptr<SmsGateway> gateway = SmsGateway::fromSettings(settings);
    QCOMPARE(gateway->endpoint().scheme(), u"http"_s);
    QCOMPARE(gateway->send(kAccount, u"merhaba"_s, u"5"_s), QString());
    // The request did arrive, so the empty answer comes from the time limit and not from a failed
    // connection.
    QCOMPARE(server.requests().size(), 1);
}

void TestSmsGateway::badGatewayGivesAnEmptyAnswer_data()
{
    using B = GatewayServer::Behaviour;
    QTest::addColumn<B>("behaviour");
    QTest::addColumn<bool>("refused");
    // The behaviour plays no part here: the request goes to a refused address, not to this server.
    QTest::newRow("refused connection") << B::Answer << true;
    QTest::newRow("HTTP error") << B::HttpError << false;
    QTest::newRow("never answers") << B::Silent << false;
    QTest::newRow("answers a byte at a time") << B::Trickle << false;
    QTest::newRow("closes the connection") << B::Close << false;
    QTest::newRow("answers garbage") << B::Garbage << false;
    QTest::newRow("answer too large") << B::Huge << false;
}

void TestSmsGateway::badGatewayGivesAnEmptyAnswer()
{
    QFETCH(GatewayServer::Behaviour, behaviour);
    QFETCH(bool, refused);
    GatewayServer server(behaviour);
    // The silent and the trickling server are ended by the limit, not by the test; it is long
    // enough for the server to have read the request on a busy machine.
    const bool hangs = behaviour == GatewayServer::Behaviour::Silent
                       || behaviour == GatewayServer::Behaviour::Trickle;
    SmsGateway gateway(SmsGateway::endpointFor(refused ? refusedAddress() : server.address()),
                       hangs ? 1500 : kPatientMs);
    QCOMPARE(gateway.send(kAccount, u"merhaba"_s, u"5"_s), QString());
    // Except for the refused connection, the server has read one request, so the failure lies in
    // the answer. A second attempt would make this 2.
    QCOMPARE(server.requests().size(), refused ? 0 : 1);
}

void TestSmsGateway::noAddressSendsNothing()
{
    SmsGateway gateway(SmsGateway::endpointFor(QString()), kPatientMs);
    QCOMPARE(gateway.send(kAccount, u"merhaba"_s, u"5"_s), QString());
}

// A row gives the bytes received so far and whether the server has closed. "complete" means that
// waiting for more bytes is pointless, not that the answer is good: several rows are complete and
// have no body.
void TestSmsGateway::answerIsReadToItsEnd_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("body"); // "-" for none
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    // Three bytes are announced and six are there, so the body is abc and the rest is ignored.
    QTest::newRow("length") << ok + "Content-Length: 3\r\n\r\nabcdef" << false << true
                            << QByteArray("abc");
    // This row and the next hold the same 3 of 9 bytes. While the connection is open the rest may
    // still come; once it is closed the answer is final and has no body.
    QTest::newRow("length not yet there")
        << ok + "Content-Length: 9\r\n\r\nabc" << false << false << QByteArray("-");
    QTest::newRow("cut short by the server")
        << ok + "Content-Length: 9\r\n\r\nabc" << true << true << QByteArray("-");
    // Chunks of 3 and 2 bytes give abc and de, the extension ";x" is skipped, and the chunk of
    // size 0 ends the body: abcde.
    QTest::newRow("chunked") << ok + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x\r\nde\r\n0\r\n\r\n"
                             << false << true << QByteArray("abcde");
    QTest::newRow("chunk size no number") << ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n"
                                          << false << true << QByteArray("-");
    // Without a length only the close marks the end, so the same bytes are a full body here and
    // unfinished in the next row.
    QTest::newRow("no length, up to the close")
        << ok + "\r\nabc" << true << true << QByteArray("abc");
    QTest::newRow("no length, still open") << ok + "\r\nabc" << false << false << QByteArray("-");
    // An error status settles the matter at once, without a length or a close.
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n") << false << true
                               << QByteArray("-");
    QTest::newRow("negative length") << ok + "Content-Length: -1\r\n\r\n"
                                     << false << true << QByteArray("-");
    QTest::newRow("no HTTP") << QByteArray("SSH-2.0\r\n\r\n") << false << true << QByteArray("-");
}

void TestSmsGateway::answerIsReadToItsEnd()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, closed);
    QFETCH(bool, complete);
    QFETCH(QByteArray, body);
    bool isComplete = false;
    const std::optional<QByteArray> answer = HttpPost::answerBody(received, closed, &isComplete);
    QCOMPARE(isComplete, complete);
    // "-" stands for no body at all, which keeps it apart from a body that is present but empty.
    QCOMPARE(answer.value_or("-"), body);
}

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestSmsGateway)
#include "tst_smsgateway.moc"
