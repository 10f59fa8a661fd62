#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Reads the fields of one protocol message strictly: a missing field or one of the wrong kind
// (a fraction, a number outside the range, text where a number belongs) marks the whole message
// as not ok, and the caller refuses it instead of guessing.
class JsonArgs
{
public:
    explicit JsonArgs(const QJsonObject &message);

    int integer(const QString &key);
    qint64 integer64(const QString &key);
    // Optional integer: `fallback` when the field is absent; still strict when present.
    int integer(const QString &key, int fallback);
    QString text(const QString &key);
    bool flag(const QString &key);
    // Binary data travels as base64 text.
    QByteArray bytes(const QString &key);
    QJsonObject object(const QString &key);
    QJsonArray array(const QString &key);
    // The field as it is, unchecked.
    QJsonValue value(const QString &key) const { return m_message.value(key); }
    // Marks the message as not ok for a reason found outside this reader.
    void fail(const QString &key);

    bool has(const QString &key) const;
    // A passage record's optional "serial": a whole number from 1 on, 0 when it is absent; any
    // other value marks the record as not ok.
    static qint64 serialOf(JsonArgs &record);
    bool ok() const { return m_ok; }
    // The first field that failed, for the error reply.
    QString failedField() const { return m_failed; }

private:
    QJsonObject m_message;
    bool m_ok = true;
    QString m_failed;
};

// Reads every element of `array`, an object each, with `read(JsonArgs &)` into `out`. False at
// the first element that is no object or has a bad field, `failed` then naming that field;
// `out` is left as it was.
template<typename T, typename Read>
bool readObjects(const QJsonArray &array, QList<T> &out, QString &failed, Read read)
{
    QList<T> result;
    for (const QJsonValue &value : array) {
        JsonArgs args(value.toObject());
        T item = read(args);
        if (!value.isObject() || !args.ok()) {
            failed = args.failedField();
            return false;
        }
        result.append(std::move(item));
    }
    out = std::move(result);
    return true;
}
