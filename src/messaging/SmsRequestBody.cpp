#include "SmsRequestBody.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {
// Characters XML 1.0 allows in a document at all; others cannot be sent in a well-formed one.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString text(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (char32_t c : value.toUcs4()) {
        if (c == u'&')
            out += u"&amp;"_s;
        else if (c == u'<')
            out += u"&lt;"_s;
        else if (c == u'>')
            out += u"&gt;"_s;
        else if (c == u'\r')
            // A reader turns a bare line end into "\n"; as a reference it stays what was typed.
            out += u"&#13;"_s;
        else if (isXmlChar(c))
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString element(const QString &name, const QString &content)
{
    return u'<' + name + u'>' + content + u"</"_s + name + u'>';
}
} // namespace

QByteArray smsRequestBody(const SmsCredentials &account, const QString &message,
                          const QString &number)
{
    const QString messages = element(u"Message"_s,
                                     element(u"Mesgbody"_s, text(message.trimmed()))
                                         + element(u"Number"_s, text(number.trimmed())));
    const QString body = element(u"UserName"_s, text(account.user + u'-' + account.dealerCode))
                         + element(u"PassWord"_s, text(account.password))
                         + element(u"Action"_s, u"1"_s) + element(u"Messages"_s, messages)
                         + element(u"Originator"_s, QString()) + element(u"SDate"_s, QString());
    return element(u"MainmsgBody"_s, body).toUtf8();
}
