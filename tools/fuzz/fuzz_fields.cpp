// libFuzzer target: the strict field reader of our protocol's messages. Any JSON object, read
// field by field in every kind: no crash, and a field read as ok is exactly what the message
// holds (an integer that is the number, a text that is the text).

#include "JsonArgs.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(input);
    if (!document.isObject())
        return 0;
    const QJsonObject message = document.object();
    for (const QString &key : message.keys()) {
        const QJsonValue value = message.value(key);
        {
            JsonArgs args(message);
            const int n = args.integer(key);
            if (args.ok() && (!value.isDouble() || double(n) != value.toDouble()))
                std::abort();
        }
        {
            JsonArgs args(message);
            const qint64 n = args.integer64(key);
            if (args.ok() && (!value.isDouble() || double(n) != value.toDouble()))
                std::abort();
        }
        {
            JsonArgs args(message);
            const QString text = args.text(key);
            if (args.ok() && text != value.toString())
                std::abort();
        }
        JsonArgs args(message);
        args.flag(key);
        args.bytes(key);
        args.object(key);
        args.array(key);
        args.integer(key, 7);
        args.has(key);
        if (args.ok() && !args.failedField().isEmpty())
            std::abort();
    }
    return 0;
}
