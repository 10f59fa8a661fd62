#pragma once

#include <QByteArray>
#include <QString>

// The gateway's login as kept in one SMSCONNECT row.
struct SmsCredentials
{
    QString user;       // KULLANICI
    QString password;   // SIFRE
    QString dealerCode; // CLIENT
};

// The XML document the gateway takes for one message to one number, as UTF-8: no declaration,
// no whitespace between elements, the user name as user "-" dealer code. The message and the
// number are trimmed of leading and trailing blanks and otherwise sent as they are; every text is
// escaped, so any characters at all give a well-formed document. A pure function of its input.
QByteArray smsRequestBody(const SmsCredentials &account, const QString &message,
                          const QString &number);
