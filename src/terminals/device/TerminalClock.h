#pragma once

#include <QDateTime>
#include <QJsonObject>

class TerminalLink;

// A terminal's clock travels as the local date and time fields of a record ("year" ...
// "second"): terminals know no time zone.
namespace TerminalClock {

QJsonObject fields(const QDateTime &time);
// Asks `op` with `args` and reads the clock from the reply; false, `time` untouched, on a failed
// request or a reply that is no valid date and time (a broken reply, which closes the link).
bool read(TerminalLink &link, const QString &op, const QJsonObject &args, QDateTime &time);
// Sends `op` with `args` and the clock fields of `time`.
bool set(TerminalLink &link, const QString &op, QJsonObject args, const QDateTime &time);

} // namespace TerminalClock
