/*
 * Tests the terminal emulator at several levels: FeedbackLog alone, EmulatorHost over raw sockets
 * and through the network clients, the terminal-emulator program as a child process, and
 * EmulatorWindow. Raw frames check the protocol itself, with replies() collecting the answers,
 * while the clients check what a reader of the terminal would see. EmulatorHost answers while the
 * test thread blocks in socket waits; in window() the emulator lives on the test thread, so there
 * the client moves to another. Ports are given as 0 and asked for after the start, so that runs do
 * not clash.
 */
#include "Emulator.h"
#include "EmulatorHost.h"
#include "EmulatorWindow.h"
#include "FeedbackLog.h"
#include "FrameCodec.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "TerminalError.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <thread>

using namespace Qt::StringLiterals;

namespace {
// "S1,0" SignalState(1,0), "C0" SignalCode(0), "E5000" SignalExtra(5000),
// "K4,2" SignalCommand(4,2), "|" another request ends the decision.
void play(FeedbackLog &log, const QString &script)
{
    // `S3,0` gives the letter S and the list 3, 0. A missing number reads as 0, and a step with an
    // unknown letter is passed over.
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList n = step.mid(1).split(u',');
        switch (step.at(0).unicode()) {
        case 'S':
            log.signalState(n.value(0).toInt(), n.value(1).toInt());
            break;
        case 'C':
            log.signalCode(n.value(0).toInt());
            break;
        case 'E':
            log.signalExtra(n.value(0).toInt());
            break;
        case 'K':
            log.signalCommand(n.value(0).toInt(), n.value(1).toInt());
            break;
        case '|':
            log.endDecision();
            break;
        }
    }
}

QByteArray rawFrame(const QByteArray &body, qint64 declared = -1)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(quint32(declared < 0 ? body.size() : declared), header.data());
    return header + body;
}

// Reads replies from `socket` until `count` have come or nothing more comes.
QList<QJsonObject> replies(QTcpSocket &socket, int count)
{
    // The codec lives for one call, so half a frame left at its end would be lost to the next
    // call. The tests therefore wait for the replies due before they send more.
    FrameCodec codec;
    QList<QJsonObject> result;
    // Each wait lasts up to 2 seconds and also ends when the connection closes, so the result may
    // hold fewer than `count`.
    while (result.size() < count && socket.waitForReadyRead(2000)) {
        codec.append(socket.readAll());
        QJsonObject reply;
        // Takes out each complete frame that has arrived, so the result can also hold more than
        // `count`; callers that compare the size notice an extra reply.
        while (codec.next(reply) == FrameCodec::Result::Frame)
            result.append(reply);
    }
    return result;
}

QString emulatorProgram()
{
    return qEnvironmentVariable("VELINDO_TEST_BINARY_DIR")
           + u"/tools/terminal-emulator/terminal-emulator"_s;
}
} // namespace

class TestTerminalEmulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void feedbackDecisions_data();
    void feedbackDecisions();
    void badRequests_data();
    void badRequests();
    void noticesOnlyWhereAsked_data();
    void noticesOnlyWhereAsked();
    void stateSurvivesRestart();
    void damagedStateIsRefusedAndKept_data();
    void damagedStateIsRefusedAndKept();
    void commandLine();
    void enrolCommand_data();
    void enrolCommand();
    void window();
};

void TestTerminalEmulator::feedbackDecisions_data()
{
    QTest::addColumn<bool>("zk");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("lines");

    // On ZK, state 0, code 0 and state 1 on one machine make an opened decision; the other
    // sequences here come out as shut.
    QTest::newRow("ZK opened") << true << u"S1,0 C0 S1,1"_s
                               << QStringList{
                                      u"opened SignalState(1,0) SignalCode(0) SignalState(1,1)"_s};
    QTest::newRow("ZK shut with extra")
        << true << u"S3,0 C2 E5000"_s
        << QStringList{u"shut SignalState(3,0) SignalCode(2) SignalExtra(5000)"_s};
    // The extra joins the decision before it, even a finished opening; the next state 0 begins a
    // new line.
    QTest::newRow("ZK two decisions, extra on each")
        << true << u"S3,0 C0 S3,1 E5000 S3,0 C2 E5000"_s
        << QStringList{u"opened SignalState(3,0) SignalCode(0) SignalState(3,1) SignalExtra(5000)"_s,
                       u"shut SignalState(3,0) SignalCode(2) SignalExtra(5000)"_s};
    // The request between the steps ends the decision, so the late state 1 stands alone and cannot
    // complete it.
    QTest::newRow("ZK open sequence cut short")
        << true << u"S1,0 C0 | S1,1"_s
        << QStringList{u"shut SignalState(1,0) SignalCode(0)"_s, u"shut SignalState(1,1)"_s};
    QTest::newRow("ZK state 1 on another machine")
        << true << u"S1,0 C0 S2,1"_s
        << QStringList{u"shut SignalState(1,0) SignalCode(0) SignalState(2,1)"_s};
    QTest::newRow("ZK extra after the decision ended")
        << true << u"S1,0 C2 | E5000"_s
        << QStringList{u"shut SignalState(1,0) SignalCode(2)"_s, u"shut SignalExtra(5000)"_s};
    // On SmackBio the sequence 2, 1, 2 on one terminal means opened, and a 2 that stands alone
    // means shut.
    QTest::newRow("SmackBio opened")
        << false << u"K1,2 K1,1 K1,2"_s
        << QStringList{u"opened SignalCommand(1,2) SignalCommand(1,1) SignalCommand(1,2)"_s};
    // The second 2 cannot continue the first, so it closes it as shut and begins the sequence that
    // opens.
    QTest::newRow("SmackBio lone 2 then opened")
        << false << u"K2,2 K2,2 K2,1 K2,2"_s
        << QStringList{u"shut SignalCommand(2,2)"_s,
                       u"opened SignalCommand(2,2) SignalCommand(2,1) SignalCommand(2,2)"_s};
    // The opened decision is complete after its third command, so the fourth begins another, which
    // the request then ends.
    QTest::newRow("SmackBio opened then lone 2")
        << false << u"K1,2 K1,1 K1,2 K1,2 |"_s
        << QStringList{u"opened SignalCommand(1,2) SignalCommand(1,1) SignalCommand(1,2)"_s,
                       u"shut SignalCommand(1,2)"_s};
    QTest::newRow("SmackBio 2, 1 cut short")
        << false << u"K1,2 K1,1 | K1,2"_s
        << QStringList{u"shut SignalCommand(1,2) SignalCommand(1,1)"_s,
                       u"shut SignalCommand(1,2)"_s};
}

void TestTerminalEmulator::feedbackDecisions()
{
    QFETCH(bool, zk);
    QFETCH(QString, script);
    QFETCH(QStringList, lines);
    FeedbackLog log(zk ? FeedbackLog::Family::Zk : FeedbackLog::Family::SmackBio);
    play(log, script);
    // lines() includes a decision that nothing has ended yet: `S3,0 C2 E5000` has no `|` and still
    // gives its line.
    QCOMPARE(log.lines(), lines);
}

void TestTerminalEmulator::badRequests_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("codes"); // error code of each reply, 0 for a success
    QTest::addColumn<bool>("staysOpen");

    const QByteArray hello = FrameCodec::encode({{u"op"_s, u"Hello"_s}, {u"id"_s, 9}});
    // The bad body has a correct length, so the Hello behind it is found and both get a reply.
    QTest::newRow("not JSON, then a good request")
        << rawFrame("{op:") + hello << QList<int>{TerminalError::MalformedFrame, 0} << true;
    QTest::newRow("no op") << rawFrame(R"({"id":1})") << QList<int>{TerminalError::BadRequest}
                           << true;
    QTest::newRow("unknown op") << rawFrame(R"({"id":1,"op":"FormatDisk"})")
                                << QList<int>{TerminalError::UnknownOperation} << true;
    QTest::newRow("other family's op") << rawFrame(R"({"id":1,"op":"LoadLog","terminal":1})")
                                       << QList<int>{TerminalError::UnknownOperation} << true;
    // `number` must be text here, so 5 without quotes is refused; the next row has it right and
    // fails on the finger instead.
    QTest::newRow("field of the wrong kind")
        << rawFrame(R"({"id":1,"op":"WriteUser","machine":1,"number":5,"name":"A",)"
                    R"("password":"","privilege":0,"enabled":true})")
        << QList<int>{TerminalError::BadRequest} << true;
    QTest::newRow("finger out of range")
        << rawFrame(R"({"id":1,"op":"ReadTemplate","machine":1,"number":"5","finger":-1})")
        << QList<int>{TerminalError::BadRequest} << true;
    QTest::newRow("joined requests") << hello + hello << QList<int>{0, 0} << true;
    QTest::newRow("clock read, then set to a day that is none")
        << rawFrame(R"({"id":1,"op":"ReadClock","machine":1})")
               + rawFrame(R"({"id":2,"op":"SetClock","machine":1,"year":2024,"month":13,)"
                          R"("day":1,"hour":0,"minute":0,"second":0})")
        << QList<int>{0, TerminalError::BadRequest} << true;
    QTest::newRow("clock set without its seconds")
        << rawFrame(R"({"id":1,"op":"SetClock","machine":1,"year":2024,"month":3,"day":1,)"
                    R"("hour":0,"minute":0})")
        << QList<int>{TerminalError::BadRequest} << true;
    // The header alone decides: the body has 2 bytes, yet the reply comes without waiting for the
    // rest.
    QTest::newRow("oversized length") << rawFrame("{}", FrameCodec::MaxFrameBytes + 1)
                                      << QList<int>{TerminalError::FrameTooLarge} << false;
    QTest::newRow("zero length") << rawFrame({}, 0) << QList<int>{TerminalError::FrameTooLarge}
                                 << false;
}

// Requests that break the protocol get an error reply; only a frame whose length cannot be
// trusted ends the connection.
void TestTerminalEmulator::badRequests()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, codes);
    QFETCH(bool, staysOpen);
    EmulatorHost host;
    QVERIFY(host.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, host.port());
    QVERIFY(socket.waitForConnected(2000));
    // Byte by byte, so that the terminal also has to join the pieces.
    for (char c : std::as_const(bytes)) {
        // flush() hands the byte to the system at once; otherwise the socket would gather the
        // bytes and send them together.
        socket.write(&c, 1);
        socket.flush();
    }
    const QList<QJsonObject> got = replies(socket, int(codes.size()));
    QCOMPARE(got.size(), codes.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        // `ok` must agree with the code: true for 0, false for an error. A success without a
        // `code` field passes, as a missing value reads as 0.
        QCOMPARE(got.at(i).value(u"ok"_s).toBool(), codes.at(i) == 0);
        QCOMPARE(got.at(i).value(u"code"_s).toInt(), codes.at(i));
    }
    if (!staysOpen) {
        // The close may already have been seen while reading the replies, and
        // waitForDisconnected() returns false on a socket that is already unconnected.
        QVERIFY(socket.state() == QAbstractSocket::UnconnectedState
                || socket.waitForDisconnected(2000));
        return;
    }
    socket.write(FrameCodec::encode({{u"op"_s, u"Hello"_s}, {u"id"_s, 2}}));
    QCOMPARE(replies(socket, 1).value(0).value(u"family"_s).toString(), u"zk"_s);
}

void TestTerminalEmulator::noticesOnlyWhereAsked_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("oldTerminal");
    QTest::addColumn<bool>("told");
    QTest::newRow("zk, asked") << u"zk"_s << true << false << true;
    QTest::newRow("smackbio, asked") << u"smackbio"_s << true << false << true;
    QTest::newRow("reader that does not ask") << u"zk"_s << false << false << false;
    // Asked for, but this emulated terminal has no notices, so its greeting does not promise them.
    QTest::newRow("terminal of old") << u"zk"_s << true << true << false;
}

// A presentation is told to the connections whose greeting asked for notices and got them, as
// one notice after the record is stored; a reader that did not ask (or a terminal of old) gets
// only its replies, as before.
void TestTerminalEmulator::noticesOnlyWhereAsked()
{
    QFETCH(QString, family);
    QFETCH(bool, asks);
    QFETCH(bool, oldTerminal);
    QFETCH(bool, told);
    EmulatorHost host;
    QVERIFY(host.start({{u"t"_s, family, QHostAddress::LocalHost, 0}}, QString()));
    EmulatorFaults faults;
    // Set before connecting, since the greeting is where the notices are agreed.
    faults.noNotices = oldTerminal;
    host.setFaults(0, faults);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, host.port());
    QVERIFY(socket.waitForConnected(2000));
    QJsonObject hello{{u"op"_s, u"Hello"_s}, {u"id"_s, 1}, {u"family"_s, family}};
    if (asks)
        hello.insert(u"notify"_s, true);
    socket.write(FrameCodec::encode(hello));
    // The greeting's reply has to be in before the presentation: it shows that the terminal has
    // taken the wish for notices.
    const QJsonObject greeted = replies(socket, 1).value(0);
    QVERIFY(greeted.value(u"ok"_s).toBool());
    QCOMPARE(greeted.value(u"notify"_s).toBool(), told);
    PresentRequest request;
    request.user = u"12"_s;
    request.setTime(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
    QVERIFY(host.present(0, request));
    // A request behind the presentation: what comes before its reply is what the terminal said.
    socket.write(FrameCodec::encode({{u"op"_s, u"ReadClock"_s}, {u"id"_s, 2}}));
    // A notice that should not come cannot slip by: it would arrive before the reply, so either
    // the count or the id below would be wrong.
    const QList<QJsonObject> got = replies(socket, told ? 2 : 1);
    QCOMPARE(got.size(), told ? 2 : 1);
    if (told)
        QCOMPARE(got.first(), (QJsonObject{{u"event"_s, u"RecordWaiting"_s}}));
    QCOMPARE(got.last().value(u"id"_s).toInt(), 2);
    QVERIFY(got.last().value(u"ok"_s).toBool());
}

void TestTerminalEmulator::stateSurvivesRestart()
{
    QTemporaryDir dir;
    const QString state = dir.filePath(u"state.json"_s);
    // Both terminals share one state file; port(0) and port(1) follow the order of this list.
    const QList<EmulatedTerminalConfig> terminals{{u"a"_s, u"zk"_s, QHostAddress::LocalHost, 0},
                                                  {u"b"_s, u"smackbio"_s, QHostAddress::LocalHost,
                                                   0}};
    const QString fingerprint(1500, u'Q');
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    QByteArray enrolment("\x00\x01\xfe\xff", 4);
    {
        // The block ends the first run: the clients go first, then the host, and only then does a
        // second host open the same file.
        EmulatorHost host;
        QVERIFY(host.start(terminals, state));
        NetworkZkTerminal zk;
        QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, host.port(0)));
        // Names no user: the card goes to the user written next, as card=4455 on user 10 shows
        // after the restart.
        zk.SetCardNumber(u"4455"_s);
        QVERIFY(zk.WriteUser(1, u"10"_s, u"Hüsnü Çelik"_s, u"12"_s, 0, true));
        QVERIFY(zk.WriteTemplate(1, u"10"_s, 2, fingerprint));
        PresentRequest passage;
        passage.user = u"10"_s;
        passage.setTime(QDateTime(QDate(2026, 4, 1), QTime(7, 30, 5)));
        QVERIFY(host.present(0, passage));
        NetworkSmackBioTerminal sb;
        QVERIFY(sb.OpenTcpLink(1, u"127.0.0.1"_s, host.port(1), 0));
        QVERIFY(sb.PutEnrolment(1, 10, 1, 4, 0, enrolment, 0));
    }
    EmulatorHost host;
    QVERIFY(host.start(terminals, state));
    QCOMPARE(host.userLines(0),
             QStringList{
                 u"10 \"Hüsnü Çelik\" card=4455 privilege=0 enabled=yes password=12 fingers=2"_s});
    NetworkZkTerminal zk;
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, host.port(0)));
    QString text;
    int length = 0;
    QVERIFY(zk.ReadTemplate(1, u"10"_s, 2, text, length));
    QCOMPARE(text, fingerprint);
    QVERIFY(zk.ReadLogToBuffer(1));
    QString user;
    int v, io, y, mo, d, h, mi, s, w;
    QVERIFY(zk.NextLogRecord(1, user, v, io, y, mo, d, h, mi, s, w));
    QCOMPARE(QList<int>({y, mo, d, h, mi, s}), QList<int>({2026, 4, 1, 7, 30, 5}));
    NetworkSmackBioTerminal sb;
    QVERIFY(sb.OpenTcpLink(1, u"127.0.0.1"_s, host.port(1), 0));
    int privilege = -1, password = -1;
    QByteArray read;
    QVERIFY(sb.GetEnrolment(1, 10, 1, 4, privilege, read, password));
    QCOMPARE(read, enrolment);
}

void TestTerminalEmulator::damagedStateIsRefusedAndKept_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QString>("named");
    // `number` is a JSON number here where text is wanted; the error must name the field.
    QTest::newRow("field of the wrong kind")
        << QByteArray(R"({"terminals":{"a":{"family":"zk","users":[{"number":1}],"log":[],)"
                      R"("nextId":1}}})")
        << u"number"_s;
    QTest::newRow("cut short") << QByteArray(R"({"terminals":{"a":{"fam)") << u"bozuk"_s;
    // Valid JSON, but without the `terminals` entry. It must not pass for an empty state, which
    // the emulator could then overwrite.
    QTest::newRow("someone else's file")
        << QByteArray(R"({"window":{"width":300}})") << u"terminals"_s;
}

void TestTerminalEmulator::damagedStateIsRefusedAndKept()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString state = dir.filePath(u"state.json"_s);
    QFile file(state);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    EmulatorHost host;
    QString error;
    QVERIFY(!host.start({{u"a"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, state, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
    // A second try with another family is refused as well; after both, the bytes on disk must be
    // unchanged.
    QVERIFY(!host.start({{u"a"_s, u"smackbio"_s, QHostAddress::LocalHost, 0}}, state, &error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damaged);
}

void TestTerminalEmulator::commandLine()
{
    QTemporaryDir dir;
    QProcess serve;
    // The system picks the port, so it must be read from what the program prints; the test waits
    // up to 5 seconds for that output.
    serve.start(emulatorProgram(), {u"serve"_s, u"--family"_s, u"zk"_s, u"--listen"_s,
                                    u"127.0.0.1:0"_s, u"--state"_s, dir.filePath(u"s.json"_s)});
    QVERIFY2(serve.waitForStarted(), qPrintable(serve.errorString()));
    QVERIFY(serve.waitForReadyRead(5000));
    const auto match = QRegularExpression(u"port (\\d+) zk"_s)
                           .match(QString::fromUtf8(serve.readAllStandardOutput()));
    QVERIFY(match.hasMatch());
    const QString to = u"127.0.0.1:"_s + match.captured(1);

    // Runs the program once as a separate process, waits up to 10 seconds and returns its exit
    // code. Standard output and errors are joined, so a check finds a message on either.
    const auto run = [&](const QStringList &args, QString *output = nullptr) {
        QProcess p;
        p.start(emulatorProgram(), args);
        p.waitForFinished(10000);
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QCOMPARE(run({u"present"_s, u"--to"_s, to, u"--user"_s, u"21"_s, u"--inout"_s, u"1"_s,
                  u"--mode"_s, u"15"_s, u"--at"_s, u"05.06.2026 14:03:02"_s}),
             0);
    QString output;
    // 31 February does not exist. The program must say so and exit with 1, and the single record
    // found below shows that nothing was stored.
    QCOMPARE(run({u"present"_s, u"--to"_s, to, u"--user"_s, u"21"_s, u"--at"_s,
                  u"31.02.2026 14:03:02"_s},
                 &output),
             1);
    QVERIFY2(output.contains(u"Tarih"_s), qPrintable(output));

    NetworkZkTerminal zk;
    QVERIFY(zk.ConnectNetwork(u"127.0.0.1"_s, match.captured(1).toInt()));
    QVERIFY(zk.ReadLogToBuffer(1));
    QString user;
    int verify, inOut, y, mo, d, h, mi, s, w;
    QVERIFY(zk.NextLogRecord(1, user, verify, inOut, y, mo, d, h, mi, s, w));
    // The date was given as day.month.year, so 05.06.2026 comes back as month 6, day 5.
    QCOMPARE(QList<int>({verify, inOut, y, mo, d, h, mi, s}),
             QList<int>({15, 1, 2026, 6, 5, 14, 3, 2}));
    QVERIFY(!zk.NextLogRecord(1, user, verify, inOut, y, mo, d, h, mi, s, w));
    zk.SetCardNumber(u"778899"_s);
    // `user` still holds 21 from the first record: the failed fetch above has not changed it.
    QVERIFY(zk.WriteUser(1, user, u"Şule Öz"_s, QString(), 0, true));
    QVERIFY(zk.SignalState(1, 0));
    QVERIFY(zk.SignalCode(2));
    QVERIFY(zk.SignalExtra(5000));
    // A new state 0 ends the shut decision before it, so the six calls give the two lines expected
    // below.
    QVERIFY(zk.SignalState(1, 0));
    QVERIFY(zk.SignalCode(0));
    QVERIFY(zk.SignalState(1, 1));

    QCOMPARE(run({u"signals"_s, u"--to"_s, to}, &output), 0);
    QCOMPARE(output, u"shut SignalState(1,0) SignalCode(2) SignalExtra(5000)\n"
                     "opened SignalState(1,0) SignalCode(0) SignalState(1,1)\n"_s);
    QCOMPARE(run({u"users"_s, u"--to"_s, to}, &output), 0);
    QCOMPARE(output, u"21 \"Şule Öz\" card=778899 privilege=0 enabled=yes password=- fingers=-\n"_s);

    // A flood of notices, switched on and off from the command line.
    int woken = 0;
    // The handler counts notices; QTRY_VERIFY below keeps the event loop running while it waits
    // for the first one.
    zk.setNoticeHandlers({[&woken] { ++woken; }, {}});
    QCOMPARE(run({u"faults"_s, u"--to"_s, to, u"--notice-flood"_s, u"10000"_s}), 0);
    QTRY_VERIFY(woken > 0);
    QCOMPARE(run({u"faults"_s, u"--to"_s, to, u"--notice-flood"_s, u"0"_s}), 0);
    QCOMPARE(run({u"faults"_s, u"--to"_s, to, u"--notice-pad"_s, u"-1"_s}), 2);

    // The fault switches reach a running emulator too.
    QCOMPARE(run({u"faults"_s, u"--to"_s, to, u"--drop-after"_s, u"1"_s}), 0);
    // The client was connected before the switch was set, so the failure shows that it also works
    // on open connections.
    QVERIFY(!zk.RefreshTerminal(1));
    int code = 0;
    zk.ReadLastError(code);
    QCOMPARE(code, int(TerminalError::ConnectionLost));

    QCOMPARE(run({u"signals"_s, u"--to"_s, u"127.0.0.1:1"_s}, &output), 1);
    QVERIFY(!output.isEmpty());
    // The server runs until it is stopped. Waiting for its end keeps the QProcess from being
    // destroyed while the child still runs.
    serve.kill();
    serve.waitForFinished();
}

void TestTerminalEmulator::enrolCommand_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("enrolled");
    QTest::addColumn<QString>("changed");
    // The second call names privilege, enabled and finger 5: card, name and password stay, and
    // finger 3 is kept beside 5.
    QTest::newRow("zk") << u"zk"_s
                        << u"12 \"Ayşe Yılmaz\" card=998877 privilege=3 enabled=yes password=55 "
                           "fingers=3"_s
                        << u"12 \"Ayşe Yılmaz\" card=998877 privilege=0 enabled=no password=55 "
                           "fingers=3,5"_s;
    // The same enrolment as items: 3 for the finger, 10 for the password and 11 for the card. The
    // line of this family shows no password value.
    QTest::newRow("smackbio") << u"smackbio"_s
                              << u"12 \"Ayşe Yılmaz\" card=998877 privilege=3 enabled=yes "
                                 "items=3,10,11"_s
                              << u"12 \"Ayşe Yılmaz\" card=998877 privilege=0 enabled=no "
                                 "items=3,5,10,11"_s;
}

// A user placed on a running emulator from outside; a second call changes only what it names.
void TestTerminalEmulator::enrolCommand()
{
    QFETCH(QString, family);
    QProcess serve;
    serve.start(emulatorProgram(),
                {u"serve"_s, u"--family"_s, family, u"--listen"_s, u"127.0.0.1:0"_s});
    QVERIFY2(serve.waitForStarted(), qPrintable(serve.errorString()));
    QVERIFY(serve.waitForReadyRead(5000));
    const auto match = QRegularExpression(u"port (\\d+) "_s)
                           .match(QString::fromUtf8(serve.readAllStandardOutput()));
    QVERIFY(match.hasMatch());
    const QString to = u"127.0.0.1:"_s + match.captured(1);
    const auto run = [&](const QStringList &args, QString *output = nullptr) {
        QProcess p;
        // Puts the address right behind the command word, so that callers pass only the command
        // and its own options.
        p.start(emulatorProgram(), QStringList{args.first(), u"--to"_s, to} + args.mid(1));
        p.waitForFinished(10000);
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QCOMPARE(run({u"enrol"_s, u"--user"_s, u"12"_s, u"--name"_s, u"Ayşe Yılmaz"_s, u"--password"_s,
                  u"55"_s, u"--card"_s, u"998877"_s, u"--privilege"_s, u"3"_s, u"--enabled"_s,
                  u"yes"_s, u"--finger"_s, u"3"_s}),
             0);
    QString output;
    QCOMPARE(run({u"users"_s}, &output), 0);
    QTEST(output.trimmed(), "enrolled");
    QCOMPARE(run({u"enrol"_s, u"--user"_s, u"12"_s, u"--privilege"_s, u"0"_s, u"--enabled"_s,
                  u"no"_s, u"--finger"_s, u"5"_s}),
             0);
    QCOMPARE(run({u"users"_s}, &output), 0);
    QTEST(output.trimmed(), "changed");
    // Bad values are refused before anything is sent.
    QCOMPARE(run({u"enrol"_s, u"--user"_s, u"12"_s, u"--enabled"_s, u"maybe"_s}), 2);
    // 10 is no finger (on SmackBio it is the password item), and the unchanged listing shows that
    // nothing was stored.
    QCOMPARE(run({u"enrol"_s, u"--user"_s, u"12"_s, u"--finger"_s, u"10"_s}, &output), 1);
    QCOMPARE(run({u"users"_s}, &output), 0);
    QTEST(output.trimmed(), "changed");
    serve.kill();
    serve.waitForFinished();
}

// The window follows the feedback a terminal gets and presents typed user numbers.
void TestTerminalEmulator::window()
{
    // Used without EmulatorHost, so it runs on this thread, where the window also lives; both need
    // this thread's event loop.
    Emulator emulator;
    QString error;
    QVERIFY(emulator.start({{u"gui"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString(), error));
    EmulatorWindow window(emulator);
    window.show();
    auto *verdict = window.findChild<QLabel *>(u"verdictLabel"_s);
    auto *userNumber = window.findChild<QLineEdit *>(u"userNumberEdit"_s);
    auto *presentButton = window.findChild<QPushButton *>(u"presentButton"_s);
    QVERIFY(verdict && userNumber && presentButton);

    QTest::keyClicks(userNumber, u"31"_s);
    presentButton->click();
    // The field is cleared once the number is presented; the log read below confirms that the
    // record was stored.
    QVERIFY(userNumber->text().isEmpty());

    // The terminal's caller runs on a thread of its own, as the emulator answers on this one.
    bool read = false;
    QString user;
    // Asked here, before the thread starts, so that the caller thread never touches the emulator
    // object.
    const quint16 port = emulator.port(0);
    std::thread caller([&] {
        NetworkZkTerminal zk;
        int v, io, y, mo, d, h, mi, s, w;
        // && stops at the first failure. The signals below are sent in either case, so a log that
        // cannot be read is reported by its own check and not as a missing verdict.
        read = zk.ConnectNetwork(u"127.0.0.1"_s, port) && zk.ReadLogToBuffer(1)
               && zk.NextLogRecord(1, user, v, io, y, mo, d, h, mi, s, w);
        zk.SignalState(1, 0);
        zk.SignalCode(0);
        zk.SignalState(1, 1);
    });
    // Runs the event loop, which lets the emulator answer the caller. Joining first would block
    // the thread that has to answer.
    QTRY_COMPARE(verdict->text(), u"opened"_s);
    caller.join();
    // `read` and `user` are written by the other thread; after join() they can be read without a
    // lock.
    QVERIFY(read);
    QCOMPARE(user, u"31"_s);
    const QImage shot = window.grab().toImage();
    QVERIFY(!shot.isNull());
    QTemporaryDir dir;
    QVERIFY(shot.save(dir.filePath(u"terminal-emulator-window.png"_s)));
}

// QTEST_MAIN makes the QApplication that the widgets of window() need.
QTEST_MAIN(TestTerminalEmulator)
#include "tst_terminalemulator.moc"
