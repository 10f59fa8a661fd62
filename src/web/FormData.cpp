/*
 * Decodes form fields and picks cookies out of a header. parse() splits on '&' and '=' while the
 * text is still encoded and only then decodes each piece, so an escaped separator such as %26
 * stays part of its value. One bad piece makes the whole form fail.
 */
#include "FormData.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QString> decode(const QByteArray &part)
{
    QByteArray bytes;
    bytes.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part.at(i);
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%') {
            // Both digits must lie inside the piece: "%41" gives 4 * 16 + 1 = 65, 'A', while a
            // piece ending in "%4" is refused.
            const bool whole = i + 2 < part.size();
            const int high = whole ? hexValue(part.at(i + 1)) : -1;
            const int low = whole ? hexValue(part.at(i + 2)) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError() || text.contains(QChar(0)))
        return std::nullopt;
    return text;
}

} // namespace

namespace FormData {

std::optional<QHash<QString, QString>> parse(const QByteArray &encoded, QString *error)
{
    QHash<QString, QString> fields;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first '=' separates: "a=b=c" is field a with value "b=c", and a bare "a" has an
        // empty value.
        const qsizetype equals = pair.indexOf('=');
        const auto name = decode(equals < 0 ? pair : pair.left(equals));
        const auto value = decode(equals < 0 ? QByteArray() : pair.mid(equals + 1));
        if (!name || !value) {
            if (error)
                *error = u"Formda okunamayan karakterler var (geçerli UTF-8 değil). Lütfen "
                         "bilgileri yeniden yazın."_s;
            return std::nullopt;
        }
        if (!fields.contains(*name))
            fields.insert(*name, *value);
    }
    return fields;
}

QByteArray cookie(const QByteArray &header, const QByteArray &name)
{
    // Names match case-sensitively, the first match wins, and the value is returned without
    // decoding.
    for (const QByteArray &part : header.split(';')) {
        const QByteArray item = part.trimmed();
        const qsizetype equals = item.indexOf('=');
        if (equals > 0 && item.left(equals) == name)
            return item.mid(equals + 1);
    }
    return {};
}

} // namespace FormData
