/*
 * Fills the KART and SMSCONNECT tables of a TestDatabase through inserts with bound values; a
 * helper returns false as soon as an insert fails.
 */
#pragma once

#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Persons with and without the values the messaging screens need, and SMS accounts.
namespace MessagingFixture {

struct Member
{
    QString uyeNo;
    QString adi;
    QString soyadi;
    QString cepTel;
    QString email = {};
    QString grubu = {};
};

// Only a null string becomes SQL NULL. Blank text such as "  " is stored as it is, so a test can
// have a missing value and a blank one side by side.
inline QVariant orNull(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

inline bool addMembers(TestDatabase &t, const QList<Member> &members)
{
    // Starts at 1 again in each call, so two calls on one database give rows with the same SIRA.
    double sira = 1;
    for (const Member &m : members) {
        if (!t.exec(u"INSERT INTO KART (SIRA, UYENO, ADI, SOYADI, CEPTEL, EMAIL, GRUBU)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                    {sira++, orNull(m.uyeNo), orNull(m.adi), orNull(m.soyadi), orNull(m.cepTel),
                     orNull(m.email), orNull(m.grubu)}))
            return false;
    }
    return true;
}

inline bool addAccount(TestDatabase &t, int sira, const QString &user, const QString &password,
                       const QString &dealer)
{
    return t.exec(u"INSERT INTO SMSCONNECT (SIRA, KULLANICI, SIFRE, CLIENT, ORGIN)"
                  " VALUES (?, ?, ?, ?, 'Cmfcell')"_s,
                  {sira, user, password, dealer});
}

} // namespace MessagingFixture
