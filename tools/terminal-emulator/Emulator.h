#pragma once

#include "EmulatedTerminal.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

// Switches that make a terminal misbehave, for tests. They apply to terminal requests, never to
// control connections, so a test can still present users and read signals.
struct EmulatorFaults
{
    int delayMs = 0;   // every reply is sent this much later
    int dropAfter = 0; // the connection is closed when request number dropAfter+1 arrives; 0: never
    bool refuse = false; // the port is closed: new connections are refused
    // The log is never let go: ClearLog and AcknowledgeLog answer Refused, the records stay.
    bool keepLog = false;
    int pageRows = 0; // list pages hold at most this many rows, whatever was asked; 0: as asked
    bool emptyPages = false; // every list page after the first is empty, the total unchanged
    int padBytes = 0;        // every row of a list page carries a "pad" text of this many bytes
    bool endlessLog = false; // a SmackBio terminal never says "end": its last record comes again
    // The terminal's clock runs this many seconds ahead of the emulator's time (behind when
    // negative); SetClock moves it.
    qint64 clockOffsetSecs = 0;
    bool wrongIds = false;  // every reply carries an id the request did not have
    bool noSerials = false; // log records go without their serial, as from a terminal of old
    // No notices: the greeting's "notify" is passed over, as by a terminal of old.
    bool noNotices = false;
    int noticeFlood = 0;    // this many "a record waits" notices a second, with nothing behind them
    int noticePadBytes = 0; // every notice carries a "pad" text of this many bytes
};

struct EmulatedTerminalConfig
{
    QString key;    // names the terminal in the state file, e.g. "127.0.0.1:4370"
    QString family; // "zk" or "smackbio"
    QHostAddress address;
    quint16 port = 0; // 0: any free port; port() tells which
};

// Plays one terminal per listen address over our protocol and keeps their state in one file,
// written atomically after every change. Runs in the thread it lives in.
class Emulator : public QObject
{
    Q_OBJECT

public:
    explicit Emulator(QObject *parent = nullptr);
    ~Emulator() override;

    // Reads the state file (a missing file is an empty terminal; a damaged one is refused and
    // left as it is) and listens on every address.
    bool start(const QList<EmulatedTerminalConfig> &terminals, const QString &stateFile,
               QString &error);

    int terminalCount() const;
    quint16 port(int index) const;
    QString key(int index) const;
    QString family(int index) const;
    void setFaults(int index, const EmulatorFaults &faults);
    // The time the terminals' clocks run from, before their offsets: the computer's, or a fixed
    // one for tests (a clock that stands still, as the program's tests use).
    void setBaseTime(const QDateTime &fixed) { m_baseTime = fixed; }
    // As the terminal does when it restarts: every connection of a program is closed at once;
    // the log and the users stay. Control connections stay open.
    void restart(int index);

    // Adds the identification `count` times.
    bool present(int index, const PresentRequest &request, QString &error, int count = 1);
    // Places the user on the terminal, or changes it there.
    bool enrol(int index, const EnrolRequest &request, QString &error);
    QStringList signalLines(int index) const;
    QStringList userLines(int index) const;
    QList<FeedbackLog::Decision> decisions(int index) const;

Q_SIGNALS:
    void feedbackChanged(int index);

private:
    struct Connection;
    struct Served;

    void accept(Served &served);
    void readFrom(Connection *connection);
    void closeAfterReply(Connection *connection);
    // False when the connection was closed while handling.
    bool handleFrame(Connection *connection, const QJsonObject &request);
    void send(Connection *connection, QJsonObject reply, const QJsonValue &id, int delayMs);
    // Tells every connection that asked for notices that a record waits, `count` times.
    void tellRecordWaiting(Served &served, int count = 1);
    void setFlood(Served &served);
    QJsonObject handleFaults(Served &served, const QJsonObject &request);
    QJsonObject handleClock(Served &served, const QString &op, const QJsonObject &request);
    QDateTime baseTime() const;
    static void dropSerials(QJsonObject &reply);
    static void applyPageFaults(const EmulatorFaults &faults, const QJsonObject &request,
                                QJsonObject &reply);
    bool listen(Served &served, QString &error);
    void setRefusing(Served &served, bool refuse);
    bool save(QString &error) const;
    void saveOrWarn() const;
    Served *servedAt(int index) const;

    std::vector<std::unique_ptr<Served>> m_served;
    QString m_stateFile;
    QJsonObject m_otherTerminals; // terminals of the file that this run does not serve
    QDateTime m_baseTime;         // invalid: the computer's time
};
