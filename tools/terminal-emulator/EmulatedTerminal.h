#pragma once

#include "FeedbackLog.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class JsonArgs;

// What one connection to an emulated terminal remembers between its requests.
struct TerminalSession
{
    bool control = false;           // greeted without a family: control commands, no faults
    QJsonArray snapshot;            // the list being read page by page
    bool logSnapshotTaken = false;  // a ReadLog snapshot was taken on this connection
    QList<qint64> logSnapshotIds;   // the records of that snapshot, in order
    qsizetype announcedRecords = 0; // records the last LoadLog announced, not yet fetched
    qsizetype logCursor = 0;        // SmackBio: the next record this connection fetches
    bool endlessLog = false;        // fault: FetchLogRecord never says "end"
};

// One identification to add to the log.
struct PresentRequest
{
    QString user;
    int inOut = 0;
    int verifyMode = 1;
    int workCode = 0;
    int terminal = 0; // the terminal number the record reports; 0: the number it is read with
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // When set, the record is sent exactly as this value, whatever it is: a record no real
    // terminal would make, for tests.
    QJsonValue raw{QJsonValue::Undefined};

    void setTime(const QDateTime &when);
};

// One user to place on a terminal, or to change there: what is not set stays as it is (a new
// user: no name, no password, no card, privilege 0, enabled). `finger` adds a template (ZKTeco)
// or a finger item (SmackBio) for that finger.
struct EnrolRequest
{
    QString user;
    std::optional<QString> name, password, card;
    std::optional<int> privilege, finger;
    std::optional<bool> enabled;
};

// State and behaviour of one emulated terminal, shared by both families: the greeting, the
// control commands (Present, Enrol, Signals, Users) and the reply helpers.
class EmulatedTerminal
{
public:
    explicit EmulatedTerminal(FeedbackLog::Family family);
    virtual ~EmulatedTerminal() = default;

    virtual QString family() const = 0;
    virtual QJsonObject toJson() const = 0;
    // False, with `error` set, when the stored state cannot be read; nothing is changed then.
    virtual bool fromJson(const QJsonObject &state, QString &error) = 0;
    virtual QStringList userLines() const = 0;
    // False, with `error`, when the user number does not suit this family.
    virtual bool present(const PresentRequest &request, QString &error) = 0;
    // False, with `error`, when a value does not suit this family.
    virtual bool enrol(const EnrolRequest &request, QString &error) = 0;

    // Answers one request. The reply carries no "id"; `changed` tells that the state must be
    // saved.
    QJsonObject handle(const QJsonObject &request, TerminalSession &session, bool &changed);

    // The terminal's own clock, which stamps an identification presented without a time.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    const FeedbackLog &feedback() const { return m_feedback; }
    // The connection that sent feedback closed: its decision is complete.
    void endDecision() { m_feedback.endDecision(); }

    static QJsonObject ok(QJsonObject reply = {});
    static QJsonObject error(int code, const QString &text = QString());
    static QJsonObject badRequest(const JsonArgs &args);
    static bool isFeedback(const QString &op);

protected:
    // Nothing for an operation this family does not know.
    virtual std::optional<QJsonObject> handleOwn(const QString &op, JsonArgs &args,
                                                 TerminalSession &session, bool &changed)
        = 0;
    // One page of the list in `session.snapshot`, which `takeSnapshot` fills when "from" is 0.
    static QJsonObject page(JsonArgs &args, TerminalSession &session, const QString &listKey,
                            const std::function<QJsonArray()> &takeSnapshot);

    FeedbackLog m_feedback;
    std::function<QDateTime()> m_clock;
};

// The date and time fields of a record, as the state file and the replies hold them.
QJsonObject dateTimeFields(const PresentRequest &r);
void readDateTimeFields(JsonArgs &args, PresentRequest &r);
