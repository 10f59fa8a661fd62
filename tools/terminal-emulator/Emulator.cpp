/*
 * Serves emulated terminals over TCP, one listening port each, and distorts their answers with
 * faults that a client can switch on. Bytes from a socket pass through the connection's codec to
 * handleFrame, which answers fault and family clock requests itself, hands other requests to the
 * terminal, alters the reply as the faults demand and sends it. Handlers keep raw pointers to
 * heap-held Served and Connection objects. A Connection dies in its socket's disconnected handler,
 * which can run inside abort(), so code after an abort must not touch it. start() comes first: it
 * reads the state file, which later changes rewrite as a whole.
 */
#include "Emulator.h"

#include "FrameCodec.h"
#include "JsonArgs.h"
#include "SmackBioEmulatedTerminal.h"
#include "TerminalClock.h"
#include "TerminalError.h"
#include "ZkEmulatedTerminal.h"

#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

using namespace Qt::StringLiterals;

namespace {
constexpr int kLingerMs = 2000;
}

// Belongs to Served::connections and lives until its socket disconnects. Handlers that may run
// later than that must hold the socket, not this object.
struct Emulator::Connection
{
    Served *served = nullptr;
    QTcpSocket *socket = nullptr;
    FrameCodec codec;
    TerminalSession session;
    // Counts family requests only, the greeting included; compared with the dropAfter fault.
    int requests = 0;
    bool sentFeedback = false;
    bool closing = false; // told why it is closed; what it still sends is not read
    bool notices = false; // the greeting asked for notices and got them
};

// Held through a unique_ptr in m_served, so its address stays the same while that vector grows;
// the clock, server and timer lambdas rely on this.
struct Emulator::Served
{
    // After listen() its port is the one really in use, which differs from the requested one when
    // 0 was asked for.
    EmulatedTerminalConfig config;
    std::unique_ptr<EmulatedTerminal> terminal;
    QTcpServer *server = nullptr;
    EmulatorFaults faults;
    std::vector<std::unique_ptr<Connection>> connections;
    int index = 0;
    QTimer *flood = nullptr; // sends the flood of notices while one is asked for
};

Emulator::Emulator(QObject *parent)
    : QObject(parent)
{
}

Emulator::~Emulator()
{
    // The socket handlers hold raw Connection pointers, so they are detached before the
    // destruction of m_served frees those connections.
    for (auto &served : m_served) {
        for (auto &c : served->connections)
            c->socket->disconnect(this);
    }
}

// Gives null for an index out of range, which the public methods turn into false, zero or an empty
// result.
Emulator::Served *Emulator::servedAt(int index) const
{
    return index >= 0 && index < int(m_served.size()) ? m_served.at(index).get() : nullptr;
}

// Works in two passes: first every terminal is built and its stored state read, then the ports are
// opened. A bad state or an unknown family therefore ends the start before any client can connect.
bool Emulator::start(const QList<EmulatedTerminalConfig> &terminals, const QString &stateFile,
                     QString &error)
{
    m_stateFile = stateFile;
    QJsonObject stored;
    if (!stateFile.isEmpty() && QFile::exists(stateFile)) {
        QFile file(stateFile);
        if (!file.open(QIODevice::ReadOnly)) {
            error = u"Durum dosyası okunamadı: %1 (%2)"_s.arg(stateFile, file.errorString());
            return false;
        }
        const QByteArray content = file.readAll();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
        // An empty file is a new state; anything else must be ours, or it would be overwritten.
        if (!content.trimmed().isEmpty()
            && (!document.isObject() || !document.object().value(u"terminals"_s).isObject())) {
            error = u"Durum dosyası bozuk ya da bu programın değil: %1 (%2)"_s
                        .arg(stateFile, parseError.error == QJsonParseError::NoError
                                            ? u"\"terminals\" yok"_s
                                            : parseError.errorString());
            return false;
        }
        stored = document.object().value(u"terminals"_s).toObject();
    }
    // Every stored terminal starts out as one not served here. Those that are configured and load
    // well are taken out below; save() writes the rest back unchanged, so running with fewer
    // terminals does not lose their state.
    m_otherTerminals = stored;

    for (const EmulatedTerminalConfig &config : terminals) {
        auto served = std::make_unique<Served>();
        served->config = config;
        served->index = int(m_served.size());
        if (config.family == u"zk"_s)
            served->terminal = std::make_unique<ZkEmulatedTerminal>();
        else if (config.family == u"smackbio"_s)
            served->terminal = std::make_unique<SmackBioEmulatedTerminal>();
        else {
            error = u"Bilinmeyen cihaz ailesi: %1 (zk ya da smackbio)"_s.arg(config.family);
            return false;
        }
        if (stored.contains(config.key)) {
            const QJsonObject state = stored.value(config.key).toObject();
            QString problem;
            if (state.value(u"family"_s).toString() != config.family)
                problem = u"dosyadaki aile \"%1\""_s.arg(state.value(u"family"_s).toString());
            else
                served->terminal->fromJson(state, problem);
            // Covers both the family mismatch and a failed fromJson, which reports through the
            // same string; its return value is not needed.
            if (!problem.isEmpty()) {
                error = u"Durum dosyasında %1 okunamadı: %2"_s.arg(config.key, problem);
                return false;
            }
            m_otherTerminals.remove(config.key);
        }
        // The offset is read at each call, so a later SetClock or Faults request also moves the
        // time stamped on new records.
        served->terminal->setClock(
            [this, s = served.get()] { return baseTime().addSecs(s->faults.clockOffsetSecs); });
        m_served.push_back(std::move(served));
    }
    for (auto &served : m_served) {
        if (!listen(*served, error))
            return false;
    }
    return true;
}

// Runs at the start and again after each period of refusing. The server object and its
// newConnection handler are made once and reused, since a second connect would call accept() twice
// for each signal.
bool Emulator::listen(Served &served, QString &error)
{
    if (!served.server) {
        served.server = new QTcpServer(this);
        connect(served.server, &QTcpServer::newConnection, this,
                [this, s = &served] { accept(*s); });
    }
    if (!served.server->listen(served.config.address, served.config.port)) {
        error = u"%1:%2 dinlenemiyor: %3"_s.arg(served.config.address.toString())
                    .arg(served.config.port)
                    .arg(served.server->errorString());
        return false;
    }
    // Later listens (after refusing) keep the port that was given out.
    served.config.port = served.server->serverPort();
    return true;
}

// Closing the server only stops new connections; those already open go on. If the port cannot be
// taken again, the terminal stays unreachable and only a warning tells of it.
void Emulator::setRefusing(Served &served, bool refuse)
{
    served.faults.refuse = refuse;
    if (refuse) {
        served.server->close();
        return;
    }
    QString error;
    if (!served.server->isListening() && !listen(served, error))
        qWarning("%s", qPrintable(error));
}

void Emulator::accept(Served &served)
{
    // Takes every waiting connection, as more than one may have queued up by the time the signal
    // is handled.
    while (QTcpSocket *socket = served.server->nextPendingConnection()) {
        // A notice and a reply sent close together must not wait on each other's
        // acknowledgement: small frames go out at once.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto connection = std::make_unique<Connection>();
        connection->served = &served;
        connection->socket = socket;
        Connection *c = connection.get();
        // Stored before the handlers are connected, so the list already owns the object they point
        // to.
        served.connections.push_back(std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { readFrom(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] {
            // Fetched through c while it still exists; the erase at the end of this handler
            // destroys it.
            Served &s = *c->served;
            if (c->sentFeedback) {
                s.terminal->endDecision();
                Q_EMIT feedbackChanged(s.index);
            }
            // The socket is still emitting this signal, so its deletion waits for the event loop.
            // The erase after it frees c, and nothing may use c from then on.
            c->socket->deleteLater();
            std::erase_if(s.connections, [c](const auto &p) { return p.get() == c; });
        });
    }
}

// Closing at once while the client still sends the rest of its frame would reset the connection,
// and a reset makes the client's side drop the reply it has not read yet. So only the sending side
// closes once the reply is out; what still arrives is read and dropped until the client closes,
// or for kLingerMs at most.
void Emulator::closeAfterReply(Connection *c)
{
    c->closing = true;
    QTcpSocket *socket = c->socket;
    // Does nothing while reply bytes are still queued, because shutting the sending side then
    // would cut the reply short. It is tried again each time bytes have been written.
    const auto shutSending = [socket] {
        if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
            return;
#ifdef Q_OS_WIN
        ::shutdown(SOCKET(socket->socketDescriptor()), SD_SEND);
#else
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
#endif
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, shutSending);
    socket->flush();
    // The flush may have emptied the buffer already, in which case no later bytesWritten signal
    // would bring the shutdown about.
    shutSending();
    // With the socket as context the timer lapses if the socket is deleted first. Otherwise the
    // abort leads to the disconnected handler, which frees the connection.
    QTimer::singleShot(kLingerMs, socket, [socket] { socket->abort(); });
}

// Answers every complete frame that has arrived. One read may bring several frames or a part of
// one; the codec keeps an unfinished rest until the next readyRead.
void Emulator::readFrom(Connection *c)
{
    // Kept apart from c, so that the checks after handleFrame do not go through a connection that
    // may be gone.
    QPointer<QTcpSocket> socket = c->socket;
    if (c->closing || socket->state() != QAbstractSocket::ConnectedState) {
        socket->readAll(); // closing after a bad frame: nothing more is answered
        return;
    }
    c->codec.append(socket->readAll());
    for (;;) {
        QJsonObject request;
        switch (c->codec.next(request)) {
        case FrameCodec::Result::Incomplete:
            return;
        case FrameCodec::Result::Malformed:
        case FrameCodec::Result::Skipped: // never: no limit below the protocol's is asked
            // No request could be read, so there is no id to return and 0 stands in. Reading goes
            // on after this reply because the frame boundaries are still known, unlike after
            // TooLarge.
            send(c, EmulatedTerminal::error(TerminalError::MalformedFrame), 0, 0);
            continue;
        case FrameCodec::Result::TooLarge:
            send(c, EmulatedTerminal::error(TerminalError::FrameTooLarge), 0, 0);
            closeAfterReply(c);
            return;
        case FrameCodec::Result::Frame:
            if (!handleFrame(c, request))
                return;
            // The handler may have closed the socket, and with it `c`.
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            continue;
        }
    }
}

// Returns false only when it aborted the connection; c is then destroyed and the caller must stop
// at once. The order of the checks matters: dropping comes before any answer, and the requests
// answered here never reach the terminal's handle().
bool Emulator::handleFrame(Connection *c, const QJsonObject &request)
{
    Served &served = *c->served;
    const QString op = request.value(u"op"_s).toString();
    const QJsonValue id = request.value(u"id"_s);
    // The session cannot be marked as control before its greeting has been handled, so a Hello
    // without a family is recognised from the request itself.
    const bool control = c->session.control
                         || (op == u"Hello"_s && request.value(u"family"_s).toString().isEmpty());
    if (!control) {
        ++c->requests;
        // With dropAfter 3, requests 1 to 3 are answered and the fourth cuts the connection
        // without a reply.
        if (served.faults.dropAfter > 0 && c->requests > served.faults.dropAfter) {
            c->socket->abort();
            return false;
        }
    }
    // Accepted on family connections as well as control ones, and answered without the delay
    // fault, so a long delay can still be switched off promptly.
    if (op == u"Faults"_s) {
        send(c, handleFaults(served, request), id, 0);
        return true;
    }
    // Refused before the terminal sees the request, so its log stays as it was.
    if (!control && served.faults.keepLog && (op == u"ClearLog"_s || op == u"AcknowledgeLog"_s)) {
        send(c, EmulatedTerminal::error(TerminalError::Refused, u"Kayıtlar bırakılmadı."_s), id,
             served.faults.delayMs);
        return true;
    }
    // Family clock requests are answered here because the offset lives in the faults. They bypass
    // handle(), so the feedback decision in progress is ended explicitly.
    if (!control && (op == u"ReadClock"_s || op == u"SetClock"_s)) {
        served.terminal->endDecision();
        send(c, handleClock(served, op, request), id, served.faults.delayMs);
        return true;
    }
    bool changed = false;
    // Copied anew for each request, so switching the fault takes effect on connections that are
    // already open.
    c->session.endlessLog = !control && served.faults.endlessLog;
    QJsonObject reply = served.terminal->handle(request, c->session, changed);
    // The reply alone is changed from here on; the terminal's own state, which is saved below,
    // keeps the full rows and the serials.
    if (!control)
        applyPageFaults(served.faults, request, reply);
    if (!control && served.faults.noSerials)
        dropSerials(reply);
    if (changed)
        saveOrWarn();
    const bool accepted = reply.value(u"ok"_s).toBool();
    // A terminal that knows notices says so in its greeting's reply, to a program that asked.
    if (!control && op == u"Hello"_s && accepted && request.value(u"notify"_s).toBool()
        && !served.faults.noNotices) {
        c->notices = true;
        reply.insert(u"notify"_s, true);
    }
    if (EmulatedTerminal::isFeedback(op)) {
        c->sentFeedback = true;
        Q_EMIT feedbackChanged(served.index);
    }
    // A request with id 7 is answered with 1007. An id that is not a number counts as 0 and gives
    // 1000.
    const QJsonValue replyId = !control && served.faults.wrongIds ? QJsonValue(id.toDouble() + 1000)
                                                                  : id;
    send(c, reply, replyId, control ? 0 : served.faults.delayMs);
    // Stored first, so that the read the notice brings finds the record.
    if (op == u"Present"_s && accepted)
        tellRecordWaiting(served);
    return true;
}

// Sends `count` copies of one notice to every open connection that was granted notices, whichever
// connection caused it. Notices carry no id, which tells them apart from replies. The copies are
// joined first, so each socket gets a single write.
void Emulator::tellRecordWaiting(Served &served, int count)
{
    if (served.faults.noNotices)
        return;
    QJsonObject notice{{u"event"_s, u"RecordWaiting"_s}};
    if (served.faults.noticePadBytes > 0)
        notice.insert(u"pad"_s, QString(served.faults.noticePadBytes, u'x'));
    const QByteArray frame = FrameCodec::encode(notice);
    QByteArray frames;
    frames.reserve(frame.size() * count);
    for (int i = 0; i < count; ++i)
        frames.append(frame);
    for (const auto &c : served.connections) {
        if (c->notices && !c->closing && c->socket->state() == QAbstractSocket::ConnectedState)
            c->socket->write(frames);
    }
}

// Starts, keeps or stops the flood to match the current faults. The timer is created on first use
// and kept; its handler reads the rate at each tick, so a new rate needs no new timer.
void Emulator::setFlood(Served &served)
{
    constexpr int kFloodIntervalMs = 10;
    if (served.faults.noticeFlood <= 0) {
        if (served.flood)
            served.flood->stop();
        return;
    }
    if (!served.flood) {
        served.flood = new QTimer(this);
        served.flood->setInterval(kFloodIntervalMs);
        connect(served.flood, &QTimer::timeout, this, [this, s = &served] {
            // noticeFlood is a rate per second, split over ticks of 10 ms: 5000 gives 5000 * 10 /
            // 1000 = 50 notices a tick. Below 100 the division gives 0, which is raised to 1, so
            // the slowest flood is about 100 a second.
            tellRecordWaiting(*s, qMax(1, s->faults.noticeFlood * kFloodIntervalMs / 1000));
        });
    }
    served.flood->start();
}

// Adds the request's id and writes the reply, now or after delayMs. Replies with different delays
// can overtake each other: an undelayed answer to Faults may arrive before an earlier reply that
// is still waiting.
void Emulator::send(Connection *c, QJsonObject reply, const QJsonValue &id, int delayMs)
{
    reply.insert(u"id"_s, id);
    QByteArray frame = FrameCodec::encode(reply);
    // An empty frame means the reply could not be encoded within the limit. The client gets a
    // short error under the same id instead, so its request does not stay unanswered.
    if (frame.isEmpty()) {
        QJsonObject tooLarge = EmulatedTerminal::error(TerminalError::FrameTooLarge,
                                                       u"Yanıt çok büyük."_s);
        tooLarge.insert(u"id"_s, id);
        frame = FrameCodec::encode(tooLarge);
    }
    if (delayMs <= 0) {
        c->socket->write(frame);
        return;
    }
    // Captures the socket and not c, which may be freed during the delay. The timer lapses with
    // the socket, and the state check covers one that has closed but is not deleted yet.
    QTimer::singleShot(delayMs, c->socket, [socket = c->socket, frame] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(frame);
    });
}

void Emulator::dropSerials(QJsonObject &reply)
{
    // Works on a copy of the record; a value that is not an object passes through unchanged, where
    // toObject() would have made it an empty object.
    const auto plain = [](QJsonValue record) {
        QJsonObject object = record.toObject();
        object.remove(u"serial"_s);
        return record.isObject() ? QJsonValue(object) : record;
    };
    if (reply.contains(u"record"_s))
        reply.insert(u"record"_s, plain(reply.value(u"record"_s)));
    if (reply.contains(u"records"_s)) {
        QJsonArray records;
        for (const QJsonValue &record : reply.value(u"records"_s).toArray())
            records.append(plain(record));
        reply.insert(u"records"_s, records);
    }
}

// Shortens, empties or pads the rows of list pages, known by their "total" field. That total is
// left as it is: with pageRows 2, a page of 5 rows out of 5 becomes 2 rows that still announce 5,
// so the client has to ask again.
void Emulator::applyPageFaults(const EmulatorFaults &faults, const QJsonObject &request,
                               QJsonObject &reply)
{
    if (!reply.contains(u"total"_s))
        return;
    const bool laterPage = request.value(u"from"_s).toInteger() > 0;
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        if (!it.value().isArray())
            continue;
        const QJsonArray rows = it.value().toArray();
        QJsonArray page;
        for (const QJsonValue &row : rows) {
            // Emptying applies only when "from" is above 0, so the first page still delivers rows
            // and the client has a reason to ask for the next.
            if ((faults.pageRows > 0 && page.size() >= faults.pageRows)
                || (faults.emptyPages && laterPage))
                break;
            QJsonObject padded = row.toObject();
            if (faults.padBytes > 0 && row.isObject())
                padded.insert(u"pad"_s, QString(faults.padBytes, u'x'));
            page.append(row.isObject() ? QJsonValue(padded) : row);
        }
        it.value() = page;
    }
}

// Edits a copy and stores it only after every value has passed, so a bad request changes nothing.
// Each field's current value is passed as its default, so a request need name only what it
// changes. refuseMs and restart are one-time actions and default to none.
QJsonObject Emulator::handleFaults(Served &served, const QJsonObject &request)
{
    JsonArgs args(request);
    EmulatorFaults faults = served.faults;
    faults.delayMs = args.integer(u"delayMs"_s, faults.delayMs);
    faults.dropAfter = args.integer(u"dropAfter"_s, faults.dropAfter);
    faults.keepLog = args.integer(u"keepLog"_s, faults.keepLog ? 1 : 0) != 0;
    faults.pageRows = args.integer(u"pageRows"_s, faults.pageRows);
    faults.padBytes = args.integer(u"padBytes"_s, faults.padBytes);
    faults.emptyPages = args.integer(u"emptyPages"_s, faults.emptyPages ? 1 : 0) != 0;
    faults.endlessLog = args.integer(u"endlessLog"_s, faults.endlessLog ? 1 : 0) != 0;
    if (args.has(u"clockOffsetSecs"_s))
        faults.clockOffsetSecs = args.integer64(u"clockOffsetSecs"_s);
    faults.wrongIds = args.integer(u"wrongIds"_s, faults.wrongIds ? 1 : 0) != 0;
    faults.noSerials = args.integer(u"noSerials"_s, faults.noSerials ? 1 : 0) != 0;
    faults.noNotices = args.integer(u"noNotices"_s, faults.noNotices ? 1 : 0) != 0;
    faults.noticeFlood = args.integer(u"noticeFlood"_s, faults.noticeFlood);
    faults.noticePadBytes = args.integer(u"noticePadBytes"_s, faults.noticePadBytes);
    const int refuseMs = args.integer(u"refuseMs"_s, 0);
    const bool restarting = args.integer(u"restart"_s, 0) != 0;
    // The upper limit on noticeFlood keeps the multiplication in setFlood within an int. The 64
    // bytes held back from noticePadBytes leave room for the rest of the notice inside one frame.
    if (!args.ok() || faults.delayMs < 0 || faults.dropAfter < 0 || refuseMs < 0
        || faults.pageRows < 0 || faults.padBytes < 0 || faults.noticeFlood < 0
        || faults.noticeFlood > 1'000'000 || faults.noticePadBytes < 0
        || faults.noticePadBytes > int(FrameCodec::MaxFrameBytes) - 64)
        return EmulatedTerminal::badRequest(args);
    setFaults(served.index, faults);
    // Put off until the event loop runs again, because the restart may abort the very connection
    // whose request is being handled, and c is still needed to send the reply.
    if (restarting)
        QTimer::singleShot(0, this, [this, index = served.index] { restart(index); });
    if (refuseMs > 0) {
        // Answer first, then close the port for a while.
        QTimer::singleShot(0, this, [this, s = &served, refuseMs] {
            setRefusing(*s, true);
            QTimer::singleShot(refuseMs, this, [this, s] { setRefusing(*s, false); });
        });
    }
    return EmulatedTerminal::ok();
}

// A valid m_baseTime stands in for the system clock and does not advance by itself, which makes
// the recorded times repeatable.
QDateTime Emulator::baseTime() const
{
    return m_baseTime.isValid() ? m_baseTime : QDateTime::currentDateTime();
}

// The clock is kept as an offset from baseTime(), so a clock that was set goes on running. If the
// base is 10:00:00 and SetClock says 10:05:30, the offset becomes 330 seconds, and a read when the
// base is 10:01:00 gives 10:06:30. A new setting replaces the old offset, including one made
// through Faults.
QJsonObject Emulator::handleClock(Served &served, const QString &op, const QJsonObject &request)
{
    const QDateTime base = baseTime();
    if (op == u"ReadClock"_s) {
        return EmulatedTerminal::ok(
            TerminalClock::fields(base.addSecs(served.faults.clockOffsetSecs)));
    }
    JsonArgs args(request);
    const QDate date(args.integer(u"year"_s), args.integer(u"month"_s), args.integer(u"day"_s));
    const QTime time(args.integer(u"hour"_s), args.integer(u"minute"_s), args.integer(u"second"_s));
    if (!args.ok())
        return EmulatedTerminal::badRequest(args);
    // Catches numbers that are readable but name no real moment, such as 30 February.
    if (!date.isValid() || !time.isValid())
        return EmulatedTerminal::error(TerminalError::BadRequest, u"Geçersiz tarih ya da saat."_s);
    served.faults.clockOffsetSecs = base.secsTo(QDateTime(date, time));
    return EmulatedTerminal::ok();
}

// Needs the server that listen() creates. The old refuse flag is put back first, since
// setRefusing() must change it together with the port.
void Emulator::setFaults(int index, const EmulatorFaults &faults)
{
    if (Served *served = servedAt(index)) {
        const bool refusing = served->faults.refuse;
        served->faults = faults;
        served->faults.refuse = refusing;
        setFlood(*served);
        // Compared with what the server really does and not with the old flag, so a port that
        // could not be reopened earlier is tried again here.
        if (faults.refuse != !served->server->isListening())
            setRefusing(*served, faults.refuse);
    }
}

// Only cuts the family connections, and their sessions go with them. The port keeps listening, the
// terminal's state stays, and control connections survive so that a test can go on steering.
void Emulator::restart(int index)
{
    Served *served = servedAt(index);
    if (!served)
        return;
    // Collected first: each abort takes its connection out of the list.
    QList<QPointer<QTcpSocket>> sockets;
    for (const auto &c : served->connections) {
        if (!c->session.control)
            sockets.append(c->socket);
    }
    // The guarded pointers turn null if a socket is deleted while the others are being aborted.
    for (const QPointer<QTcpSocket> &socket : sockets) {
        if (socket)
            socket->abort();
    }
}

int Emulator::terminalCount() const
{
    return int(m_served.size());
}

quint16 Emulator::port(int index) const
{
    const Served *served = servedAt(index);
    return served ? served->config.port : 0;
}

QString Emulator::key(int index) const
{
    const Served *served = servedAt(index);
    return served ? served->config.key : QString();
}

QString Emulator::family(int index) const
{
    const Served *served = servedAt(index);
    return served ? served->config.family : QString();
}

// Adds the same identification `count` times, with one save and one notice for the whole batch.
// Stops at the first refusal. An unknown index gives false with `error` left untouched.
bool Emulator::present(int index, const PresentRequest &request, QString &error, int count)
{
    Served *served = servedAt(index);
    if (!served)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!served->terminal->present(request, error))
            return false;
    }
    saveOrWarn();
    tellRecordWaiting(*served);
    return true;
}

QStringList Emulator::signalLines(int index) const
{
    const Served *served = servedAt(index);
    return served ? served->terminal->feedback().lines() : QStringList();
}

QStringList Emulator::userLines(int index) const
{
    const Served *served = servedAt(index);
    return served ? served->terminal->userLines() : QStringList();
}

QList<FeedbackLog::Decision> Emulator::decisions(int index) const
{
    const Served *served = servedAt(index);
    return served ? served->terminal->feedback().decisions() : QList<FeedbackLog::Decision>();
}

// Writes all terminals each time, the ones not served here included. Without a state file there is
// nothing to do and that counts as success.
bool Emulator::save(QString &error) const
{
    if (m_stateFile.isEmpty())
        return true;
    QJsonObject terminals = m_otherTerminals;
    for (const auto &served : m_served)
        terminals.insert(served->config.key, served->terminal->toJson());
    // QSaveFile puts the new content in place only on commit, so a write that fails half way
    // leaves the previous state file whole. Errors from write() also surface in commit().
    QSaveFile file(m_stateFile);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    file.write(QJsonDocument(QJsonObject{{u"version"_s, 1}, {u"terminals"_s, terminals}})
                   .toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// An unknown index returns false without setting `error`; a refusal by the terminal fills it in.
bool Emulator::enrol(int index, const EnrolRequest &request, QString &error)
{
    Served *served = servedAt(index);
    if (!served || !served->terminal->enrol(request, error))
        return false;
    saveOrWarn();
    return true;
}

// A failed save does not undo the change in memory. Since every save writes the full state, the
// next one that succeeds catches up.
void Emulator::saveOrWarn() const
{
    QString error;
    if (!save(error))
        qWarning("Durum dosyası yazılamadı: %s (%s)", qPrintable(m_stateFile), qPrintable(error));
}
