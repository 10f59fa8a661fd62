/*
 * Drives two terminal clients, NetworkZkTerminal and NetworkSmackBioTerminal, against loopback
 * peers that refuse, stall, drop the link or answer badly, and checks the error code, the error
 * text and whether the link stays usable. Peers come in three kinds: an EmulatorHost with faults
 * switched on, a ScriptedTerminal that plays back raw bytes, and bare listeners that never answer.
 * A client connects and is greeted first, which uses request id 1, so scripted replies to the
 * calls under test start at id 2. Serial tests run the same protocol through a pseudo-terminal
 * bridged to an emulator's TCP port. The last test checks how timeouts and serial device names are
 * read from settings.
 */
#include "EmulatorHost.h"
#include "FrameCodec.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "TerminalError.h"

#include "AppSettings.h"

#include <QJsonDocument>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Puts a 4-byte big-endian length in front of the body, the framing that FrameCodec reads.
// `{"id":2}` is 8 bytes long, so it goes out as 00 00 00 08 followed by the text.
QByteArray frame(const QByteArray &body)
{
    QByteArray header(4, Qt::Uninitialized);
    // The cast fixes the width: qToBigEndian writes as many bytes as its argument type has, and a
    // 64-bit size would run past the 4-byte header.
    qToBigEndian(quint32(body.size()), header.data());
    return header + body;
}

// Answers the greeting that a connect sends. Its id of 1 uses up the first request number, so the
// next scripted reply has to carry id 2.
const QByteArray ZkHello = frame(R"({"id":1,"ok":true,"family":"zk"})");

// A terminal that answers each request with the next of its scripted byte strings, whatever
// they hold, then waits for the client to go.
class ScriptedTerminal : public QThread
{
public:
    // Returns once the thread is listening, so port() can be used straight after construction.
    // Without the wait on m_ready a test could read the port while it is still 0.
    explicit ScriptedTerminal(QList<QByteArray> replies)
        : m_replies(std::move(replies))
    {
        start();
        m_ready.acquire();
    }
    // Joins the thread before the members that run() uses are destroyed. A client that stays
    // connected holds this up until the 5 second wait in run() expires.
    ~ScriptedTerminal() override { wait(); }
    quint16 port() const { return m_port; }

protected:
    // The server and its socket are created here because they must be used in the thread they
    // belong to. This thread runs no event loop, so progress comes from the blocking waitFor
    // calls.
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        // The port is stored before the release, so the constructor's acquire() guarantees that
        // the other thread sees it.
        m_ready.release();
        if (!server.waitForNewConnection(5000))
            return;
        QTcpSocket *socket = server.nextPendingConnection();
        FrameCodec codec;
        qsizetype next = 0;
        // One read may bring part of a request or several at once. The codec keeps the incomplete
        // bytes, and the inner loop answers each whole frame it can take out.
        while (next < m_replies.size() && socket->waitForReadyRead(5000)) {
            codec.append(socket->readAll());
            QJsonObject request;
            // Replies go out by position: the request is decoded only to count it, and its content
            // is not looked at. One scripted entry may itself hold several frames.
            while (next < m_replies.size() && codec.next(request) == FrameCodec::Result::Frame)
                socket->write(m_replies.at(next++));
            socket->waitForBytesWritten(1000);
        }
        // Holding the connection open makes the client judge the bytes it was sent; closing at
        // once could turn a bad reply into a lost connection. The state check skips the wait when
        // the client has already left.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForDisconnected(5000);
    }

private:
    QList<QByteArray> m_replies;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

// Listening without a port number lets the system pick a free one, so a connect to it is refused
// at once rather than left to time out.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort(); // closed again when `server` goes
}

// A switched-off terminal, played on loopback: a listener whose queue of waiting connections is
// already full, so that the kernel leaves every further handshake unanswered and only the
// connect timeout ends the wait.
class UnansweredListener
{
public:
    UnansweredListener()
    {
        // The size is handed to the kernel by listen(), so it has to be set before that call.
        m_server.setListenBacklogSize(0); // room for one waiting connection: the filler's
        m_server.listen(QHostAddress::LocalHost);
        // If Qt accepted the filler's connection, its place in the queue would be free again and
        // the next handshake would be answered.
        m_server.pauseAccepting();
        m_filler.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        m_filler.waitForConnected(1000);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    // Has to stay connected as long as the listener is in use, since it occupies the one waiting
    // place.
    QTcpSocket m_filler;
};

// A serial line for tests: a pseudo-terminal whose far end is joined to a TCP port, so that the
// program's serial side talks to an emulated terminal.
class SerialBridge
{
public:
    // Each failed step returns before the thread is started, and device() then gives an empty
    // string. That empty string is how a test learns that the bridge did not come up.
    explicit SerialBridge(quint16 port)
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process.
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        // grantpt() and unlockpt() have to succeed before the far end, whose path ptsname() gives,
        // can be opened.
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_device = QString::fromLocal8Bit(ptsname(m_master));
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return;
        // Started last, when both descriptors are ready for pump() to poll.
        m_thread = std::thread([this] { pump(); });
    }
    ~SerialBridge()
    {
        // The order matters: flag, join, then close. Closing first would leave pump() polling
        // descriptors that are gone or that the system has already given to something else.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
        ::close(m_master);
    }
    // A joinable thread doubles as the sign that the constructor reached its end.
    QString device() const { return m_thread.joinable() ? m_device : QString(); }

private:
    // Copies bytes in both directions without looking at frames. With two entries in fds, `1 - i`
    // is the opposite end: what is read from the pseudo-terminal (0) goes to the socket (1), and
    // the reverse.
    void pump()
    {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_socket, POLLIN, 0}};
        char buffer[4096];
        while (!m_stop) {
            // The 50 ms limit lets the loop look at m_stop even when the line is quiet, which
            // bounds how long the destructor waits in join().
            if (::poll(fds, 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                // A short or failed write ends the bridge, because carrying on would leave a gap
                // in the stream and shift every later frame boundary.
                if (n > 0 && ::write(fds[1 - i].fd, buffer, size_t(n)) != n)
                    return;
            }
        }
    }

    int m_master = -1;
    int m_socket = -1;
    QString m_device;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
};

// Turns the out parameter into a return value that fits inside QCOMPARE.
int lastError(NetworkZkTerminal &zk)
{
    int code = 0;
    zk.ReadLastError(code);
    return code;
}
} // namespace

// Qt Test runs each private slot as a test; one with a matching _data slot runs once per row of
// that table. Tests build their own peers and clients as locals, so they do not depend on each
// other's order. The one shared object is m_unanswered.
class TestTerminalLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectFails_data();
    void connectFails();
    void silentTerminalTimesOut();
    void droppedConnection();
    void refusedThenBack();
    void badReplies_data();
    void badReplies();
    void badRecordIsHandedOnAlone_data();
    void badRecordIsHandedOnAlone();
    void staleReplyIsSkipped();
    void noticeAmongRepliesIsPassedOver();
    void noticesBetweenRequests_data();
    void noticesBetweenRequests();
    void floodOfNoticesIsToldBounded();
    void serialDeviceMissing();
    void serialRoundTrip();
    void boundsFromSettings_data();
    void boundsFromSettings();

private:
    // A member rather than a local of connectFails_data(), because the port put into the table
    // must still be unanswered when connectFails() runs afterwards.
    UnansweredListener m_unanswered;
};

void TestTerminalLink::connectFails_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("timesOut");
    QTest::newRow("closed port") << u"127.0.0.1"_s << int(closedPort()) << false;
    // The column is an int so that it can carry a number above 65535. Cut down to 16 bits, 70000
    // would become 4464 and the client would try a different port.
    QTest::newRow("port out of range") << u"127.0.0.1"_s << 70000 << false;
    QTest::newRow("host name, closed port") << u"localhost"_s << int(closedPort()) << false;
    QTest::newRow("unanswered handshake") << u"127.0.0.1"_s << int(m_unanswered.port()) << true;
}

void TestTerminalLink::connectFails()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, timesOut);
    // Short limits keep the unanswered row quick, and the 300 reappears in the message checked
    // below.
    NetworkZkTerminal zk({300, 300});
    QVERIFY(!zk.ConnectNetwork(host, port));
    QCOMPARE(lastError(zk), int(TerminalError::ConnectFailed));
    QVERIFY(zk.lastErrorText().startsWith(TerminalError::text(TerminalError::ConnectFailed)));
    // Checks both ways: the "no answer within 300 ms" wording must appear when the handshake is
    // left unanswered, and must be absent when the connect failed for another reason.
    QCOMPARE(zk.lastErrorText().contains(u"300 ms içinde yanıt yok"_s), timesOut);
    NetworkSmackBioTerminal sb({300, 300});
    QVERIFY(!sb.OpenTcpLink(1, host, port, 0));
    QCOMPARE(sb.lastErrorCode(), int(TerminalError::ConnectFailed));
}

void TestTerminalLink::silentTerminalTimesOut()
{
    // Accepts connections in the kernel but never answers the greeting.
    QTcpServer mute;
    // No event loop turns while the client blocks, so nothing accepts the connection in Qt, yet
    // the kernel completes the handshake. The connect itself succeeds and the greeting runs out of
    // time, which still counts as ConnectFailed.
    QVERIFY(mute.listen(QHostAddress::LocalHost));
    NetworkZkTerminal zk({200, 200});
    QVERIFY(!zk.ConnectNetwork(u"127.0.0.1"_s, mute.serverPort()));
    QCOMPARE(lastError(zk), int(TerminalError::ConnectFailed));

    // Answers, but later than the request timeout: the link is closed so that the next calls
    // fail at once instead of waiting again.
    EmulatorHost host;
    QVERIFY(host.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, host.port()));
    // Set after the connect so that the greeting is answered promptly. The 500 ms delay then
    // exceeds the client's 200 ms limit.
    host.setFaults(0, {500, 0, false});
    QVERIFY(!zk.ReadLogToBuffer(1));
    QCOMPARE(lastError(zk), int(TerminalError::Timeout));
    // NotConnected instead of a second Timeout is the proof that the link was closed by the first
    // one.
    QVERIFY(!zk.ClearLog(1));
    QCOMPARE(lastError(zk), int(TerminalError::NotConnected));
}

void TestTerminalLink::droppedConnection()
{
    EmulatorHost host;
    QVERIFY(host.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    host.setFaults(0, {0, 2, false}); // the greeting and one more request are answered
    NetworkZkTerminal zk;
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, host.port()));
    QVERIFY(zk.RefreshTerminal(1));
    // The third request on this link, after the greeting and RefreshTerminal, so it meets the
    // drop. The call that notices reports ConnectionLost, and the one after it NotConnected.
    QVERIFY(!zk.ReadLogToBuffer(1));
    QCOMPARE(lastError(zk), int(TerminalError::ConnectionLost));
    QVERIFY(zk.lastErrorText().contains(u"koptu"_s));
    QVERIFY(!zk.SignalState(1, 0));
    QCOMPARE(lastError(zk), int(TerminalError::NotConnected));
    // Nothing reconnects by itself; an explicit connect does.
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, host.port()));
}

void TestTerminalLink::refusedThenBack()
{
    EmulatorHost host;
    QVERIFY(host.start({{u"sb"_s, u"smackbio"_s, QHostAddress::LocalHost, 0}}, QString()));
    // Kept from before the refusal, to show below that the emulator comes back on the same port
    // and that the client needs no new address.
    const quint16 port = host.port();
    host.setFaults(0, {0, 0, true});
    NetworkSmackBioTerminal sb;
    QVERIFY(!sb.OpenTcpLink(1, u"127.0.0.1"_s, port, 0));
    QCOMPARE(sb.lastErrorCode(), int(TerminalError::ConnectFailed));
    host.setFaults(0, {0, 0, false});
    QCOMPARE(host.port(), port);
    // The same client object is used again, so a failed open must not leave it unable to connect
    // later.
    QVERIFY2(sb.OpenTcpLink(1, u"127.0.0.1"_s, port, 0), qPrintable(sb.lastErrorText()));
}

void TestTerminalLink::badReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");

    // The frame is complete and its length is right; the JSON inside is what breaks off.
    QTest::newRow("not JSON") << frame(R"({"id":2,"ok":tr)") << int(TerminalError::BadReply);
    // Built by hand because frame() would write the true length. The header claims 4,294,967,295
    // bytes and 2 follow, so expecting BadReply rather than Timeout means the length must be
    // refused without waiting for the rest.
    QTest::newRow("4 GiB length") << QByteArray("\xff\xff\xff\xff{}", 6)
                                  << int(TerminalError::BadReply);
    QTest::newRow("no ok field") << frame(R"({"id":2})") << int(TerminalError::BadReply);
    QTest::newRow("no total") << frame(R"({"id":2,"ok":true,"records":[]})")
                              << int(TerminalError::BadReply);
    // 1e12 is valid JSON but far beyond the 2,147,483,647 that a 32-bit int can hold.
    QTest::newRow("absurd total") << frame(R"({"id":2,"ok":true,"total":1e12,"records":[]})")
                                  << int(TerminalError::BadReply);
    // Read as an empty log, it would let the records of an earlier read go.
    QTest::newRow("empty first page, total 3")
        << frame(R"({"id":2,"ok":true,"total":3,"records":[]})") << int(TerminalError::NoData);
    // A well-formed refusal: the terminal's own code and text must reach the caller instead of
    // being reported as a bad reply.
    QTest::newRow("error reply passed on")
        << frame(R"({"id":2,"ok":false,"code":3,"error":"Kayıt yok"})")
        << int(TerminalError::NotFound);
}

void TestTerminalLink::badReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    ScriptedTerminal terminal({ZkHello, reply});
    NetworkZkTerminal zk({1000, 1000});
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, terminal.port()));
    QVERIFY(!zk.ReadLogToBuffer(1));
    QCOMPARE(lastError(zk), code);
    QString user;
    int v, io, y, mo, d, h, mi, s, w;
    // A failed read must leave nothing behind for the caller to fetch as a record.
    QVERIFY(!zk.NextLogRecord(1, user, v, io, y, mo, d, h, mi, s, w));
    if (code == TerminalError::NotFound)
        QCOMPARE(zk.lastErrorText(), u"Kayıt yok"_s);
    // Going away here lets the scripted terminal's thread finish, so its destructor does not sit
    // out the wait for a disconnect.
    zk.Disconnect();
}

void TestTerminalLink::badRecordIsHandedOnAlone_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("reason");
    // The fields that the object rows have in common and that are valid, so the year or month at
    // the front of each row is the sole reason for refusal.
    const QByteArray rest = R"("user":"1","terminal":1,"enrolTerminal":1,"verify":1,"inout":0,)"
                            R"("work":0,"day":1,"hour":1,"minute":1,"second":1)";
    QTest::newRow("text for a number")
        << R"({"year":"2026","month":1,)" + rest + "}" << u"\"year\" alanı okunamadı"_s;
    QTest::newRow("fraction") << R"({"year":2026,"month":1.5,)" + rest + "}"
                              << u"\"month\" alanı okunamadı"_s;
    // 3,000,000,000 is a whole number but above 2,147,483,647, so it must be refused rather than
    // wrapped into some other year.
    QTest::newRow("beyond int") << R"({"year":3000000000,"month":1,)" + rest + "}"
                                << u"\"year\" alanı okunamadı"_s;
    // An absent field gives the same reason as one of the wrong type.
    QTest::newRow("field missing")
        << R"({"month":1,)" + rest + "}" << u"\"year\" alanı okunamadı"_s;
    QTest::newRow("not an object")
        << QByteArray(R"(["user",25])") << u"kayıt bir JSON nesnesi değil"_s;
}

// One record that cannot be read is handed on as it came, for the caller to set aside; the
// records after it are read and the link stays open.
void TestTerminalLink::badRecordIsHandedOnAlone()
{
    QFETCH(QByteArray, bad);
    QFETCH(QString, reason);
    const QByteArray good = R"({"user":"25","terminal":1,"enrolTerminal":1,"verify":1,)"
                            R"("inout":0,"work":0,"year":2026,"month":3,"day":1,"hour":9,)"
                            R"("minute":1,"second":2})";
    // The total of 2 counts the unreadable record too. The third reply, id 3, is for the
    // RefreshTerminal at the end.
    ScriptedTerminal terminal(
        {ZkHello, frame(R"({"id":2,"ok":true,"total":2,"records":[)" + bad + "," + good + "]}"),
         frame(R"({"id":3,"ok":true})")});
    NetworkZkTerminal zk({1000, 1000});
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, terminal.port()));
    QVERIFY(zk.ReadLogToBuffer(1));
    QString user;
    int v, io, y, mo, d, h, mi, s, w;
    // The bad record comes first in the reply, yet the first call already yields user 25: it is
    // stepped over without a failed call that a caller would take for the end of the log.
    QVERIFY(zk.NextLogRecord(1, user, v, io, y, mo, d, h, mi, s, w));
    QCOMPARE(user, u"25"_s);
    QVERIFY(!zk.NextLogRecord(1, user, v, io, y, mo, d, h, mi, s, w));
    const QList<RefusedRecord> refused = zk.takeRefusedRecords();
    QCOMPARE(refused.size(), 1);
    // The expected text goes through Qt's JSON writer as well, so spacing and key order match. The
    // record is wrapped in an array because a document needs a container at the top, then the
    // outer brackets are cut off: `["user",25]` becomes `[["user",25]]` and then `["user",25]`
    // again.
    QCOMPARE(refused.first().text,
             QString::fromUtf8(
                 QJsonDocument::fromJson("[" + bad + "]").toJson(QJsonDocument::Compact))
                 .mid(1)
                 .chopped(1));
    QCOMPARE(refused.first().reason, reason);
    // Taking the refused records empties the list, so none is handed over twice.
    QVERIFY(zk.takeRefusedRecords().isEmpty());
    QVERIFY(zk.RefreshTerminal(1));
    zk.Disconnect();
}

// A reply that arrives late for an earlier request is passed over, not taken for this one.
void TestTerminalLink::staleReplyIsSkipped()
{
    // Chosen so that a mix-up shows: a total of 5 with no records fails with NoData when taken as
    // the answer, as the empty first page in badReplies_data() does.
    const QByteArray stale = frame(R"({"id":1,"ok":true,"total":5,"records":[]})");
    const QByteArray right = frame(R"({"id":2,"ok":true,"total":0,"records":[]})");
    // Both frames are one script entry and go out in a single write, so the client has to go on to
    // the second frame after passing over the first.
    ScriptedTerminal terminal({ZkHello, stale + right});
    NetworkZkTerminal zk;
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, terminal.port()));
    QVERIFY2(zk.ReadLogToBuffer(1), qPrintable(zk.lastErrorText()));
    zk.Disconnect();
}

// A notice in front of the reply, as a terminal may send at any moment, is no reply: the request
// still gets its own, and the link stays open.
void TestTerminalLink::noticeAmongRepliesIsPassedOver()
{
    // Notices carry an "event" and no "id", which sets them apart from replies. The unknown event
    // has to be passed over just like the known one.
    const QByteArray notice = frame(R"({"event":"RecordWaiting"})");
    const QByteArray unknown = frame(R"({"event":"SomethingNew","x":[1,2,3]})");
    const QByteArray right = frame(R"({"id":2,"ok":true,"total":0,"records":[]})");
    const QByteArray refreshed = frame(R"({"id":3,"ok":true})");
    ScriptedTerminal terminal({ZkHello, notice + unknown + notice + right, refreshed});
    NetworkZkTerminal zk;
    int woken = 0;
    // The second handler, which receives warnings, is left empty here.
    zk.setNoticeHandlers({[&woken] { ++woken; }, {}});
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, terminal.port()));
    QVERIFY2(zk.ReadLogToBuffer(1), qPrintable(zk.lastErrorText()));
    QVERIFY2(zk.RefreshTerminal(1), qPrintable(zk.lastErrorText()));
    // Told once per call however many came during it; the terminal never agreed to notices
    // here, and they are taken all the same.
    QCOMPARE(woken, 1);
    zk.Disconnect();
}

void TestTerminalLink::noticesBetweenRequests_data()
{
    QTest::addColumn<int>("padBytes");
    QTest::addColumn<bool>("dropped");
    // {"event":"RecordWaiting","pad":""} is 34 bytes.
    QTest::newRow("plain notice") << 0 << false;
    // 34 bytes of fixed text plus the padding makes exactly the limit, which is still allowed; the
    // next row is one byte longer and is dropped.
    QTest::newRow("notice at the limit") << int(TerminalLink::kMostNoticeBytes) - 34 << false;
    QTest::newRow("one byte over the limit") << int(TerminalLink::kMostNoticeBytes) - 33 << true;
    // 34 bytes of text on top leaves the body 30 bytes below the frame limit. The frame itself is
    // therefore legal, and it is the notice limit that drops it.
    QTest::newRow("near the frame limit") << int(FrameCodec::MaxFrameBytes) - 64 << true;
}

// Notices arrive while the program waits on its event loop. One longer than the protocol
// allows is dropped with a warning (once per connection) and the link goes on: the next
// notice still wakes, and the next request reads the records.
void TestTerminalLink::noticesBetweenRequests()
{
    QFETCH(int, padBytes);
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    EmulatorHost emulator;
    QVERIFY(emulator.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    NetworkZkTerminal zk;
    int woken = 0;
    QStringList warnings;
    zk.setNoticeHandlers(
        {[&woken] { ++woken; }, [&warnings](const QString &text) { warnings << text; }});
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, emulator.port()));
    EmulatorFaults faults;
    // Applies to the notice sent for the next presented user; the fault is cleared again before
    // the second one.
    faults.noticePadBytes = padBytes;
    emulator.setFaults(0, faults);
    PresentRequest request;
    request.user = u"12"_s;
    request.setTime(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
    QVERIFY(emulator.present(0, request));
    // QTRY_COMPARE turns the event loop while it waits, which is what lets the client read a
    // notice between requests. For the dropped rows there is no wake to wait for.
    if (!dropped)
        QTRY_COMPARE(woken, 1);
    // A plain notice behind it: once it is told, everything before it was read.
    emulator.setFaults(0, {});
    QVERIFY(emulator.present(0, request));
    // At least one, not exactly one: rows whose first notice got through have already counted it.
    QTRY_VERIFY(woken >= 1);
    QCOMPARE(warnings.size(), dropped ? 1 : 0);
    QVERIFY2(zk.ReadLogToBuffer(1), qPrintable(zk.lastErrorText()));
    int records = 0;
    QString user;
    int verify = 0, inOut = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0,
        work = 0;
    while (zk.NextLogRecord(1, user, verify, inOut, year, month, day, hour, minute, second, work))
        ++records;
    // Both presented records are read even when the first notice was dropped, because a notice
    // only announces a record and does not carry it.
    QCOMPARE(records, 2);
    zk.Disconnect();
}

// A terminal that sends notices without pause (10,000 a second, nothing behind them) is heard
// once per turn of the loop at most, and its requests are answered in between.
void TestTerminalLink::floodOfNoticesIsToldBounded()
{
    EmulatorHost emulator;
    QVERIFY(emulator.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    NetworkZkTerminal zk;
    int woken = 0;
    zk.setNoticeHandlers({[&woken] { ++woken; }, {}});
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, emulator.port()));
    EmulatorFaults flood;
    flood.noticeFlood = 10'000;
    emulator.setFaults(0, flood);
    int turns = 0;
    // A zero-interval timer fires about once per pass of the event loop, which makes `turns` the
    // yardstick for the number of wakes.
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, this, [&turns] { ++turns; });
    turn.start();
    // Each round lets the loop run for 20 ms and then makes a blocking request, so notices are met
    // on both paths. The 20 requests are the 20 added to the bound below.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(20);
        QVERIFY2(zk.RefreshTerminal(1), qPrintable(zk.lastErrorText()));
    }
    turn.stop();
    QVERIFY(woken > 0);
    // Once per turn of the loop and once per request, however many notices came.
    QVERIFY2(woken <= turns + 20, qPrintable(u"%1 wakes, %2 turns"_s.arg(woken).arg(turns)));
    zk.Disconnect();
}

void TestTerminalLink::serialDeviceMissing()
{
    int asked = 0;
    // The second argument maps a COM number to a device path. Recording the number shows that the
    // client asks for the port it was told to open.
    NetworkZkTerminal zk({200, 200}, [&asked](int com) {
        asked = com;
        return u"/dev/velindo-no-such-port"_s;
    });
    zk.CommPort = 3;
    QVERIFY(!zk.ConnectSerial(3, 1, 115200));
    QCOMPARE(asked, 3);
    QCOMPARE(lastError(zk), int(TerminalError::NoSerialPort));
    QVERIFY(zk.lastErrorText().contains(u"/dev/velindo-no-such-port"_s));
    // Without a mapping, COM numbers count from 1 and the device names from 0.
    QCOMPARE(defaultSerialDevice(1), u"/dev/ttyS0"_s);
}

void TestTerminalLink::serialRoundTrip()
{
    EmulatorHost host;
    QVERIFY(host.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    // Declared between the emulator and the client, so that on leaving the test the client goes
    // first, then the bridge, then the host it is joined to.
    SerialBridge line(host.port());
    QVERIFY(!line.device().isEmpty());
    NetworkZkTerminal zk({1000, 2000}, [&line](int) { return line.device(); });
    zk.CommPort = 2;
    // Frame headers are binary, so the client's side of the line must pass bytes unchanged. A
    // pseudo-terminal in its default mode gives some control bytes a special meaning.
    QVERIFY2(zk.ConnectSerial(2, 1, 115200), qPrintable(zk.lastErrorText()));
    // The letters outside ASCII take more than one byte each in UTF-8, so a length counted in
    // characters or a wrong decoding would show in the name read back.
    QVERIFY(zk.WriteUser(1, u"3"_s, u"Ömer Çınar"_s, QString(), 0, true));
    QVERIFY(zk.ReadUsersToBuffer(1));
    QString number, name, password;
    int privilege = 0;
    bool enabled = false;
    QVERIFY(zk.NextUser(1, number, name, password, privilege, enabled));
    QCOMPARE(name, u"Ömer Çınar"_s);
    zk.Disconnect();
}

void TestTerminalLink::boundsFromSettings_data()
{
    QTest::addColumn<QVariant>("connectMs");
    QTest::addColumn<QVariant>("requestMs");
    QTest::addColumn<int>("expectedConnect");
    QTest::addColumn<int>("expectedRequest");
    // An invalid QVariant stands for a key that is not written at all.
    QTest::newRow("defaults") << QVariant() << QVariant() << 1000 << 2000;
    QTest::newRow("set") << QVariant(250) << QVariant(600) << 250 << 600;
    // 0 would mean "wait forever" to Qt's blocking calls.
    QTest::newRow("zero and negative") << QVariant(0) << QVariant(-5) << 1000 << 2000;
}

void TestTerminalLink::boundsFromSettings()
{
    QFETCH(QVariant, connectMs);
    QFETCH(QVariant, requestMs);
    QFETCH(int, expectedConnect);
    QFETCH(int, expectedRequest);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"velindo.ini"_s);
    {
        // The scope destroys the writing object before a second one opens the same file, so the
        // values checked below were really read from disk.
        AppSettings settings(file);
        if (connectMs.isValid())
            settings.setValue(u"TerminalConnectTimeoutMs"_s, connectMs);
        if (requestMs.isValid())
            settings.setValue(u"TerminalRequestTimeoutMs"_s, requestMs);
        settings.setValue(u"SerialDevice/COM3"_s, u"/dev/ttyUSB0"_s);
        QVERIFY(settings.sync());
    }
    AppSettings settings(file);
    const TerminalTimeouts timeouts = TerminalTimeouts::fromSettings(settings);
    QCOMPARE(timeouts.connectMs, expectedConnect);
    QCOMPARE(timeouts.requestMs, expectedRequest);
    const SerialDeviceMap devices = serialDevicesFromSettings(settings);
    // A device set for COM3 replaces the default for that port alone; COM2, which has no entry,
    // still gets its usual name.
    QCOMPARE(devices(3), u"/dev/ttyUSB0"_s);
    QCOMPARE(devices(2), defaultSerialDevice(2));
}

// Supplies main() with a QCoreApplication, which gives sockets and timers an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestTerminalLink)
#include "tst_terminallink.moc"
