// The web view over real sockets on loopback, against a real database: who gets in, what every
// answer carries, what a client may not make the server do, and what the pages show.

#include "AppSettings.h"
#include "FormData.h"
#include "WebFixture.h"
#include "WebLimits.h"
#include "WebSignIn.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The clock's time at the start of each test. The passages below are dated by it and lie between
// 09:00 and 09:58, so they are in the past without moving the clock.
const QDateTime kStart(QDate(2027, 1, 4), QTime(10, 0));

// The resident memory of this process in KiB, cut from a line such as "VmRSS:   51200 kB", or 0 if
// there is none. The file is read in one go because files under /proc report a size of 0, so a
// loop until atEnd() would stop at once.
qint64 residentKb()
{
    QFile status(u"/proc/self/status"_s);
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace

// Sends hand-written requests to a web service in this process and compares status, headers and
// body. init gives every test row its own database, clock, service and port, so sessions,
// throttling and passages do not carry over from one row to the next. Time passes for the service
// only as a test advances the clock, except for connection timeouts, which are waited for in real
// time. Two tests call the sign-in check and the form parser directly, without a request.
class tst_WebView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutSession_data();
    void withoutSession();
    void signIn_data();
    void signIn();
    void refusalCostsOneHash_data();
    void refusalCostsOneHash();
    void sessionEnds_data();
    void sessionEnds();
    void throttle();
    void refusedRequests_data();
    void refusedRequests();
    void slowClientBlocksNobody();
    void idleConnectionsClose_data();
    void idleConnectionsClose();
    void connectionCloseHonoured();
    void thousandInParallel();
    void secondServiceOnSamePort();
    void listenSetting_data();
    void listenSetting();
    void pagesShowEscapedRows_data();
    void pagesShowEscapedRows();
    void liveListFollowsPassages();
    void dailyDownloadsLeaveDurumAlone_data();
    void dailyDownloadsLeaveDurumAlone();
    void tls();
    void formData_data();
    void formData();

private:
    bool addPassage(int sirakod, const QString &person, const QString &name, bool entry, QTime time,
                    const QString &verdict = {});

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MovingClock> m_clock;
    std::unique_ptr<WebService> m_web;
    quint16 m_port = 0;
};

// The order matters: the settings must be on disk and the clock must exist before start(), which
// is given the file's path and a pointer to the clock. The two empty arguments are the certificate
// and the key, so the view speaks plain HTTP.
void tst_WebView::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(addSampleUsers(*m_db));
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Deneme A.Ş.')"_s));
    m_db->settings().setValue(u"OverstayMinutes"_s, u"30"_s);
    m_db->settings().sync();
    m_clock = std::make_unique<MovingClock>(kStart);
    m_web = std::make_unique<WebService>();
    m_port = freePort();
    QString error;
    QVERIFY2(m_web->start(webOptions(*m_db, *m_clock), u"127.0.0.1:%1"_s.arg(m_port), {}, {},
                          &error, nullptr),
             qPrintable(error));
}

// The service ends before its database. The clock it points to stays until the next init replaces
// it, when no service is left to read it.
void tst_WebView::cleanup()
{
    m_web.reset();
    m_db.reset();
}

// Writes one ISLEM row and, for a person not seen before, the KART row. The person is text in
// ISLEM but a number in KART, so only digits may be passed. Entry and exit each fill their own
// time column and leave the other null. The sirakod has to be new for each call.
bool tst_WebView::addPassage(int sirakod, const QString &person, const QString &name, bool entry,
                             QTime time, const QString &verdict)
{
    const QString said = !verdict.isEmpty() ? verdict
                         : entry            ? u"Giriş İzni Verildi Teşekkürler"_s
                                            : u"Çıkış İzni Verildi Teşekkürler"_s;
    const QVariant none(QMetaType(QMetaType::QTime));
    // The register row the daily list takes the name from.
    const qsizetype blank = name.lastIndexOf(u' ');
    if (m_db->scalar(u"SELECT COUNT(*) FROM KART WHERE KARTNO = ?"_s, {person.toInt()}).toInt() == 0
        && !m_db->exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, DEPARTMANI) "
                       "VALUES (?, ?, ?, ?, 'Depo')"_s,
                       {person.toInt(), person.toInt(), name.left(blank), name.mid(blank + 1)}))
        return false;
    return m_db->exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, GIDISTARIHI, ISLEMTIPI, ACIKLAMA, "
                      "ILGILIKISIKOD, ILGILIKISIAD, PARMAKIZINO, DEPARTMAN, TUR1, GELISSAAT, "
                      "CIKISSAAT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Depo', 'Giriş Turnikesi', ?, ?)"_s,
                      {sirakod, kStart.date(), kStart.date(), entry ? u"Giriş"_s : u"Çıkış"_s, said,
                       person, name, person, entry ? QVariant(time) : none,
                       entry ? none : QVariant(time)});
}

void tst_WebView::withoutSession_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("cookie");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");

    // 64 random bits give at most 16 hex digits, padded with zeros to 32. That is the length of a
    // real session id, so the cookie has to be refused because no such session exists and not for
    // its size.
    const QByteArray forged
        = QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(32, '0');
    QTest::newRow("root") << "/"_ba << QByteArray() << 303 << "/giris"_ba;
    QTest::newRow("inside") << "/iceridekiler"_ba << QByteArray() << 303 << "/giris"_ba;
    QTest::newRow("passages") << "/gecisler"_ba << QByteArray() << 303 << "/giris"_ba;
    QTest::newRow("daily") << "/gunluk?tarih=2027-01-04"_ba << QByteArray() << 303 << "/giris"_ba;
    QTest::newRow("download") << "/gunluk.pdf"_ba << QByteArray() << 303 << "/giris"_ba;
    QTest::newRow("terminals") << "/cihazlar"_ba << QByteArray() << 303 << "/giris"_ba;
    // A page sends the browser on to the sign-in page, but the JSON list answers 401. A script's
    // request would follow a redirect and receive HTML where it expects data.
    QTest::newRow("live list") << "/iceridekiler.json"_ba << QByteArray() << 401 << QByteArray();
    QTest::newRow("forged cookie") << "/iceridekiler"_ba << forged << 303 << "/giris"_ba;
    QTest::newRow("cookie of another form") << "/iceridekiler"_ba
                                            << "x' OR '1'='1"_ba << 303 << "/giris"_ba;
    QTest::newRow("upper-case copy of a form")
        << "/gecisler"_ba << forged.toUpper() << 303 << "/giris"_ba;
    // The sign-in page and its style sheet have to be reachable before there is a session.
    QTest::newRow("sign-in page") << "/giris"_ba << QByteArray() << 200 << QByteArray();
    QTest::newRow("style sheet") << "/stil.css"_ba << QByteArray() << 200 << QByteArray();
}

void tst_WebView::withoutSession()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, cookie);
    QFETCH(int, status);
    QFETCH(QByteArray, location);
    const WebAnswer answer = send(m_port, getRequest(path, cookie));
    QCOMPARE(answer.status, status);
    // header() gives an empty value for a missing header, so the rows with an empty location also
    // check that no redirect is sent.
    QCOMPARE(answer.header("location"), location);
    QCOMPARE(answer.header("content-security-policy"), "default-src 'self'"_ba);
    // "yon" is a login name in the sample data, which must not show before sign-in.
    QVERIFY(!answer.body.contains("yon"));
}

void tst_WebView::signIn_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");

    const auto form = [](const QByteArray &body) { return formRequest("/giris", body); };
    QTest::newRow("administrator") << form("kullanici=yon&parola=gizli") << 303 << QString();
    QTest::newRow("operator") << form("kullanici=op&parola=gizli") << 303 << QString();
    // In a form "+" stands for a blank, so the name arrives as "yon" with two blanks after it and
    // must still match.
    QTest::newRow("name with trailing blanks")
        << form("kullanici=yon++&parola=gizli") << 303 << QString();
    // This row and the four after it expect the same status and the same sentence, so an answer
    // does not tell an unknown name from a wrong password.
    QTest::newRow("wrong password")
        << form("kullanici=yon&parola=gizl") << 401 << u"Kullanıcı adı ya da parola yanlış."_s;
    QTest::newRow("unknown name") << form("kullanici=kimse&parola=gizli") << 401
                                  << u"Kullanıcı adı ya da parola yanlış."_s;
    QTest::newRow("plain stored password")
        << form("kullanici=eski&parola=d%C3%BCz") << 401 << u"Kullanıcı adı ya da parola yanlış."_s;
    QTest::newRow("desk's fallback login") << form("kullanici=KIRAZLI&parola=KIRAZLI") << 401
                                           << u"Kullanıcı adı ya da parola yanlış."_s;
    QTest::newRow("empty form") << form("") << 401 << u"Kullanıcı adı ya da parola yanlış."_s;
    // The bytes FF and FE occur nowhere in UTF-8. Such a form is answered with 400 before it can
    // count as a wrong password.
    QTest::newRow("invalid UTF-8")
        << form("kullanici=yon&parola=%FF%FEgizli") << 400 << u"geçerli UTF-8 değil"_s;
    // C0 AF would give the bits 00000 101111, that is 2F, the slash. UTF-8 allows only the
    // shortest form of a character, so the two bytes are invalid.
    QTest::newRow("overlong UTF-8 slash")
        << form("kullanici=%C0%AFyon&parola=gizli") << 400 << u"geçerli UTF-8 değil"_s;
    QTest::newRow("broken escape")
        << form("kullanici=yon&parola=%G1") << 400 << u"geçerli UTF-8 değil"_s;
    // Name and password are right here, so the 403 can only come from the Origin header, which
    // names another host than the request was sent to.
    QTest::newRow("another site's form")
        << formRequest("/giris", "kullanici=yon&parola=gizli", "Origin: http://evil.example\r\n")
        << 403 << u"yalnız bu sitenin kendi sayfasından"_s;
    QTest::newRow("not a form")
        << "POST /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Content-Length: 2\r\n\r\n{}"_ba
        << 415 << u"tanınmayan bir biçimde"_s;
}

void tst_WebView::signIn()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QString, says);
    const WebAnswer answer = send(m_port, request);
    QCOMPARE(answer.status, status);
    // An empty text is contained in any body, so this line checks nothing for the accepted rows.
    QVERIFY2(QString::fromUtf8(answer.body).contains(says), answer.body.constData());
    const QByteArray cookie = answer.header("set-cookie");
    if (status != 303) {
        QVERIFY(cookie.isEmpty());
        return;
    }
    QCOMPARE(answer.header("location"), "/iceridekiler"_ba);
    // A browser sends a Secure cookie back over HTTPS only, so it must not be set on this plain
    // connection; tls() checks the opposite case.
    QVERIFY2(cookie.contains("; HttpOnly") && cookie.contains("; SameSite=Strict")
                 && !cookie.contains("Secure"),
             cookie.constData());
    const QByteArray id = answer.sessionCookie();
    QCOMPARE(id.size(), 32); // 128 bits in hex
    QCOMPARE(send(m_port, getRequest("/iceridekiler", id)).status, 200);
    // A fresh id each time.
    QVERIFY(send(m_port, request).sessionCookie() != id);
}

void tst_WebView::refusalCostsOneHash_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << u"yon"_s << u"gizli"_s << true;
    QTest::newRow("wrong password") << u"yon"_s << u"yanlış"_s << false;
    QTest::newRow("unknown name") << u"kimse"_s << u"yanlış"_s << false;
    QTest::newRow("plain stored password") << u"eski"_s << u"düz"_s << false;
    QTest::newRow("empty name") << QString() << u"gizli"_s << false;
}

// Calls the check directly with the test's own connection. The work must be one hash in every
// case, also when no user or no usable hash is found; otherwise the time an answer takes would
// show which names exist.
void tst_WebView::refusalCostsOneHash()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    WebSignIn::User user;
    QString error;
    const auto result = WebSignIn::check(m_db->db(), login, password, &user, &error);
    QCOMPARE(result, accepted ? WebSignIn::Result::Accepted : WebSignIn::Result::Refused);
    QCOMPARE(WebSignIn::lastHashChecks(), 1);
}

void tst_WebView::sessionEnds_data()
{
    QTest::addColumn<qint64>("later");
    QTest::addColumn<bool>("signOut");
    QTest::addColumn<int>("status");
    // The limit is 28800 seconds: the first row asks at 28740, the second at 28801.
    QTest::newRow("within 8 hours") << qint64(8 * 3600 - 60) << false << 200;
    QTest::newRow("after 8 hours") << qint64(8 * 3600 + 1) << false << 303;
    // With the clock set back, the session would seem to begin in the future and could last a day
    // longer than allowed. It has to end instead.
    QTest::newRow("clock set back a day") << qint64(-24 * 3600) << false << 303;
    QTest::newRow("signed out") << qint64(0) << true << 303;
}

void tst_WebView::sessionEnds()
{
    QFETCH(qint64, later);
    QFETCH(bool, signOut);
    QFETCH(int, status);
    // The leading colons choose the helper from the fixture, as the test of the same name hides it
    // inside this class.
    const QByteArray id = ::signIn(m_port, "yon");
    QVERIFY(!id.isEmpty());
    // Max-Age=0 makes a browser drop its cookie. The request at the end sends the old id all the
    // same, to show that the session is gone on the server too.
    if (signOut) {
        const WebAnswer out = send(m_port, formRequest("/cikis", {},
                                                       "Cookie: velindo_oturum=" + id + "\r\n"));
        QCOMPARE(out.status, 303);
        QVERIFY(out.header("set-cookie").contains("Max-Age=0"));
    }
    m_clock->advance(later);
    QCOMPARE(send(m_port, getRequest("/gecisler", id)).status, status);
}

void tst_WebView::throttle()
{
    const QByteArray wrong = formRequest("/giris", "kullanici=yon&parola=yanlis");
    const QByteArray right = formRequest("/giris", "kullanici=yon&parola=gizli");
    // Five refusals are still answered as such; the sixth attempt is the first to be slowed.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(send(m_port, wrong).status, 401);
    // Now even the right password waits, and no hash is checked.
    const WebAnswer slowed = send(m_port, right);
    QCOMPARE(slowed.status, 429);
    // A client reads from this header how many seconds to wait, so 0 would invite it to try again
    // at once.
    QVERIFY(slowed.header("retry-after").toInt() > 0);
    QVERIFY(slowed.header("set-cookie").isEmpty());
    QVERIFY(QString::fromUtf8(slowed.body).contains(u"saniye sonra yeniden deneyin"_s));
    // Another address is not slowed.
    QCOMPARE(send(m_port, right, 10'000, QHostAddress(u"127.0.0.2"_s)).status, 303);
    // The wait is measured by the service's clock, so 61 seconds pass here without sleeping.
    m_clock->advance(61);
    QCOMPARE(send(m_port, right).status, 303);
}

void tst_WebView::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    QTest::newRow("one header of 20 KiB") << "GET /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: "
                                                 + QByteArray(20'000, 'a') + "\r\n\r\n"
                                          << 431;
    // No single field is large here: each takes 73 to 75 bytes, but together they come to about 30
    // KB. A limit on the length of one line alone would let them through.
    QByteArray many = "GET /giris HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 400; ++i)
        many += "X-Field-" + QByteArray::number(i) + ": " + QByteArray(60, 'b') + "\r\n";
    QTest::newRow("400 headers") << many + "\r\n" << 431;
    // Only ten bytes of the announced body are sent. The 413 has to follow from Content-Length
    // alone, since a server waiting for the rest would not answer in time.
    QTest::newRow("body of 100 MB announced")
        << "POST /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: 100000000\r\n\r\nkullanici="_ba
        << 413;
    QTest::newRow("negative length")
        << "POST /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: -5\r\n\r\n"_ba << 413;
    // A chunked body does not say its length beforehand, so it cannot be held against a limit
    // before reading. The server asks for a Content-Length with 411.
    QTest::newRow("chunked body")
        << "POST /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
           "5\r\nabcde\r\n0\r\n\r\n"_ba
        << 411;
    // These paths go out as written, whereas a browser would resolve the ".." before sending. The
    // rows after it hide the dots or the separators as escapes (%2e is a dot, %5c a backslash) or
    // begin with a file that exists.
    QTest::newRow("path traversal") << getRequest("/../../../etc/passwd") << 404;
    QTest::newRow("escaped traversal") << getRequest("/%2e%2e/%2e%2e/etc/passwd") << 404;
    QTest::newRow("traversal past a file") << getRequest("/stil.css/../../etc/passwd") << 404;
    QTest::newRow("backslashes") << getRequest("/..%5c..%5cetc%5cpasswd") << 404;
    // There is no session in these requests, yet the answer is 405 and not the redirect to the
    // sign-in page: the method is judged first.
    QTest::newRow("DELETE") << "DELETE /iceridekiler HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"_ba << 405;
    QTest::newRow("PUT") << "PUT /gecisler HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0"
                            "\r\n\r\n"_ba
                         << 405;
    QTest::newRow("POST to a page") << formRequest("/gecisler", "a=1") << 405;
}

void tst_WebView::refusedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    const WebAnswer answer = send(m_port, request);
    QCOMPARE(answer.status, status);
    // "root:" is how the password file would begin, so this would catch a traversal that got
    // through under another status.
    QVERIFY(!answer.body.contains("root:"));
    QCOMPARE(answer.header("content-security-policy"), "default-src 'self'"_ba);
    // The server still answers.
    QCOMPARE(send(m_port, getRequest("/giris")).status, 200);
}

// A client that sends one byte in about a second must run into the time limit for a whole request,
// while others are served. It shows both that the limit is not restarted by each byte and that a
// waiting connection does not hold up the server's thread.
void tst_WebView::slowClientBlocksNobody()
{
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(slow.waitForConnected(5000));
    const QByteArray request = getRequest("/giris");
    QElapsedTimer timer;
    timer.start();
    qsizetype sent = 0;
    QByteArray received;
    while (slow.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 3 * 60'000) {
        // The request has 40 bytes and the last is held back, so it can never become complete and
        // be answered with 200.
        if (sent < request.size() - 1)
            slow.write(request.mid(sent++, 1));
        // Others are answered while the slow one trickles.
        QCOMPARE(send(m_port, getRequest("/giris")).status, 200);
        // Waits up to a second for an answer, which sets the pace of the bytes, and also lets the
        // socket send what was written and notice that it was closed.
        slow.waitForReadyRead(1000);
        received += slow.readAll();
    }
    received += slow.readAll();
    QVERIFY2(received.startsWith("HTTP/1.1 408"), received.constData());
    // The server must have given up before the 39 bytes were out, that is while the client was
    // still sending.
    QVERIFY(sent < request.size() - 1);
}

void tst_WebView::idleConnectionsClose_data()
{
    QTest::addColumn<QByteArray>("first");
    // A connection that never sent anything and one that is kept open after an answer are held to
    // the same limit.
    QTest::newRow("nothing sent") << QByteArray();
    QTest::newRow("kept alive after an answer") << getRequest("/giris");
}

void tst_WebView::idleConnectionsClose()
{
    QFETCH(QByteArray, first);
    const int limitMs = WebLimits::kIdleMs;
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(idle.waitForConnected(5000));
    if (!first.isEmpty())
        QCOMPARE(exchange(idle, first).status, 200);
    QElapsedTimer timer;
    timer.start();
    // Three times the limit is only a bound so that the test cannot hang; the state checked below
    // tells whether the server closed the connection.
    while (idle.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 3 * limitMs)
        idle.waitForDisconnected(1000);
    QCOMPARE(idle.state(), QAbstractSocket::UnconnectedState);
    // Nor may it close too early. One second of slack is left because this timer can start
    // slightly later than the server's own count.
    QVERIFY2(timer.elapsed() >= limitMs - 1000, qPrintable(QString::number(timer.elapsed())));
}

void tst_WebView::connectionCloseHonoured()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(socket.waitForConnected(5000));
    // Without "Connection: close" an HTTP/1.1 connection stays open after the answer, as
    // idleConnectionsClose uses it.
    const WebAnswer answer
        = exchange(socket, "GET /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.header("connection"), "close"_ba);
    // Closed after the answer, not only when idle for long.
    QVERIFY(socket.state() == QAbstractSocket::UnconnectedState
            || socket.waitForDisconnected(WebLimits::kIdleMs / 2));
}

// All clients live on this thread and work through signals: the loop only starts them, and they
// move on when QTRY_COMPARE_WITH_TIMEOUT runs the event loop. A blocking send() for each would
// have only one request under way at a time.
void tst_WebView::thousandInParallel()
{
    constexpr int kClients = 1000;
    const qint64 before = residentKb();
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // Sized once before the handlers take references into it. The sockets are held by pointer for
    // the same reason: the captured s stays valid while the vector grows.
    std::vector<QByteArray> data(kClients);
    int answered = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kClients; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket *s = socket.get();
        connect(s, &QTcpSocket::connected, s, [s] {
            s->write("GET /giris HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        });
        connect(s, &QTcpSocket::readyRead, s, [s, &data, &answered, i] {
            // An answer may arrive in several pieces, so each is appended and the whole is parsed
            // again until it is complete.
            data[i] += s->readAll();
            WebAnswer answer;
            if (parseAnswer(data[i], &answer) && answer.status == 200) {
                ++answered;
                // Disconnects this handler as well, so that a client is counted once even if more
                // should arrive, and then closes the socket without waiting.
                s->disconnect();
                s->abort();
            }
        });
        s->connectToHost(QHostAddress::LocalHost, m_port);
        sockets.push_back(std::move(socket));
    }
    // A bound against a hang, not a speed target (bench/ measures that).
    QTRY_COMPARE_WITH_TIMEOUT(answered, kClients, 120'000);
    qInfo("1000 parallel requests answered in %lld ms", timer.elapsed());
    // The client sockets are released before memory is measured, and the request after it shows
    // that the server has come through the load.
    sockets.clear();
    QCOMPARE(send(m_port, getRequest("/giris")).status, 200);
    // Client and server in one process: both sides' buffers, sockets and pages together.
    const qint64 grownKb = residentKb() - before;
    qInfo("resident memory grew by %lld KiB", grownKb);
    // 256 MiB over 1000 clients leaves about 262 KiB for each, counting both ends of the
    // connection.
    QVERIFY2(grownKb < 256 * 1024, qPrintable(QString::number(grownKb)));
}

// The second service shares the process, the database and the clock with the first, so only the
// port can stop it. Its failure must come back as false with a text and leave the first one
// serving.
void tst_WebView::secondServiceOnSamePort()
{
    WebService second;
    QString error;
    QVERIFY(!second.start(webOptions(*m_db, *m_clock), u"127.0.0.1:%1"_s.arg(m_port), {}, {},
                          &error, nullptr));
    QVERIFY2(error.contains(u"başka bir program dinliyor (port kullanımda)"_s), qPrintable(error));
    QCOMPARE(send(m_port, getRequest("/giris")).status, 200);
}

void tst_WebView::listenSetting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QHostAddress>("address"); // null: refused
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("warns");
    QTest::newRow("loopback") << u"127.0.0.1:8080"_s << QHostAddress(u"127.0.0.1"_s) << 8080
                              << false;
    QTest::newRow("localhost") << u"localhost:8080"_s << QHostAddress(u"127.0.0.1"_s) << 8080
                               << false;
    // An IPv6 address contains colons itself, so brackets mark where it ends and the port begins.
    QTest::newRow("IPv6 loopback") << u"[::1]:8443"_s << QHostAddress(u"::1"_s) << 8443 << false;
    // An empty host means every address of the machine. Like the LAN address below it is reachable
    // from outside, so plain HTTP earns a warning there and none on loopback.
    QTest::newRow("every address") << u":8080"_s << QHostAddress(QHostAddress::Any) << 8080 << true;
    QTest::newRow("a LAN address")
        << u"192.168.1.10:80"_s << QHostAddress(u"192.168.1.10"_s) << 80 << true;
    QTest::newRow("no port") << u"127.0.0.1"_s << QHostAddress() << 0 << false;
    // To the system port 0 means any free port, so nobody would know where to find the view. 70000
    // in the next row is above the highest port, 65535.
    QTest::newRow("port 0") << u"127.0.0.1:0"_s << QHostAddress() << 0 << false;
    QTest::newRow("port too big") << u"127.0.0.1:70000"_s << QHostAddress() << 0 << false;
    // Names are not looked up; "localhost" above is the one that is accepted.
    QTest::newRow("a name") << u"sunucu:8080"_s << QHostAddress() << 0 << false;
}

void tst_WebView::listenSetting()
{
    QFETCH(QString, text);
    QFETCH(QHostAddress, address);
    QFETCH(int, port);
    QFETCH(bool, warns);
    QString error;
    const auto parsed = WebService::parseListen(text, &error);
    // A null address in the row stands for a refusal, and its port and warns are then not looked
    // at.
    QCOMPARE(parsed.has_value(), !address.isNull());
    if (!parsed) {
        QVERIFY(error.contains(u"HttpListen"_s));
        return;
    }
    QCOMPARE(parsed->host, address);
    QCOMPARE(parsed->port, port);
    QCOMPARE(!WebService::plainTextWarning(text, *parsed).isEmpty(), warns);
}

void tst_WebView::pagesShowEscapedRows_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("shows");
    const QString hostile = u"<script>alert('x')</script> & \"Ayşe\""_s;
    // All five characters with a meaning in HTML are replaced, both kinds of quotes included, so
    // the text is harmless in an attribute as well as between tags.
    const QString escaped
        = u"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Ayşe&quot;"_s;
    // Of the four persons below, one is refused and one has left again, so two are inside.
    QTest::newRow("inside") << "/iceridekiler"_ba
                            << QStringList{escaped, u"Zeynep Çelik"_s,
                                           u"<span id=\"sayi\">2</span> kişi içeride"_s};
    QTest::newRow("live list") << "/iceridekiler.json"_ba
                               << QStringList{u"Zeynep Çelik"_s, u"\"late\":true"_s};
    // The list of passages counts every row, the refused one too, hence five.
    QTest::newRow("passages") << "/gecisler"_ba
                              << QStringList{escaped, u"Giriş Reddedildi"_s,
                                             u"Çıkış İzni Verildi Teşekkürler"_s,
                                             u"class=\"refused\""_s, u"5 geçiş"_s};
    // The date is given in the Turkish form and must come back in the ISO form in the download
    // link, so both forms have to be understood.
    QTest::newRow("daily list") << "/gunluk?tarih=04.01.2027"_ba
                                << QStringList{escaped, u"Zeynep Çelik"_s,
                                               u"/gunluk.xlsx?tarih=2027-01-04"_s};
    // The 31st of February has the right form but does not exist. The text is repeated in the
    // message and must be escaped there like a name from the database.
    QTest::newRow("daily list, a date that is none")
        << "/gunluk?tarih=31.02.2027"_ba
        << QStringList{u"Tarih gg.aa.yyyy biçiminde olmalıdır: &quot;31.02.2027&quot;."_s};
    QTest::newRow("terminals") << "/cihazlar"_ba
                               << QStringList{u"1. Kat &lt;1&gt;"_s, u"Bağlı değil"_s,
                                              u"hiçbir süreç yoklamıyor"_s};
}

void tst_WebView::pagesShowEscapedRows()
{
    QFETCH(QByteArray, path);
    QFETCH(QStringList, shows);
    const QString hostile = u"<script>alert('x')</script> & \"Ayşe\""_s;
    // The last blank of this name stands before "Ayşe", so KART holds it in two halves, while
    // ISLEM has it whole. Both must come out as the same escaped text.
    QVERIFY(addPassage(1, u"1"_s, hostile, true, QTime(9, 0)));
    QVERIFY(addPassage(2, u"2"_s, u"Zeynep Çelik"_s, true, QTime(9, 5)));
    QVERIFY(addPassage(3, u"3"_s, u"Can Er"_s, true, QTime(9, 10), u"Giriş Reddedildi"_s));
    QVERIFY(addPassage(4, u"4"_s, u"Ali Ak"_s, true, QTime(9, 20)));
    QVERIFY(addPassage(5, u"4"_s, u"Ali Ak"_s, false, QTime(9, 25)));
    QVERIFY(m_db->exec(u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PASSWORD) "
                       "VALUES (1, 'Kat <1>', '127.0.0.1', '4370', 'ZKSOFTWARE')"_s));
    // Zeynep has been inside longer than the overstay limit (set in the test's settings).
    m_clock->advance(3600);
    const QByteArray id = ::signIn(m_port, "yon");
    const WebAnswer answer = send(m_port, getRequest(path, id));
    const QString body = QString::fromUtf8(answer.body);
    // Checked for every page, so a name that is escaped in one place but written raw in another is
    // found as well.
    QVERIFY2(!body.contains(hostile), qPrintable(body));
    for (const QString &text : shows)
        QVERIFY2(body.contains(text), qPrintable(text + u"\n\n"_s + body));
}

void tst_WebView::liveListFollowsPassages()
{
    const QByteArray id = ::signIn(m_port, "op");
    QVERIFY(!send(m_port, getRequest("/iceridekiler.json", id)).body.contains("Zeynep"));
    QVERIFY(addPassage(1, u"2"_s, u"Zeynep Çelik"_s, true, QTime(9, 55)));
    // The row goes to the database without telling the service, so the list may lag behind. The
    // request is repeated until the name appears, for at most ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(send(m_port, getRequest("/iceridekiler.json", id))
                                 .body.contains("Zeynep"),
                             10'000);
    // The exit has to take the person off the list again; the list is not merely added to.
    QVERIFY(addPassage(2, u"2"_s, u"Zeynep Çelik"_s, false, QTime(9, 58)));
    QTRY_VERIFY_WITH_TIMEOUT(!send(m_port, getRequest("/iceridekiler.json", id))
                                  .body.contains("Zeynep"),
                             10'000);
}

void tst_WebView::dailyDownloadsLeaveDurumAlone_data()
{
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<QByteArray>("starts");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("PDF") << "pdf"_ba
                         << "%PDF"_ba
                         << "application/pdf"_ba;
    QTest::newRow("XLSX") << "xlsx"_ba
                          << "PK"_ba
                          << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_ba;
    // A CSV file has no fixed first bytes, so starts is empty and matches anything. Its content is
    // searched for the name instead, which the compressed XLSX would not allow.
    QTest::newRow("CSV") << "csv"_ba << QByteArray() << "text/csv; charset=utf-8"_ba;
}

void tst_WebView::dailyDownloadsLeaveDurumAlone()
{
    QFETCH(QByteArray, suffix);
    QFETCH(QByteArray, starts);
    QFETCH(QByteArray, type);
    // A desk's report in the scratch table, which the web view must not touch.
    QVERIFY(m_db->exec(u"INSERT INTO DURUM (KARTID, ADSOYAD) VALUES (99, 'Masanın raporu')"_s));
    QVERIFY(addPassage(1, u"2"_s, u"Zeynep Çelik"_s, true, QTime(9, 0)));
    QVERIFY(addPassage(2, u"2"_s, u"Zeynep Çelik"_s, false, QTime(9, 7)));
    const QByteArray id = ::signIn(m_port, "yon");
    const WebAnswer answer = send(m_port, getRequest("/gunluk." + suffix + "?tarih=2027-01-04", id));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.header("content-type"), type);
    // The name carries the date of the report, for example gunluk-2027-01-04.pdf.
    QCOMPARE(answer.header("content-disposition"),
             "attachment; filename=\"gunluk-2027-01-04." + suffix + '"');
    QVERIFY(answer.body.startsWith(starts));
    if (suffix == "csv")
        QVERIFY(QString::fromUtf8(answer.body).contains(u"Zeynep Çelik"_s));
    // The count shows that nothing was added, and the name that the desk's row was not replaced by
    // another.
    QCOMPARE(m_db->scalar(u"SELECT COUNT(*) FROM DURUM"_s).toInt(), 1);
    QCOMPARE(m_db->scalar(u"SELECT ADSOYAD FROM DURUM"_s).toString(), u"Masanın raporu"_s);
    // A day without entries: said so, no empty file.
    QCOMPARE(send(m_port, getRequest("/gunluk." + suffix + "?tarih=2026-12-31", id)).status, 404);
}

// Restarts the view with a certificate made on the spot. It shows that a key that cannot be read
// stops the start with an error, and that with both files the address, the cookie and the port
// itself change over to HTTPS.
void tst_WebView::tls()
{
    QTemporaryDir dir;
    const QString cert = dir.filePath(u"cert.pem"_s), key = dir.filePath(u"key.pem"_s);
    QProcess openssl;
    // The key is written without a passphrase (-nodes), as nobody is there to enter one. The
    // certificate signs itself and lasts two days.
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                   key, u"-out"_s, cert, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s});
    if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0)
        QSKIP("openssl could not make a certificate");
    // The service from init still holds m_port, which is used again below.
    m_web->stop();
    QString error;
    QStringList warnings;
    // The certificate exists and the key file does not. The same object must be able to start
    // after this failure, as the next call shows.
    QVERIFY(!m_web->start(webOptions(*m_db, *m_clock), u"127.0.0.1:%1"_s.arg(m_port), cert,
                          dir.filePath(u"none.pem"_s), &error, &warnings));
    QVERIFY2(error.contains(u"HttpKey"_s), qPrintable(error));
    QVERIFY2(m_web->start(webOptions(*m_db, *m_clock), u"127.0.0.1:%1"_s.arg(m_port), cert, key,
                          &error, &warnings),
             qPrintable(error));
    QCOMPARE(m_web->url(), u"https://127.0.0.1:%1"_s.arg(m_port));

    QSslSocket socket;
    // No authority vouches for a certificate that signs itself, so the handshake would fail with
    // the usual check.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(u"127.0.0.1"_s, m_port);
    QVERIFY2(socket.waitForEncrypted(10'000), qPrintable(socket.errorString()));
    const WebAnswer answer = exchange(socket, formRequest("/giris", "kullanici=yon&parola=gizli"));
    QCOMPARE(answer.status, 303);
    QVERIFY(answer.header("set-cookie").contains("; Secure"));
    // Plain HTTP to the TLS port gets no page.
    QVERIFY(send(m_port, getRequest("/giris"), 3000).status != 200);
}

void tst_WebView::formData_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    // %C4%B0 is İ, %C5%9E is Ş and the plus sign is a blank, so this checks the joining of escaped
    // bytes to letters as well.
    QTest::newRow("Turkish letters")
        << "kullanici=%C4%B0smail+%C5%9Eahin"_ba << true << u"İsmail Şahin"_s;
    QTest::newRow("field twice keeps the first") << "kullanici=a&kullanici=b"_ba << true << u"a"_s;
    // A field without "=" is valid and empty. value() gives the same empty text for a field that
    // is missing, so the two are not told apart here.
    QTest::newRow("no value") << "kullanici"_ba << true << QString();
    // 80 may only follow a leading byte. In the next row C4 is such a leading byte, but the one it
    // needs is missing.
    QTest::newRow("lone continuation byte") << "kullanici=%80"_ba << false << QString();
    QTest::newRow("cut sequence") << "kullanici=%C4"_ba << false << QString();
    // ED A0 80 would be U+D800, half of a surrogate pair, which is no character by itself and not
    // allowed in UTF-8.
    QTest::newRow("surrogate half") << "kullanici=%ED%A0%80"_ba << false << QString();
    // A NUL is valid UTF-8 but is refused all the same, so it cannot reach a login name or a
    // password.
    QTest::newRow("NUL") << "kullanici=a%00b"_ba << false << QString();
    QTest::newRow("escape cut short") << "kullanici=%4"_ba << false << QString();
    QTest::newRow("raw invalid byte") << "kullanici=\xff"_ba << false << QString();
}

// Every refusal must name UTF-8 in its text, including those for a NUL and for an escape that was
// cut short.
void tst_WebView::formData()
{
    QFETCH(QByteArray, encoded);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QString error;
    const auto fields = FormData::parse(encoded, &error);
    QCOMPARE(fields.has_value(), valid);
    if (valid)
        QCOMPARE(fields->value(u"kullanici"_s), name);
    else
        QVERIFY(error.contains(u"UTF-8"_s));
}

// The service paints its reports on an offscreen platform, as here.
QTEST_MAIN(tst_WebView)
#include "tst_webview.moc"
