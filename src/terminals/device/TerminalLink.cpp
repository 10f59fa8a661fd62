#include "TerminalLink.h"

#include "JsonArgs.h"
#include "TerminalError.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTcpSocket>

#include <limits>

using namespace Qt::StringLiterals;

TerminalLink::TerminalLink(const TerminalTimeouts &timeouts)
    : m_timeouts(timeouts)
{
}

TerminalLink::~TerminalLink() = default;

bool TerminalLink::openTcp(const QString &host, int port, const QString &family,
                           const QJsonObject &extra)
{
    if (!admit(host.trimmed()))
        return false;
    close();
    clearError();
    if (port <= 0 || port > 65535) {
        fail(TerminalError::ConnectFailed, u"geçersiz port %1"_s.arg(port));
        return false;
    }
    QDeadlineTimer deadline(m_timeouts.connectMs);
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, quint16(port));
    if (!socket->waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
        const QString why = socket->error() == QAbstractSocket::SocketTimeoutError
                                ? u"%1 ms içinde yanıt yok"_s.arg(m_timeouts.connectMs)
                                : socket->errorString();
        fail(TerminalError::ConnectFailed, u"%1:%2, %3"_s.arg(host).arg(port).arg(why));
        return false;
    }
    // Requests are small frames, each answered before the next: none should wait for the
    // acknowledgement of the one before.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_device = std::move(socket);
    m_isSocket = true;
    return greet(family, extra);
}

bool TerminalLink::admit(const QString &address)
{
    if (!m_gate)
        return true;
    QString reason;
    if (m_gate(address, &reason))
        return true;
    close();
    clearError();
    fail(TerminalError::ConnectFailed, reason);
    return false;
}

bool TerminalLink::openSerial(const QString &device, int baudRate, const QString &family,
                              const QJsonObject &extra)
{
    close();
    clearError();
    auto port = std::make_unique<QSerialPort>(device);
    if (baudRate > 0)
        port->setBaudRate(baudRate);
    if (!port->open(QIODevice::ReadWrite)) {
        fail(TerminalError::NoSerialPort, u"%1, %2"_s.arg(device, port->errorString()));
        return false;
    }
    m_device = std::move(port);
    m_isSocket = false;
    return greet(family, extra);
}

bool TerminalLink::greet(const QString &family, const QJsonObject &extra)
{
    QJsonObject hello = extra;
    hello.insert(u"family"_s, family);
    // A terminal that knows no notices passes the field over and answers without it.
    const bool wantsNotices = !family.isEmpty() && m_notices.recordWaiting;
    if (wantsNotices)
        hello.insert(u"notify"_s, true);
    const auto reply = exchange(u"Hello"_s, hello, m_timeouts.connectMs);
    if (!reply) {
        // Whatever went wrong, for the caller the connection was not made; the text keeps why.
        if (m_errorCode != TerminalError::WrongFamily) {
            m_errorText = TerminalError::text(TerminalError::ConnectFailed) + u" ("_s + m_errorText
                          + u')';
            m_errorCode = TerminalError::ConnectFailed;
        }
        close();
        return false;
    }
    if (!family.isEmpty() && reply->value(u"family"_s).toString() != family) {
        fail(TerminalError::WrongFamily, reply->value(u"family"_s).toString());
        close();
        return false;
    }
    m_sendsNotices = wantsNotices && reply->value(u"notify"_s).toBool();
    if (m_sendsNotices)
        QObject::connect(m_device.get(), &QIODevice::readyRead, m_device.get(),
                         [this] { readBetweenRequests(); });
    return true;
}

namespace {
bool isNotice(const QJsonObject &frame)
{
    return frame.contains(u"event"_s) && !frame.contains(u"id"_s);
}
} // namespace

void TerminalLink::noteNotice(const QJsonObject &frame)
{
    if (frame.value(u"event"_s).toString() == u"RecordWaiting"_s)
        m_recordWaiting = true;
}

void TerminalLink::tellNotices()
{
    // However many came in one go, the handler hears of them once.
    if (m_recordWaiting && !m_inExchange) {
        m_recordWaiting = false;
        if (m_notices.recordWaiting)
            m_notices.recordWaiting();
    }
}

void TerminalLink::takeNotices(qsizetype largest)
{
    for (;;) {
        QJsonObject frame;
        switch (m_codec.next(frame, largest)) {
        case FrameCodec::Result::Frame:
            // With no request in flight nothing else is awaited: what is no notice is passed over.
            if (isNotice(frame))
                noteNotice(frame);
            continue;
        case FrameCodec::Result::Skipped:
            if (!m_warnedLongNotice && m_notices.warning)
                m_notices.warning(u"Terminal %1 bayttan uzun bir bildirim gönderdi; bildirim "
                                  "okunmadan atıldı, bağlantı açık kaldı."_s.arg(largest));
            m_warnedLongNotice = true;
            continue;
        case FrameCodec::Result::Malformed:
            continue;
        case FrameCodec::Result::Incomplete:
        case FrameCodec::Result::TooLarge: // the next request finds the stream lost
            return;
        }
    }
}

void TerminalLink::readBetweenRequests()
{
    if (m_inExchange || !m_device)
        return;
    m_codec.append(m_device->read(kNoticeBytesPerTurn));
    takeNotices(kMostNoticeBytes);
    // A terminal that sends without pause gets one share per turn of the loop, so the other
    // terminals and the timers of this thread still get theirs.
    readAgainLater();
    tellNotices();
}

void TerminalLink::readAgainLater()
{
    if (m_readAgainAsked || !m_device || m_device->bytesAvailable() == 0)
        return;
    m_readAgainAsked = true;
    QMetaObject::invokeMethod(
        m_device.get(),
        [this] {
            m_readAgainAsked = false;
            readBetweenRequests();
        },
        Qt::QueuedConnection);
}

void TerminalLink::close()
{
    m_sendsNotices = false;
    m_readAgainAsked = false;
    m_warnedLongNotice = false;
    m_recordWaiting = false;
    if (m_device) {
        if (m_isSocket)
            static_cast<QTcpSocket *>(m_device.get())->abort();
        m_device->close();
        m_device.reset();
    }
    m_codec.clear();
}

bool TerminalLink::isOpen() const
{
    return m_device != nullptr;
}

bool TerminalLink::deviceConnected() const
{
    if (!m_device || !m_device->isOpen())
        return false;
    // A serial port has no peer state to ask, so being open is enough; a socket must still be
    // connected.
    return !m_isSocket
           || static_cast<QTcpSocket *>(m_device.get())->state() == QAbstractSocket::ConnectedState;
}

// Records the error and, for the three codes after which the state of the stream is unknown,
// closes the link. With other codes the link stays as it is.
void TerminalLink::fail(int code, const QString &detail)
{
    m_errorCode = code;
    m_errorText = TerminalError::text(code);
    if (!detail.isEmpty())
        m_errorText += u" ("_s + detail + u')';
    if (code == TerminalError::BadReply || code == TerminalError::Timeout
        || code == TerminalError::ConnectionLost)
        close();
}

void TerminalLink::clearError()
{
    m_errorCode = TerminalError::None;
    m_errorText.clear();
}

// Clears the old error first, so that the code found afterwards belongs to this request.
std::optional<QJsonObject> TerminalLink::request(const QString &op, const QJsonObject &args)
{
    clearError();
    return exchange(op, args, m_timeouts.requestMs);
}

std::optional<QJsonObject> TerminalLink::exchange(const QString &op, const QJsonObject &args,
                                                  int timeoutMs)
{
    if (!m_device) {
        fail(TerminalError::NotConnected);
        return std::nullopt;
    }
    if (!deviceConnected()) {
        fail(TerminalError::ConnectionLost);
        return std::nullopt;
    }
    m_inExchange = true;
    const auto noticesAfter = qScopeGuard([this] {
        m_inExchange = false;
        // Notices that came behind the reply in the same packet wait in the codec: no
        // readyRead would bring them out.
        if (m_sendsNotices && m_device) {
            takeNotices(kMostNoticeBytes);
            readAgainLater();
        }
        tellNotices();
    });
    const qint64 id = m_nextId++;
    QJsonObject message = args;
    message.insert(u"op"_s, op);
    message.insert(u"id"_s, id);
    const QByteArray frame = FrameCodec::encode(message);
    if (frame.isEmpty()) {
        m_errorCode = TerminalError::FrameTooLarge;
        m_errorText = TerminalError::text(m_errorCode);
        return std::nullopt;
    }

    QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(qMax<qint64>(0, deadline.remainingTime())); };
    const auto lostOrTimedOut = [this, timeoutMs] {
        if (!deviceConnected())
            fail(TerminalError::ConnectionLost, m_device ? m_device->errorString() : QString());
        else
            fail(TerminalError::Timeout, u"%1 ms"_s.arg(timeoutMs));
    };

    if (m_device->write(frame) != frame.size()) {
        fail(TerminalError::ConnectionLost, m_device->errorString());
        return std::nullopt;
    }
    while (m_device->bytesToWrite() > 0) {
        if (remaining() == 0 || !m_device->waitForBytesWritten(remaining())) {
            lostOrTimedOut();
            return std::nullopt;
        }
    }

    for (;;) {
        m_codec.append(m_device->readAll());
        QJsonObject reply;
        switch (m_codec.next(reply)) {
        case FrameCodec::Result::Incomplete:
            // Never 0 or -1 here: both would mean "wait forever" to some of Qt's devices.
            if (remaining() == 0 || !m_device->waitForReadyRead(remaining())) {
                if (m_device->bytesAvailable() > 0)
                    continue;
                lostOrTimedOut();
                return std::nullopt;
            }
            continue;
        case FrameCodec::Result::Malformed:
        case FrameCodec::Result::TooLarge:
        case FrameCodec::Result::Skipped: // never: no limit below the protocol's is asked here
            fail(TerminalError::BadReply);
            return std::nullopt;
        case FrameCodec::Result::Frame:
            break;
        }
        if (isNotice(reply)) {
            noteNotice(reply);
            continue;
        }
        // A late reply to an earlier request that timed out is dropped.
        if (reply.value(u"id"_s).toDouble() != double(id))
            continue;
        if (reply.value(u"ok"_s).toBool())
            return reply;
        if (!reply.value(u"ok"_s).isBool()) {
            fail(TerminalError::BadReply, u"ok"_s);
            return std::nullopt;
        }
        JsonArgs error(reply);
        m_errorCode = error.integer(u"code"_s);
        if (!error.ok() || m_errorCode == 0)
            m_errorCode = TerminalError::BadRequest;
        const QString text = reply.value(u"error"_s).toString();
        m_errorText = text.isEmpty() ? TerminalError::text(m_errorCode) : text;
        if (m_errorCode == TerminalError::FrameTooLarge)
            close(); // the terminal drops the connection after it
        return std::nullopt;
    }
}

namespace {
constexpr int PageSize = 500;
// Far above what a terminal holds; a terminal announcing more is not believed.
constexpr qint64 MaxRows = 2'000'000;
} // namespace

// Fetches a list with limits wide enough not to cut it short: the row limit is also the highest
// total accepted, and the largest int in milliseconds is over 24 days.
bool TerminalLink::requestPages(const QString &op, const QJsonObject &args, const QString &listKey,
                                QJsonArray &rows)
{
    bool complete = false;
    return requestPagesWithin(op, args, listKey,
                              {MaxRows, std::numeric_limits<qint64>::max(),
                               std::numeric_limits<int>::max()},
                              rows, &complete);
}

// Collects pages until the announced total is reached or a budget of rows, bytes or time runs out.
// Stopping on a budget is still a success, with `complete` left false. On failure `rows` may hold
// the pages taken so far, so a caller should use it after true alone.
bool TerminalLink::requestPagesWithin(const QString &op, const QJsonObject &args,
                                      const QString &listKey, const PageBudget &budget,
                                      QJsonArray &rows, bool *complete)
{
    rows = {};
    *complete = false;
    // A budget of -1 would make a timer that does not expire. The time is looked at after a page,
    // so at least one is asked for, and a slow page can overrun it.
    const QDeadlineTimer deadline(qMax(1, budget.ms));
    qint64 bytes = 0;
    for (;;) {
        QJsonObject pageArgs = args;
        // The rows taken so far are the start of the next page: with a budget of 1200 rows and
        // full pages the requests are 0 to 499, 500 to 999, then 1000 with a maximum of 200.
        pageArgs.insert(u"from"_s, rows.size());
        pageArgs.insert(u"max"_s,
                        int(qBound(qint64(1), budget.rows - rows.size(), qint64(PageSize))));
        const auto reply = request(op, pageArgs);
        if (!reply)
            return false;
        JsonArgs r(*reply);
        const qint64 total = r.integer64(u"total"_s);
        const QJsonValue page = reply->value(listKey);
        if (!r.ok() || !page.isArray() || total < 0 || total > MaxRows) {
            fail(TerminalError::BadReply, listKey);
            return false;
        }
        const QJsonArray pageRows = page.toArray();
        // A first page that is empty while the total says otherwise cannot be believed: it
        // reads as an empty log, which lets the records of an earlier read go.
        if (rows.isEmpty() && pageRows.isEmpty() && total > 0) {
            // Unlike BadReply, this code does not close the link.
            fail(TerminalError::NoData, listKey);
            return false;
        }
        // A terminal may send more than was asked: what is beyond the budget is not taken, and
        // stays on the terminal.
        for (const QJsonValue &row : pageRows) {
            // The first row is exempt from the byte limit, so a single large record cannot stop
            // all progress. The limit is tested before a row is added: with 1000 bytes and rows of
            // 400, the third is taken at 800 and the fourth is not.
            if (rows.size() >= budget.rows || (!rows.isEmpty() && bytes >= budget.bytes))
                break;
            bytes += QJsonDocument(QJsonArray{row}).toJson(QJsonDocument::Compact).size();
            rows.append(row);
        }
        // Only the announced total says that the list is whole; an empty page before it ends
        // this read with what was taken.
        if (rows.size() >= total) {
            *complete = true;
            // Tested before the budgets, so a list that ends exactly on a limit still counts as
            // whole.
            return true;
        }
        if (pageRows.isEmpty() || rows.size() >= budget.rows || bytes >= budget.bytes
            || deadline.hasExpired())
            return true;
    }
}
