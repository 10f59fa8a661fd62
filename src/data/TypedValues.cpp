/*
 * Converts between the variants the record screens hold and the text an operator sees or types.
 * The readers trim first, then try one accepted form after another until one parses. For
 * readAmount() and readTime() an empty text is a typed null with `ok` true, while a bad text is an
 * invalid variant with `ok` false, so only `ok` tells the two apart reliably.
 */
#include "TypedValues.h"

#include "DisplayFormats.h"

#include <QLocale>
#include <QTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace TypedValues {

namespace {
const QLocale &turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}
} // namespace

QString amountText(const QVariant &amount)
{
    if (amount.isNull() || !amount.isValid())
        return QString();
    // -0.004 becomes -0.4, rounds to -0.0, compares equal to 0.0 and is then replaced by plain
    // zero.
    const double rounded = std::round(amount.toDouble() * 100.0) / 100.0;
    return turkish().toString(rounded == 0.0 ? 0.0 : rounded, 'f', 2); // no "-0,00"
}

QVariant readAmount(const QString &text, bool *ok)
{
    const QString typed = text.trimmed();
    *ok = true;
    if (typed.isEmpty())
        return QVariant(QMetaType::fromType<double>());
    // The Turkish reading goes first, so "1.234" is 1234, not 1.234; the point is tried as a
    // decimal mark only when this fails.
    double value = turkish().toDouble(typed, ok);
    // A point typed as the decimal mark ("12.5") is read as one, the way a keypad types it.
    if (!*ok && !typed.contains(u','))
        value = QLocale::c().toDouble(typed, ok);
    // QLocale also accepts "inf" and "nan", which are no amounts.
    if (!*ok || !std::isfinite(value)) {
        *ok = false;
        return {};
    }
    return value;
}

QString timeText(const QVariant &time)
{
    const QTime value = time.toTime();
    if (time.isNull() || !value.isValid())
        return QString();
    return value.toString(value.second() == 0 ? DisplayFormats::minutesFormat()
                                              : DisplayFormats::timeFormat());
}

QVariant readTime(const QString &text, bool *ok)
{
    const QString typed = text.trimmed();
    *ok = true;
    if (typed.isEmpty())
        return QVariant(QMetaType::fromType<QTime>());
    for (const QString &format : {u"H:mm"_s, u"H:mm:ss"_s, u"HHmm"_s, u"HHmmss"_s}) {
        const QTime value = QTime::fromString(typed, format);
        if (value.isValid())
            return value;
    }
    *ok = false;
    return {};
}

QDate readDate(const QString &text)
{
    const QString typed = text.trimmed();
    for (const QString &format : {u"d.M.yyyy"_s, u"ddMMyyyy"_s}) {
        const QDate date = QDate::fromString(typed, format);
        if (date.isValid())
            return date;
    }
    return {};
}

QString lengthProblem(const QString &label, const QVariant &text, int length)
{
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.toString().size() <= length)
        return QString();
    return u"%1 en fazla %2 karakter olabilir."_s.arg(label).arg(length);
}

} // namespace TypedValues
