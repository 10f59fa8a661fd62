/*
 * Carries a clock over a link as six integer fields, one way to build them for sending and one to
 * check them on arrival.
 */
#include "TerminalClock.h"

#include "JsonArgs.h"
#include "TerminalLink.h"

using namespace Qt::StringLiterals;

namespace TerminalClock {

QJsonObject fields(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return {{u"year"_s, d.year()}, {u"month"_s, d.month()},   {u"day"_s, d.day()},
            {u"hour"_s, t.hour()}, {u"minute"_s, t.minute()}, {u"second"_s, t.second()}};
}

bool read(TerminalLink &link, const QString &op, const QJsonObject &args, QDateTime &time)
{
    const auto reply = link.request(op, args);
    if (!reply)
        return false;
    JsonArgs r(*reply);
    const QDate date(r.integer(u"year"_s), r.integer(u"month"_s), r.integer(u"day"_s));
    const QTime clock(r.integer(u"hour"_s), r.integer(u"minute"_s), r.integer(u"second"_s));
    // Fields can be integers and still be no date, such as 30 February; then no field is to blame
    // and the detail says "saat".
    if (!r.ok() || !date.isValid() || !clock.isValid()) {
        link.fail(TerminalError::BadReply, r.ok() ? u"saat"_s : r.failedField());
        return false;
    }
    time = QDateTime(date, clock);
    return true;
}

bool set(TerminalLink &link, const QString &op, QJsonObject args, const QDateTime &time)
{
    const QJsonObject clock = fields(time);
    // The clock fields are added to the caller's arguments and replace those of the same name.
    for (auto it = clock.begin(); it != clock.end(); ++it)
        args.insert(it.key(), it.value());
    return link.request(op, args).has_value();
}

} // namespace TerminalClock
