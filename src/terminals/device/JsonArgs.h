#pragma once

#include <QByteArray>
#include <QJsonObject>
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

    bool has(const QString &key) const;
    bool ok() const { return m_ok; }
    // The first field that failed, for the error reply.
    QString failedField() const { return m_failed; }

private:
    void fail(const QString &key);

    QJsonObject m_message;
    bool m_ok = true;
    QString m_failed;
};
