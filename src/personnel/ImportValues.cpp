/*
 * Converts single lines of text into typed values, trimming them first. userNumber and date tell
 * three outcomes apart: a value, a typed null for an empty line, and an invalid QVariant with
 * `reason` written, so `reason` must point to a string. cardNumber gives no reason and returns
 * nothing for an empty line and a malformed one alike.
 */
#include "ImportValues.h"

#include "DisplayFormats.h"

#include <QDate>

#include <limits>

using namespace Qt::StringLiterals;

namespace ImportValues {

QVariant userNumber(const QString &text, QString *reason)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant(QMetaType::fromType<int>());
    bool isNumber = false;
    // Parsed as 64 bits so that 3000000000 reaches the range test and is reported as too large,
    // not as no number.
    const qint64 value = trimmed.toLongLong(&isNumber);
    if (!isNumber) {
        *reason = u"\"%1\" bir tam sayı değil."_s.arg(trimmed);
        return {};
    }
    // Bound above 2^31, the driver would wrap it silently.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        *reason = u"\"%1\" kaydedilemeyecek kadar büyük."_s.arg(trimmed);
        return {};
    }
    return int(value);
}

QVariant date(const QString &text, QString *reason)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant(QMetaType::fromType<QDate>());
    for (const QString &format : {DisplayFormats::dateFormat(), u"d.M.yyyy"_s}) {
        const QDate value = QDate::fromString(trimmed, format);
        if (value.isValid())
            return value;
    }
    *reason = u"\"%1\" geçerli bir tarih değil; tarihi gg.aa.yyyy biçiminde yazınız."_s.arg(trimmed);
    return {};
}

std::optional<qint64> cardNumber(const QString &text)
{
    QString card = text.trimmed();
    // Ordinary blanks inside go only when a non-breaking one is present; "12 34" with a plain
    // blank keeps it and is refused.
    if (card.contains(QChar(0xA0))) {
        card.remove(QChar(0xA0));
        card.remove(u' ');
    }
    bool isNumber = false;
    const qint64 value = card.toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return value;
}

} // namespace ImportValues
