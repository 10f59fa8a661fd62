/*
 * Turns dates, times and stored values into display text. The combined format is built from the
 * date and time formats, so a change to either reaches it too.
 */
#include "DisplayFormats.h"

using namespace Qt::StringLiterals;

namespace DisplayFormats {

QString dateFormat()
{
    return u"dd.MM.yyyy"_s;
}

QString timeFormat()
{
    return u"HH:mm:ss"_s;
}

QString minutesFormat()
{
    return u"HH:mm"_s;
}

QString dateTimeFormat()
{
    return dateFormat() + u' ' + timeFormat();
}

QString date(QDate value)
{
    return value.toString(dateFormat());
}

QString time(QTime value)
{
    return value.toString(timeFormat());
}

QString dateTime(const QDateTime &value)
{
    return value.toString(dateTimeFormat());
}

QString valueText(const QVariant &value)
{
    // Comes before the switch because a null still carries its column's type: a null integer would
    // otherwise show as "0".
    if (!value.isValid() || value.isNull())
        return QString();
    // Dates need cases of their own, since QVariant's own text for them is in ISO form.
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return date(value.toDate());
    case QMetaType::QTime:
        return time(value.toTime());
    case QMetaType::QDateTime:
        return dateTime(value.toDateTime());
    case QMetaType::QByteArray:
        // Text BLOBs arrive as UTF-8 bytes.
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace DisplayFormats
