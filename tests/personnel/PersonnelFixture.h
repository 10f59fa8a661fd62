/*
 * Fills a test database with the people and accounts that the personnel tests expect. The add
 * functions each insert one row and return false when the statement fails; addStaff builds on them
 * and stops at the first failure. Tests compare against these exact numbers, names and times, so
 * changing one here changes expected results elsewhere.
 */
#pragma once

#include "TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Persons, accounts and definitions the personnel tests share.
namespace PersonnelFixture {

// The last four fields may be left out; they are then null strings and end up as NULL in the
// table.
struct Person
{
    int sira;
    int kartNo;
    QString adi;
    QString soyadi;
    QString sirketi = {};
    QString departmani = {};
    QString bolumu = {};
    QString grubu = {};
};

// Keeps "no placement" as NULL instead of an empty text, which a filter could treat as a name.
inline QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

inline bool addPerson(TestDatabase &t, const Person &p)
{
    // One number fills two columns: person 3 gets SIRA 3.0 and UYENO "3".
    return t.exec(u"INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI,"
                  " BOLUMU, GRUBU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {double(p.sira), QString::number(p.sira), p.kartNo, p.adi, p.soyadi,
                   orNull(p.sirketi), orNull(p.departmani), orNull(p.bolumu), orNull(p.grubu)});
}

inline bool addAccount(TestDatabase &t, int sira, const QString &name, QTime from, QTime to)
{
    // The four prices are fixed and all different, so a test can tell which column was touched:
    // TUTAR3 is 4.
    return t.exec(u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, TUTAR2,"
                  " TUTAR3) VALUES (?, ?, ?, ?, 1, 2, 3, 4)"_s,
                  {sira, name, from, to});
}

// Five persons across two companies, two departments, two sections and two groups; person 5
// has no placement at all.
inline bool addStaff(TestDatabase &t)
{
    const QList<Person> staff{
        {1, 10, u"Ayşe"_s, u"Yılmaz"_s, u"Çelik İş"_s, u"Üretim"_s, u"Montaj"_s, u"A Grubu"_s},
        {2, 20, u"Mehmet"_s, u"Demir"_s, u"Çelik İş"_s, u"Üretim"_s, u"Boya"_s, u"B Grubu"_s},
        {3, 30, u"İsmail"_s, u"Kaya"_s, u"Velindo"_s, u"Satış"_s, u"Montaj"_s, u"A Grubu"_s},
        {4, 40, u"Işıl"_s, u"Şahin"_s, u"Velindo"_s, u"Satış"_s, u"Boya"_s, u"B Grubu"_s},
        {5, 50, u"Zeynep"_s, u"Öztürk"_s, QString(), QString(), QString(), QString()},
    };
    for (const Person &p : staff) {
        if (!addPerson(t, p))
            return false;
    }
    return addAccount(t, 1, u"Sabah"_s, QTime(8, 0), QTime(12, 0))
           && addAccount(t, 2, u"Öğle"_s, QTime(12, 0), QTime(14, 30));
}

} // namespace PersonnelFixture
