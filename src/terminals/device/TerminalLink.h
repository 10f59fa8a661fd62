#pragma once

#include "FrameCodec.h"
#include "JsonArgs.h"
#include "TerminalError.h"
#include "TerminalNotices.h"
#include "TerminalTimeouts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// One connection to a terminal, over TCP or a serial line, carrying our framed requests. Every
// call is synchronous and bounded: the connect and greeting by the connect timeout, each request
// by the request timeout. A timeout, a lost connection or a reply that breaks the protocol closes
// the link, so a terminal that went away costs one timeout and then fails at once; an error reply
// of the terminal leaves the link open.
//
// A link with notice handlers asks the terminal, in the greeting, to say when a new record
// waits; such notices are read as they arrive, between the calls on the event loop of the
// link's thread and during a call while it waits for its reply.
class TerminalLink
{
public:
    // Notices are small: a longer frame between requests is dropped unread as it arrives.
    static constexpr qsizetype kMostNoticeBytes = 256;
    // What one turn of the event loop reads of notices; the rest waits for the next turn.
    static constexpr qsizetype kNoticeBytesPerTurn = 64 * 1024;

    explicit TerminalLink(const TerminalTimeouts &timeouts = {});
    ~TerminalLink();
    TerminalLink(const TerminalLink &) = delete;
    TerminalLink &operator=(const TerminalLink &) = delete;

    // Connects and sends the greeting {"op":"Hello","family":family,...extra}; succeeds when the
    // terminal answers as that family. An empty family greets any terminal, for control
    // commands.
    bool openTcp(const QString &host, int port, const QString &family,
                 const QJsonObject &extra = {});
    bool openSerial(const QString &device, int baudRate, const QString &family,
                    const QJsonObject &extra = {});
    void close();
    bool isOpen() const;

    // Asked before every open with the terminal's address (its host, or "COMn" for serial line
    // n): false refuses the open with the gate's Turkish `reason`. For screens whose terminals
    // another process may be polling.
    using OpenGate = std::function<bool(const QString &address, QString *reason)>;
    void setOpenGate(OpenGate gate) { m_gate = std::move(gate); }
    // Asks the gate for `address`; a refusal closes the link and fails as a connect that failed.
    // openTcp asks it itself; a serial open is asked for by its line's number first.
    bool admit(const QString &address);
    // Open and, for a socket, still connected as far as the socket knows.
    bool isConnected() const { return isOpen() && deviceConnected(); }

    // Sends {"op":op,"id":n,...args} and returns the reply's object when it says "ok"; otherwise
    // nothing, with errorCode()/errorText() saying why.
    std::optional<QJsonObject> request(const QString &op, const QJsonObject &args = {});

    // Fetches a list page by page: {"from":n,"max":m} added to `args`, each reply holding
    // "total" and a page of `listKey`; the terminal takes its snapshot at "from" 0. Ends at the
    // total or at an empty page.
    bool requestPages(const QString &op, const QJsonObject &args, const QString &listKey,
                      QJsonArray &rows);

    // What one bounded list read may take: rows, bytes (of the rows as compact JSON) and time.
    struct PageBudget
    {
        qint64 rows = 0;
        qint64 bytes = 0;
        int ms = 0;
    };
    // requestPages within `budget`: stops when the rows or bytes are used up or the time has
    // passed (checked between pages, so a read lasts at most the time and one request), and at
    // an empty page. The rows read are a leading part of the list; `complete` tells whether it
    // is all of it. A row budget below one page is asked for as the page size.
    bool requestPagesWithin(const QString &op, const QJsonObject &args, const QString &listKey,
                            const PageBudget &budget, QJsonArray &rows, bool *complete);

    // requestPages, then each row read into `out` by `read` (a JsonArgs& -> T function). A row
    // with a bad field fails the call as a broken reply and leaves `out` as it was.
    template<typename T, typename Read>
    bool requestList(const QString &op, const QJsonObject &args, const QString &listKey,
                     QList<T> &out, Read read)
    {
        QJsonArray rows;
        if (!requestPages(op, args, listKey, rows))
            return false;
        QString failed;
        if (readObjects(rows, out, failed, read))
            return true;
        fail(TerminalError::BadReply, listKey + QStringLiteral(": ") + failed);
        return false;
    }

    int errorCode() const { return m_errorCode; }
    QString errorText() const { return m_errorText; }
    // For failures the caller finds in a reply (a field of the wrong kind): closes the link when
    // `code` is BadReply, as for any broken reply.
    void fail(int code, const QString &detail = QString());
    void clearError();

    const TerminalTimeouts &timeouts() const { return m_timeouts; }

    // Set before connecting: the greetings that follow ask for notices. The handlers run on the
    // link's thread, also from inside request(); they only take note.
    void setNoticeHandlers(TerminalNotices::Handlers handlers) { m_notices = std::move(handlers); }
    // Whether the terminal agreed, in the last greeting, to send notices.
    bool sendsNotices() const { return m_sendsNotices; }

private:
    bool greet(const QString &family, const QJsonObject &extra);
    // Reads what the terminal sent with no request in flight: notices only.
    void readBetweenRequests();
    // Takes the notices the codec holds whole; frames longer than `largest` are dropped.
    void takeNotices(qsizetype largest);
    void noteNotice(const QJsonObject &frame);
    // What waits on the device beyond one turn's share is read on the next turn of the loop.
    void readAgainLater();
    void tellNotices();
    std::optional<QJsonObject> exchange(const QString &op, const QJsonObject &args, int timeoutMs);
    bool deviceConnected() const;

    TerminalTimeouts m_timeouts;
    std::unique_ptr<QIODevice> m_device;
    bool m_isSocket = false;
    FrameCodec m_codec;
    qint64 m_nextId = 1;
    int m_errorCode = 0;
    QString m_errorText;
    TerminalNotices::Handlers m_notices;
    bool m_sendsNotices = false;
    bool m_inExchange = false;
    bool m_readAgainAsked = false;
    bool m_recordWaiting = false;    // a notice came, not yet told
    bool m_warnedLongNotice = false; // said once per connection
    OpenGate m_gate;
};
