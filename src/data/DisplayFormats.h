#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// How dates and times are written for people to read, and read back from what they type: one
// format each, for every screen, grid, report and message.
namespace DisplayFormats {

QString dateFormat();     // dd.MM.yyyy
QString timeFormat();     // HH:mm:ss
QString minutesFormat();  // HH:mm
QString dateTimeFormat(); // dd.MM.yyyy HH:mm:ss

QString date(QDate value);
QString time(QTime value);
QString dateTime(const QDateTime &value);

// A stored value as the grids show it: null as empty, dates and times in the formats above, a
// text BLOB (bytes) as its UTF-8 text, anything else as its own text.
QString valueText(const QVariant &value);

} // namespace DisplayFormats
