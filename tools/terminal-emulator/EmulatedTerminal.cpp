/*
 * Turns one JSON request into one JSON reply for an emulated terminal. handle() reads the
 * operation name, answers the greeting and the control commands itself, and passes the rest to the
 * family's handleOwn(). The parse helpers turn request fields into a PresentRequest or
 * EnrolRequest, and the virtual present() and enrol() then apply it. Long lists go out through
 * page(), which reads from a snapshot kept in the connection's session, so a reader has to start
 * at row 0 to get a fresh list.
 */
#include "EmulatedTerminal.h"

#include "JsonArgs.h"
#include "TerminalError.h"

#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {
// Pages stay well below the frame limit, whatever the lengths of names and templates.
constexpr qsizetype PageBudgetBytes = 512 * 1024;
// A larger "max" is lowered to this without an error: asking for 5000 rows gives at most 1000.
constexpr int MaxPageRows = 1000;

// Picks the source of the record in a fixed order: "raw" wins over everything, then "at", then the
// single date fields, then `now`. On failure it returns nothing and puts the reason in `problem`.
std::optional<PresentRequest> parsePresent(JsonArgs &args, QString &problem, const QDateTime &now)
{
    PresentRequest r;
    // A raw value replaces the whole record, so no user or time is read. Only the terminal number
    // goes with it, and handle() checks that one through args.ok() after this returns.
    if (args.has(u"raw"_s)) {
        r.raw = args.value(u"raw"_s);
        r.terminal = args.integer(u"terminal"_s, 0);
        return r;
    }
    r.user = args.text(u"user"_s);
    r.inOut = args.integer(u"inout"_s, 0);
    r.verifyMode = args.integer(u"mode"_s, 1);
    r.workCode = args.integer(u"work"_s, 0);
    r.terminal = args.integer(u"terminal"_s, 0);
    if (args.has(u"at"_s)) {
        const QString at = args.text(u"at"_s);
        // "05.03.2024 08:15:00" gives day 5, month 3, year 2024. Text in another form, or a date
        // that does not exist such as 30.02.2024, gives an invalid QDateTime and is refused.
        const QDateTime when = QDateTime::fromString(at, u"dd.MM.yyyy hh:mm:ss"_s);
        if (!when.isValid()) {
            problem = u"Tarih \"gg.aa.yyyy ss:dd:nn\" biçiminde olmalı: %1"_s.arg(at);
            return std::nullopt;
        }
        r.setTime(when);
    } else if (args.has(u"year"_s)) {
        // Fields given one by one are kept as they are, impossible dates included, so that a
        // test can hand the program a record no real clock would make.
        readDateTimeFields(args, r);
    } else {
        r.setTime(now); // the terminal's own clock, off as it may be
    }
    if (!args.ok()) {
        problem = u"Geçersiz alan: %1"_s.arg(args.failedField());
        return std::nullopt;
    }
    return r;
}

// Returns nothing for two different reasons: a field that could not be read, or a finger outside 0
// to 9. handle() tells them apart by args.ok(), which is still true in the second case.
std::optional<EnrolRequest> parseEnrol(JsonArgs &args)
{
    EnrolRequest r;
    r.user = args.text(u"user"_s);
    // Each key is paired with the member it fills. An absent key leaves its optional unset, which
    // is not the same as an empty text: unset means "leave as it is".
    for (const auto &[key, field] :
         {std::pair{u"name"_s, &r.name}, std::pair{u"password"_s, &r.password},
          std::pair{u"card"_s, &r.card}}) {
        if (args.has(key))
            *field = args.text(key);
    }
    for (const auto &[key, field] :
         {std::pair{u"privilege"_s, &r.privilege}, std::pair{u"finger"_s, &r.finger}}) {
        if (args.has(key))
            *field = args.integer(key);
    }
    if (args.has(u"enabled"_s))
        r.enabled = args.flag(u"enabled"_s);
    if (!args.ok() || (r.finger && (*r.finger < 0 || *r.finger > 9)))
        return std::nullopt;
    return r;
}
} // namespace

void PresentRequest::setTime(const QDateTime &when)
{
    year = when.date().year();
    month = when.date().month();
    day = when.date().day();
    hour = when.time().hour();
    minute = when.time().minute();
    second = when.time().second();
}

QJsonObject dateTimeFields(const PresentRequest &r)
{
    return {{u"year"_s, r.year}, {u"month"_s, r.month},   {u"day"_s, r.day},
            {u"hour"_s, r.hour}, {u"minute"_s, r.minute}, {u"second"_s, r.second}};
}

void readDateTimeFields(JsonArgs &args, PresentRequest &r)
{
    r.year = args.integer(u"year"_s);
    r.month = args.integer(u"month"_s);
    r.day = args.integer(u"day"_s);
    r.hour = args.integer(u"hour"_s);
    r.minute = args.integer(u"minute"_s);
    r.second = args.integer(u"second"_s);
}

EmulatedTerminal::EmulatedTerminal(FeedbackLog::Family family)
    : m_feedback(family)
{
}

QJsonObject EmulatedTerminal::ok(QJsonObject reply)
{
    reply.insert(u"ok"_s, true);
    return reply;
}

QJsonObject EmulatedTerminal::error(int code, const QString &text)
{
    return {{u"ok"_s, false},
            {u"code"_s, code},
            {u"error"_s, text.isEmpty() ? TerminalError::text(code) : text}};
}

QJsonObject EmulatedTerminal::badRequest(const JsonArgs &args)
{
    return error(TerminalError::BadRequest,
                 u"Geçersiz ya da eksik alan: %1"_s.arg(args.failedField()));
}

// Also used by the emulator, to know which connections must end a decision when they close.
bool EmulatedTerminal::isFeedback(const QString &op)
{
    return op == u"SignalState"_s || op == u"SignalCode"_s || op == u"SignalExtra"_s
           || op == u"SignalCommand"_s;
}

// `changed` is cleared first, so an early return can't ask for a save. Control commands are
// matched before the family's own operations and so work the same on every family.
QJsonObject EmulatedTerminal::handle(const QJsonObject &request, TerminalSession &session,
                                     bool &changed)
{
    changed = false;
    JsonArgs args(request);
    const QString op = args.text(u"op"_s);
    if (!args.ok())
        return badRequest(args);

    if (op == u"Hello"_s) {
        // Read from the request itself and not through `args`, because a missing family is no
        // error here: it marks a control connection.
        const QString wanted = request.value(u"family"_s).toString();
        if (!wanted.isEmpty() && wanted != family())
            return error(TerminalError::WrongFamily,
                         u"Bu cihaz \"%1\" ailesinden, istenen \"%2\"."_s.arg(family(), wanted));
        session.control = wanted.isEmpty();
        return ok({{u"family"_s, family()}});
    }
    if (op == u"Present"_s) {
        QString problem;
        const auto present = parsePresent(args, problem,
                                          m_clock ? m_clock() : QDateTime::currentDateTime());
        // "count" presents the same identification that many times, for long logs.
        const int count = args.integer(u"count"_s, 1);
        if (!args.ok() || count < 1 || count > 10'000'000)
            return error(TerminalError::BadRequest, u"Geçersiz sayı: count"_s);
        for (int i = 0; present && i < count; ++i) {
            if (!this->present(*present, problem))
                return error(TerminalError::BadRequest, problem);
        }
        if (!present)
            return error(TerminalError::BadRequest, problem);
        changed = true;
        return ok();
    }
    if (op == u"Enrol"_s) {
        const auto enrolment = parseEnrol(args);
        if (!enrolment)
            return args.ok() ? error(TerminalError::BadRequest,
                                     u"Parmak numarası 0 ile 9 arasında olmalı."_s)
                             : badRequest(args);
        QString problem;
        if (!enrol(*enrolment, problem))
            return error(TerminalError::BadRequest, problem);
        changed = true;
        return ok();
    }
    if (op == u"Signals"_s)
        return ok({{u"lines"_s, QJsonArray::fromStringList(m_feedback.lines())}});
    if (op == u"Users"_s)
        return ok({{u"lines"_s, QJsonArray::fromStringList(userLines())}});

    // Any operation but a signal closes the group of signals being collected. The greeting and the
    // control commands returned above, so looking at the signals or presenting a card does not
    // split a decision.
    if (!isFeedback(op))
        m_feedback.endDecision();
    if (auto reply = handleOwn(op, args, session, changed))
        return *reply;
    return error(TerminalError::UnknownOperation,
                 u"Bilinmeyen işlem \"%1\" (%2 cihazı)."_s.arg(op, family()));
}

// `from` is an index into the snapshot and "total" its full size, so the caller asks again from
// the next row until it has them all. A `from` past the end gives an empty page, not an error.
QJsonObject EmulatedTerminal::page(JsonArgs &args, TerminalSession &session, const QString &listKey,
                                   const std::function<QJsonArray()> &takeSnapshot)
{
    const int from = args.integer(u"from"_s);
    const int max = args.integer(u"max"_s);
    if (!args.ok() || from < 0 || max <= 0)
        return badRequest(args);
    // Later pages read the same copy. If the list were taken anew each time, a row added or
    // removed between two pages would shift the others, and some would be skipped or sent twice.
    if (from == 0)
        session.snapshot = takeSnapshot();
    QJsonArray rows;
    qsizetype bytes = 0;
    for (qsizetype i = from; i < session.snapshot.size() && rows.size() < qMin(max, MaxPageRows);
         ++i) {
        const QJsonValue row = session.snapshot.at(i);
        bytes += QJsonDocument(QJsonArray{row}).toJson(QJsonDocument::Compact).size();
        // The first row goes out whatever its size, or a reader would get an empty page for ever.
        // With rows of 200,000 bytes, two fit in the 524,288, the third would make 600,000 and
        // waits for the next page.
        if (!rows.isEmpty() && bytes > PageBudgetBytes)
            break;
        rows.append(row);
    }
    return ok({{u"total"_s, session.snapshot.size()}, {listKey, rows}});
}
