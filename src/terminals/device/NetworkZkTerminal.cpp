#include "NetworkZkTerminal.h"

#include "JsonArgs.h"
#include "TerminalClock.h"
#include "TerminalError.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
const QString Family = u"zk"_s;

// Gives the value as it stands in compact JSON: 5 becomes "[5]", three bytes, of which mid(1, 1)
// keeps "5". It works for rows that are no objects too, which ReadLogToBuffer needs for its
// refused records.
QString compactText(const QJsonValue &value)
{
    // An array around it, since a document holds no bare value; its brackets are cut off.
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}
} // namespace

NetworkZkTerminal::NetworkZkTerminal(const TerminalTimeouts &timeouts, SerialDeviceMap serialDevices)
    : m_link(timeouts)
    , m_serialDevices(serialDevices ? std::move(serialDevices)
                                    : SerialDeviceMap(defaultSerialDevice))
{
    m_link.setNoticeHandlers(
        {[this] { recordWaiting(); }, [this](const QString &text) { noticeWarning(text); }});
}

bool NetworkZkTerminal::ConnectNetwork(const QString &ipAddress, int port)
{
    // Spaces around a typed address would make it an unknown host. The family goes into the
    // greeting, and a terminal of another family fails the connection.
    return m_link.openTcp(ipAddress.trimmed(), port, Family);
}

bool NetworkZkTerminal::ConnectSerial(int comPort, int machine, int baudRate)
{
    // The callers set CommPort first and pass the same number; either will do.
    const int number = comPort > 0 ? comPort : CommPort;
    if (!m_link.admit(u"COM%1"_s.arg(number)))
        return false;
    return m_link.openSerial(m_serialDevices(number), baudRate, Family, {{u"machine"_s, machine}});
}

void NetworkZkTerminal::Disconnect()
{
    m_link.close();
    // Closing leaves the error in place, so it is cleared apart; after a wanted disconnect
    // ReadLastError gives 0.
    m_link.clearError();
}

// For operations whose reply carries nothing the caller needs: the content is dropped and just
// success is returned. After false, the reason is in m_link.
bool NetworkZkTerminal::simple(const QString &op, const QJsonObject &args)
{
    return m_link.request(op, args).has_value();
}

bool NetworkZkTerminal::RefreshTerminal(int machine)
{
    return simple(u"RefreshTerminal"_s, {{u"machine"_s, machine}});
}

bool NetworkZkTerminal::PreConnect(int machine, int flag)
{
    // Called before a connection exists as well; there is nothing to prepare then.
    if (!m_link.isOpen())
        return true;
    return simple(u"PreConnect"_s, {{u"machine"_s, machine}, {u"flag"_s, flag}});
}

bool NetworkZkTerminal::AfterConnect(int machine, int a, int b)
{
    return simple(u"AfterConnect"_s, {{u"machine"_s, machine}, {u"a"_s, a}, {u"b"_s, b}});
}

// Reads what the link remembers and asks the terminal nothing, so the next request, which clears
// the error first, overwrites it.
void NetworkZkTerminal::ReadLastError(int &errorCode)
{
    errorCode = m_link.errorCode();
}

QString NetworkZkTerminal::lastErrorText() const
{
    return m_link.errorText();
}

bool NetworkZkTerminal::ReadLogToBuffer(int machine)
{
    m_log.clear();
    m_logPosition = 0;
    m_lastSerial = 0;
    m_logTaken = -1;
    m_refused.clear();
    const TerminalTimeouts &t = m_link.timeouts();
    QJsonArray rows;
    bool complete = false;
    if (!m_link.requestPagesWithin(u"ReadLog"_s, {{u"machine"_s, machine}}, u"records"_s,
                                   {t.logRecordsPerRead, t.logBytesPerRead, t.logReadMs}, rows,
                                   &complete))
        return false;
    m_logTaken = rows.size();
    m_logWhole = complete;
    for (const QJsonValue &row : std::as_const(rows)) {
        JsonArgs r(row.toObject());
        LogRecord record;
        record.userNumber = r.text(u"user"_s);
        record.terminal = r.integer(u"terminal"_s);
        record.enrolTerminal = r.integer(u"enrolTerminal"_s);
        record.verifyMode = r.integer(u"verify"_s);
        record.inOut = r.integer(u"inout"_s);
        record.workCode = r.integer(u"work"_s);
        record.year = r.integer(u"year"_s);
        record.month = r.integer(u"month"_s);
        record.day = r.integer(u"day"_s);
        record.hour = r.integer(u"hour"_s);
        record.minute = r.integer(u"minute"_s);
        record.second = r.integer(u"second"_s);
        record.serial = JsonArgs::serialOf(r);
        record.text = compactText(row);
        // One bad record is handed on as it came; the others are still read.
        if (!row.isObject())
            m_refused.append({record.text, u"kayıt bir JSON nesnesi değil"_s});
        else if (!r.ok())
            m_refused.append({record.text, u"\"%1\" alanı okunamadı"_s.arg(r.failedField())});
        else
            m_log.append(record);
    }
    return true;
}

// Hands the list over and leaves an empty one, so each refusal is delivered once.
// NextLogRecordNumeric can add more while fetching, so a call made before the last fetch may miss
// some.
QList<RefusedRecord> NetworkZkTerminal::takeRefusedRecords()
{
    return std::exchange(m_refused, {});
}

bool NetworkZkTerminal::takeLogRecord(LogRecord &record)
{
    if (m_logPosition >= m_log.size())
        return false;
    record = m_log.at(m_logPosition++);
    m_lastSerial = record.serial;
    return true;
}

// Passes the user number on as text, so unlike NextLogRecordNumeric it has nothing to refuse. The
// outputs are unchanged when it returns false.
bool NetworkZkTerminal::NextLogRecord(int, QString &userNumber, int &verifyMode, int &inOutState,
                                      int &year, int &month, int &day, int &hour, int &minute,
                                      int &second, int &workCode)
{
    LogRecord r;
    if (!takeLogRecord(r))
        return false;
    userNumber = r.userNumber;
    verifyMode = r.verifyMode;
    inOutState = r.inOut;
    year = r.year;
    month = r.month;
    day = r.day;
    hour = r.hour;
    minute = r.minute;
    second = r.second;
    workCode = r.workCode;
    return true;
}

// Like NextLogRecord, but for callers that need the user number as an integer. It goes past
// records that have none to give, so one call can use up several: with "A7", "12" in the buffer it
// refuses the first and returns 12.
bool NetworkZkTerminal::NextLogRecordNumeric(int, int &terminalNumber, int &userNumber,
                                             int &enrolTerminal, int &verifyMode, int &inOutState,
                                             int &year, int &month, int &day, int &hour,
                                             int &minute)
{
    LogRecord r;
    int number = 0;
    for (;;) {
        if (!takeLogRecord(r))
            return false;
        bool numeric = false;
        // toInt gives 0 on failure, so the flag is what tells a real 0 from unreadable text. A
        // number beyond int, such as "3000000000", fails as well and is refused; an empty one
        // passes as 0.
        number = r.userNumber.trimmed().toInt(&numeric);
        if (numeric || r.userNumber.trimmed().isEmpty())
            break;
        // A user number that is no integer cannot be passed on as one: it is refused, to be set
        // aside, rather than read as 0, which callers skip and then clear. An empty one is none.
        m_refused.append({r.text, u"kullanıcı numarası bir tam sayı değil"_s});
    }
    userNumber = number;
    terminalNumber = r.terminal;
    enrolTerminal = r.enrolTerminal;
    verifyMode = r.verifyMode;
    inOutState = r.inOut;
    year = r.year;
    month = r.month;
    day = r.day;
    hour = r.hour;
    minute = r.minute;
    return true;
}

bool NetworkZkTerminal::ClearLog(int machine)
{
    // With no successful read before it, the request goes without "count". A read that found
    // nothing sends a count of 0, which is a different request.
    QJsonObject args{{u"machine"_s, machine}};
    // Only what the read took: a read bounded short of the whole log leaves the rest.
    if (m_logTaken >= 0)
        args.insert(u"count"_s, m_logTaken);
    return simple(u"ClearLog"_s, args);
}

bool NetworkZkTerminal::SignalState(int machine, int state)
{
    return simple(u"SignalState"_s, {{u"machine"_s, machine}, {u"state"_s, state}});
}

bool NetworkZkTerminal::SignalCode(int code)
{
    return simple(u"SignalCode"_s, {{u"code"_s, code}});
}

bool NetworkZkTerminal::SignalExtra(int value)
{
    return simple(u"SignalExtra"_s, {{u"value"_s, value}});
}

bool NetworkZkTerminal::ReadUsersToBuffer(int machine)
{
    // The old list and its position go first, so that NextUser starts at the first user of the new
    // one.
    m_users.clear();
    m_userPosition = 0;
    return m_link.requestList(u"ReadUsers"_s, {{u"machine"_s, machine}}, u"users"_s, m_users,
                              [](JsonArgs &r) {
                                  User user;
                                  user.number = r.text(u"number"_s);
                                  user.name = r.text(u"name"_s);
                                  user.password = r.text(u"password"_s);
                                  user.card = r.text(u"card"_s);
                                  user.privilege = r.integer(u"privilege"_s);
                                  user.enabled = r.flag(u"enabled"_s);
                                  return user;
                              });
}

// Nothing is buffered here: the reply is dropped, and ReadTemplate asks the terminal for each
// finger by itself.
bool NetworkZkTerminal::ReadTemplatesToBuffer(int machine)
{
    return simple(u"ReadTemplates"_s, {{u"machine"_s, machine}});
}

bool NetworkZkTerminal::NextUser(int, QString &userNumber, QString &name, QString &password,
                                 int &privilege, bool &enabled)
{
    if (m_userPosition >= m_users.size())
        return false;
    const User &user = m_users.at(m_userPosition++);
    userNumber = user.number;
    name = user.name;
    password = user.password;
    privilege = user.privilege;
    enabled = user.enabled;
    // The signature has no place for the card, so it is kept for ReadCardNumber, which has to be
    // called before the next NextUser replaces it.
    m_lastCard = user.card;
    return true;
}

bool NetworkZkTerminal::WriteUser(int machine, const QString &userNumber, const QString &name,
                                  const QString &password, int privilege, bool enabled)
{
    QJsonObject args{{u"machine"_s, machine},     {u"number"_s, userNumber},
                     {u"name"_s, name},           {u"password"_s, password},
                     {u"privilege"_s, privilege}, {u"enabled"_s, enabled}};
    // A card set beforehand goes with this write only; a write without one keeps the user's card.
    if (m_hasPendingCard)
        args.insert(u"card"_s, m_pendingCard);
    // Dropped before the request is sent, so the card is gone even if the write fails; a retry
    // needs SetCardNumber again. Otherwise it could end up on the next user written.
    m_hasPendingCard = false;
    m_pendingCard.clear();
    return simple(u"WriteUser"_s, args);
}

void NetworkZkTerminal::ReadCardNumber(QString &cardNumber)
{
    cardNumber = m_lastCard;
}

void NetworkZkTerminal::SetCardNumber(const QString &cardNumber)
{
    m_pendingCard = cardNumber;
    // A flag of its own, because an empty card number is also sent as a card, while an unset one
    // leaves the field out.
    m_hasPendingCard = true;
}

// Fetches one template straight from the terminal. The outputs are set after the reply has been
// checked, so they are untouched on failure.
bool NetworkZkTerminal::ReadTemplate(int machine, const QString &userNumber, int fingerIndex,
                                     QString &templateText, int &length)
{
    const auto reply = m_link.request(u"ReadTemplate"_s, {{u"machine"_s, machine},
                                                          {u"number"_s, userNumber},
                                                          {u"finger"_s, fingerIndex}});
    if (!reply)
        return false;
    JsonArgs r(*reply);
    const QString text = r.text(u"template"_s);
    if (!r.ok()) {
        // A reply without a readable template counts as a broken one, and failing with BadReply
        // also closes the link.
        m_link.fail(TerminalError::BadReply, r.failedField());
        return false;
    }
    templateText = text;
    length = int(text.size());
    return true;
}

bool NetworkZkTerminal::WriteTemplate(int machine, const QString &userNumber, int fingerIndex,
                                      const QString &templateText)
{
    return simple(u"WriteTemplate"_s, {{u"machine"_s, machine},
                                       {u"number"_s, userNumber},
                                       {u"finger"_s, fingerIndex},
                                       {u"template"_s, templateText}});
}

bool NetworkZkTerminal::DeleteUserData(int machine, const QString &userNumber, int machine2,
                                       int what)
{
    return simple(u"DeleteUserData"_s, {{u"machine"_s, machine},
                                        {u"number"_s, userNumber},
                                        {u"machine2"_s, machine2},
                                        {u"what"_s, what}});
}

bool NetworkZkTerminal::ClearAllData(int machine)
{
    return simple(u"ClearAllData"_s, {{u"machine"_s, machine}});
}

bool NetworkZkTerminal::ReadClock(int machine, QDateTime &time)
{
    // The machine number is all this family adds; the date fields and their check are shared in
    // TerminalClock.
    return TerminalClock::read(m_link, u"ReadClock"_s, {{u"machine"_s, machine}}, time);
}

bool NetworkZkTerminal::SetClock(int machine, const QDateTime &time)
{
    return TerminalClock::set(m_link, u"SetClock"_s, {{u"machine"_s, machine}}, time);
}
