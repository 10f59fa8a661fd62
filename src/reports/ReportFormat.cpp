/*
 * Writes amounts, durations and database values as report text, using two Turkish locales built on
 * first use: one groups thousands, for money, and the other does not, for plain numbers.
 */
#include "ReportFormat.h"

#include "DisplayFormats.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportFormat {

namespace {
const QLocale &turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

// Plain numbers (counts, person numbers kept in floating columns) read better without grouping.
const QLocale &turkishPlain()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::Turkish, QLocale::Turkey);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}
} // namespace

// 1234.567 becomes 123456.7, rounds to 123457 and comes back as 1234.57.
double roundMoney(double amount)
{
    const double rounded = std::round(amount * 100.0) / 100.0;
    // -0.001 rounds to negative zero, which compares equal to 0.0 and is replaced by the positive
    // one.
    return rounded == 0.0 ? 0.0 : rounded; // no "-0,00 TL"
}

QString money(double amount)
{
    return turkish().toString(roundMoney(amount), 'f', 2) + u" TL"_s;
}

QString duration(qint64 seconds)
{
    // The sign is set aside first, since % on a negative number would put a minus into the fields:
    // -90 gives "-00:01:30".
    const QString sign = seconds < 0 ? u"-"_s : QString();
    seconds = std::abs(seconds);
    return sign
           + u"%1:%2:%3"_s.arg(seconds / 3600, 2, 10, QChar(u'0'))
                 .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                 .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as "0,3".
        return turkishPlain().toString(value.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    default:
        return DisplayFormats::valueText(value);
    }
}

} // namespace ReportFormat
