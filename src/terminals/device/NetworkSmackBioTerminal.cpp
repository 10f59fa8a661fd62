#include "NetworkSmackBioTerminal.h"

#include "JsonArgs.h"
#include "TerminalClock.h"
#include "TerminalError.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

using namespace Qt::StringLiterals;

NetworkSmackBioTerminal::NetworkSmackBioTerminal(const TerminalTimeouts &timeouts)
    : m_link(timeouts)
{
    m_link.setNoticeHandlers(
        {[this] { recordWaiting(); }, [this](const QString &text) { noticeWarning(text); }});
}

bool NetworkSmackBioTerminal::OpenTcpLink(int terminal, const QString &ipAddress, int port,
                                          int password)
{
    // The terminal number and password travel as arguments of the opening. Spaces around a typed
    // address are cut off first.
    return m_link.openTcp(ipAddress.trimmed(), port, u"smackbio"_s,
                          {{u"terminal"_s, terminal}, {u"password"_s, password}});
}

void NetworkSmackBioTerminal::CloseLink(int)
{
    m_link.close();
    // Cleared after the close, so an error from the ended session or from closing it is not
    // reported later.
    m_link.clearError();
}

// For operations where only success counts: the content of the reply is dropped, and the reason
// for a failure stays in m_link.
bool NetworkSmackBioTerminal::simple(const QString &op, const QJsonObject &args)
{
    return m_link.request(op, args).has_value();
}

bool NetworkSmackBioTerminal::LoadLog(int terminal)
{
    // Reset before the request, so that after a failed load FetchLogRecord() returns false at once
    // instead of going on with the previous log. Refused records not taken by now are lost.
    m_fetchLeft = 0;
    m_fetchWhole = true;
    m_refused.clear();
    const auto reply = m_link.request(u"LoadLog"_s, {{u"terminal"_s, terminal}});
    if (!reply)
        return false;
    JsonArgs r(*reply);
    const int count = r.integer(u"count"_s);
    if (!r.ok()) {
        m_link.fail(TerminalError::BadReply, r.failedField());
        return false;
    }
    // An empty log counts as a failure with NoData, so the caller tells it from a broken link by
    // the error code, not by the return value.
    if (count <= 0) {
        m_link.fail(TerminalError::NoData);
        return false;
    }
    // No more than announced, and no more than one read's bounds: a terminal that never says
    // "end" cannot keep the fetching going.
    const TerminalTimeouts &t = m_link.timeouts();
    // The two counters part when the log is longer than one read may take. With 500 announced and
    // a limit of 200, m_fetchLeft starts at 200 and m_fetchAnnounced at 500; after 200 records 300
    // are still outstanding, so m_fetchWhole stays false and lastReadWhole() shows that more is
    // waiting.
    m_fetchLeft = qMin<qint64>(count, t.logRecordsPerRead);
    m_fetchAnnounced = count;
    m_fetchWhole = false;
    m_fetchBytesLeft = t.logBytesPerRead;
    // A negative time would make a QDeadlineTimer that never expires, so at least 1 ms is used.
    m_fetchDeadline = QDeadlineTimer(qMax(1, t.logReadMs));
    return true;
}

bool NetworkSmackBioTerminal::FetchLogRecord(int terminal, int &terminalNumber, int &enrolNumber,
                                             int &secondTerminal, int &modeValue, int &year,
                                             int &month, int &day, int &hour, int &minute,
                                             int &second)
{
    while (m_fetchLeft > 0 && m_fetchBytesLeft > 0 && !m_fetchDeadline.hasExpired()) {
        --m_fetchLeft;
        const auto reply = m_link.request(u"FetchLogRecord"_s, {{u"terminal"_s, terminal}});
        if (!reply)
            break;
        if (reply->value(u"end"_s).toBool()) {
            m_fetchWhole = true;
            break;
        }
        // Every announced record was delivered (or the terminal never says "end").
        if (--m_fetchAnnounced == 0)
            m_fetchWhole = true;
        const QJsonValue value = reply->value(u"record"_s);
        const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        m_fetchBytesLeft -= json.size();
        JsonArgs r(value.toObject());
        const int values[]
            = {r.integer(u"terminal"_s), r.integer(u"enrol"_s), r.integer(u"secondTerminal"_s),
               r.integer(u"mode"_s),     r.integer(u"year"_s),  r.integer(u"month"_s),
               r.integer(u"day"_s),      r.integer(u"hour"_s),  r.integer(u"minute"_s),
               r.integer(u"second"_s)};
        const qint64 serial = JsonArgs::serialOf(r);
        if (!value.isObject() || !r.ok()) {
            // Kept as it came, for the caller to set aside; the next record is fetched.
            const QString text = QString::fromUtf8(json.mid(1, json.size() - 2));
            m_refused.append({text, value.isObject()
                                        ? u"\"%1\" alanı okunamadı"_s.arg(r.failedField())
                                        : u"kayıt bir JSON nesnesi değil"_s});
            continue;
        }
        terminalNumber = values[0];
        enrolNumber = values[1];
        secondTerminal = values[2];
        modeValue = values[3];
        year = values[4];
        month = values[5];
        day = values[6];
        hour = values[7];
        minute = values[8];
        second = values[9];
        m_lastSerial = serial;
        return true;
    }
    m_fetchLeft = 0;
    return false;
}

QList<RefusedRecord> NetworkSmackBioTerminal::takeRefusedRecords()
{
    // Hands the list over and leaves an empty one, so each refused record is given out once.
    return std::exchange(m_refused, {});
}

// Does not look at m_fetchWhole; whether the read was complete is for the caller to ask through
// lastReadWhole().
bool NetworkSmackBioTerminal::AcknowledgeLog(int terminal)
{
    return simple(u"AcknowledgeLog"_s, {{u"terminal"_s, terminal}});
}

bool NetworkSmackBioTerminal::SignalCommand(int terminal, int command)
{
    return simple(u"SignalCommand"_s, {{u"terminal"_s, terminal}, {u"command"_s, command}});
}

bool NetworkSmackBioTerminal::LoadUserList(int terminal)
{
    // The old copy and the position go first, so a new list is walked from its start.
    m_entries.clear();
    m_entryPosition = 0;
    return m_link.requestList(u"ReadUserList"_s, {{u"terminal"_s, terminal}}, u"entries"_s,
                              m_entries, [](JsonArgs &r) {
                                  // A missing or wrong field leaves 0 in the entry and marks r as
                                  // failed; the entry alone does not show it.
                                  Entry e;
                                  e.enrolNumber = r.integer(u"enrol"_s);
                                  e.secondTerminal = r.integer(u"secondTerminal"_s);
                                  e.backupNumber = r.integer(u"backup"_s);
                                  e.privilege = r.integer(u"privilege"_s);
                                  e.enabled = r.integer(u"enabled"_s);
                                  return e;
                              });
}

bool NetworkSmackBioTerminal::FetchUserEntry(int, int &enrolNumber, int &secondTerminal,
                                             int &backupNumber, int &privilege, int &enabled)
{
    // Served from the copy without a request, so the terminal number is not used. Past the last
    // entry it keeps returning false until the list is loaded again.
    if (m_entryPosition >= m_entries.size())
        return false;
    const Entry &e = m_entries.at(m_entryPosition++);
    enrolNumber = e.enrolNumber;
    secondTerminal = e.secondTerminal;
    backupNumber = e.backupNumber;
    privilege = e.privilege;
    enabled = e.enabled;
    return true;
}

// The name is only read here, although it is taken by a changeable reference.
bool NetworkSmackBioTerminal::PutUserName(int terminal, int enrolNumber, QString &name)
{
    return simple(u"PutUserName"_s,
                  {{u"terminal"_s, terminal}, {u"enrol"_s, enrolNumber}, {u"name"_s, name}});
}

bool NetworkSmackBioTerminal::GetEnrolment(int terminal, int enrolNumber, int terminalAgain,
                                           int backupNumber, int &privilege,
                                           QByteArray &enrolmentData, int &password)
{
    const auto reply = m_link.request(u"GetEnrolment"_s, {{u"terminal"_s, terminal},
                                                          {u"enrol"_s, enrolNumber},
                                                          {u"terminalAgain"_s, terminalAgain},
                                                          {u"backup"_s, backupNumber}});
    if (!reply)
        return false;
    JsonArgs r(*reply);
    // Read into locals and checked once, so a reply with one bad field changes none of the
    // caller's variables.
    const int readPrivilege = r.integer(u"privilege"_s);
    const QByteArray data = r.bytes(u"data"_s);
    const int readPassword = r.integer(u"password"_s);
    if (!r.ok()) {
        m_link.fail(TerminalError::BadReply, r.failedField());
        return false;
    }
    privilege = readPrivilege;
    enrolmentData = data;
    password = readPassword;
    return true;
}

bool NetworkSmackBioTerminal::PutEnrolment(int terminal, int enrolNumber, int terminalAgain,
                                           int backupNumber, int privilege,
                                           QByteArray &enrolmentData, int password)
{
    // The enrolment bytes go as base64, which is plain ASCII, so fromLatin1() loses nothing;
    // GetEnrolment() decodes the same form.
    return simple(u"PutEnrolment"_s, {{u"terminal"_s, terminal},
                                      {u"enrol"_s, enrolNumber},
                                      {u"terminalAgain"_s, terminalAgain},
                                      {u"backup"_s, backupNumber},
                                      {u"privilege"_s, privilege},
                                      {u"data"_s, QString::fromLatin1(enrolmentData.toBase64())},
                                      {u"password"_s, password}});
}

bool NetworkSmackBioTerminal::RemoveEnrolment(int terminal, int enrolNumber, int terminalAgain,
                                              int backupNumber)
{
    return simple(u"RemoveEnrolment"_s, {{u"terminal"_s, terminal},
                                         {u"enrol"_s, enrolNumber},
                                         {u"terminalAgain"_s, terminalAgain},
                                         {u"backup"_s, backupNumber}});
}

bool NetworkSmackBioTerminal::PutPrivilege(int terminal, int enrolNumber, int secondTerminal,
                                           int backupNumber, int privilege)
{
    // The second number goes under the key secondTerminal here, while the enrolment requests send
    // theirs as terminalAgain.
    return simple(u"PutPrivilege"_s, {{u"terminal"_s, terminal},
                                      {u"enrol"_s, enrolNumber},
                                      {u"secondTerminal"_s, secondTerminal},
                                      {u"backup"_s, backupNumber},
                                      {u"privilege"_s, privilege}});
}

bool NetworkSmackBioTerminal::WipeTerminal(int terminal)
{
    return simple(u"WipeTerminal"_s, {{u"terminal"_s, terminal}});
}

bool NetworkSmackBioTerminal::PutCardNumber(int terminal, int enrolNumber, int backupNumber,
                                            int privilege, int &reference, qint64 cardNumber)
{
    // A terminal stores 32 bits of a card number; the higher bits of a longer number are dropped.
    const quint32 card = quint32(quint64(cardNumber) & 0xffffffffu);
    // With the mask, 4294967301 (2^32 + 5) is sent as 5. The unsigned step keeps numbers from 2^31
    // up positive, and qint64 carries them into JSON unchanged.
    const auto reply = m_link.request(u"PutCardNumber"_s, {{u"terminal"_s, terminal},
                                                           {u"enrol"_s, enrolNumber},
                                                           {u"backup"_s, backupNumber},
                                                           {u"privilege"_s, privilege},
                                                           {u"card"_s, qint64(card)}});
    if (!reply)
        return false;
    JsonArgs r(*reply);
    // The current reference is the fallback, so a reply without that field leaves it as it was. A
    // field of the wrong kind does too, and the call still returns true because the request itself
    // succeeded.
    const int value = r.integer(u"reference"_s, reference);
    if (r.ok())
        reference = value;
    return true;
}

QString NetworkSmackBioTerminal::lastErrorText() const
{
    return m_link.errorText();
}

int NetworkSmackBioTerminal::lastErrorCode() const
{
    return m_link.errorCode();
}

bool NetworkSmackBioTerminal::ReadClock(int terminal, QDateTime &time)
{
    return TerminalClock::read(m_link, u"ReadClock"_s, {{u"terminal"_s, terminal}}, time);
}

bool NetworkSmackBioTerminal::SetClock(int terminal, const QDateTime &time)
{
    return TerminalClock::set(m_link, u"SetClock"_s, {{u"terminal"_s, terminal}}, time);
}
