// libFuzzer target: the SMS gateway's request body. Any user, password, dealer code, message and
// number (split from the input at zero bytes) give a well-formed document whose message and
// number read back as what was given, trimmed, less the characters a document cannot hold.

#include "SmsRequestBody.h"

#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {
QString sendable(const QString &value)
{
    QString out;
    for (char32_t c : value.toUcs4()) {
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
            || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF))
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts
        = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const auto part = [&parts](int i) {
        return i < parts.size() ? QString::fromUtf8(parts[i]) : QString();
    };
    const SmsCredentials account{part(0), part(1), part(2)};
    const QString message = part(3);
    const QString number = part(4);
    const QByteArray body = smsRequestBody(account, message, number);

    QXmlStreamReader reader(body);
    QString readMessage, readNumber;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"Mesgbody"_s)
            readMessage = reader.readElementText();
        else if (reader.name() == u"Number"_s)
            readNumber = reader.readElementText();
    }
    if (reader.hasError())
        std::abort();
    if (readMessage != sendable(message.trimmed()) || readNumber != sendable(number.trimmed()))
        std::abort();
    return 0;
}
