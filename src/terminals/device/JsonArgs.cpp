#include "JsonArgs.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

JsonArgs::JsonArgs(const QJsonObject &message)
    : m_message(message)
{
}

void JsonArgs::fail(const QString &key)
{
    // The first failing key is kept; later failures do not replace it.
    if (m_ok)
        m_failed = key;
    m_ok = false;
}

qint64 JsonArgs::integer64(const QString &key)
{
    const QJsonValue value = m_message.value(key);
    // JSON numbers are doubles: integers are exact up to 2^53, which covers every value we send.
    constexpr double limit = 9007199254740992.0;
    // A fraction differs from its truncated self, as 5.5 does from 5, and is refused rather than
    // rounded.
    if (!value.isDouble() || std::trunc(value.toDouble()) != value.toDouble()
        || std::fabs(value.toDouble()) > limit) {
        fail(key);
        return 0;
    }
    return qint64(value.toDouble());
}

int JsonArgs::integer(const QString &key)
{
    const qint64 value = integer64(key);
    // 3000000000 passes integer64() but is above 2147483647 and fails here. A field that already
    // failed arrives as 0, passes this test and stays marked.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        fail(key);
        return 0;
    }
    return int(value);
}

int JsonArgs::integer(const QString &key, int fallback)
{
    return has(key) ? integer(key) : fallback;
}

QString JsonArgs::text(const QString &key)
{
    const QJsonValue value = m_message.value(key);
    if (!value.isString()) {
        fail(key);
        return {};
    }
    return value.toString();
}

bool JsonArgs::flag(const QString &key)
{
    const QJsonValue value = m_message.value(key);
    if (!value.isBool()) {
        fail(key);
        return false;
    }
    return value.toBool();
}

QByteArray JsonArgs::bytes(const QString &key)
{
    const QString encoded = text(key);
    // If text() failed, it returned an empty string, which decodes without error to no bytes; the
    // failure is still held in m_ok.
    auto result = QByteArray::fromBase64Encoding(encoded.toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        fail(key);
        return {};
    }
    return *result;
}

QJsonObject JsonArgs::object(const QString &key)
{
    const QJsonValue value = m_message.value(key);
    if (!value.isObject()) {
        fail(key);
        return {};
    }
    return value.toObject();
}

QJsonArray JsonArgs::array(const QString &key)
{
    const QJsonValue value = m_message.value(key);
    if (!value.isArray()) {
        fail(key);
        return {};
    }
    return value.toArray();
}

bool JsonArgs::has(const QString &key) const
{
    return m_message.contains(key);
}

qint64 JsonArgs::serialOf(JsonArgs &record)
{
    const QString key = QStringLiteral("serial");
    if (!record.has(key))
        return 0;
    const qint64 serial = record.integer64(key);
    if (serial < 1)
        record.fail(key);
    return record.ok() ? serial : 0;
}
