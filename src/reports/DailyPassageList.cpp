/*
 * Builds the day's entry/exit rows in three steps. readDay() gathers the entry and exit times from
 * ISLEM into a hash keyed by the person's number, fill() walks KART and looks each card number up
 * in that hash, and every entry found becomes one DURUM row with its exit and elapsed time. Rows
 * are added to whatever DURUM holds, so a caller wanting one day alone empties the table first.
 * Nothing is committed here: the caller's unit decides whether the rows stay.
 */
#include "DailyPassageList.h"

#include "ComparedText.h"
#include "UnitOfWork.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct DayPassages
{
    QList<QTime> entries; // by GELISSAAT
    QList<QTime> exits;   // by CIKISSAAT
};

// The day's entries and exits by the person's terminal number, read in two statements instead
// of two per person.
bool readDay(UnitOfWork &unit, QDate date, QHash<QString, DayPassages> *day)
{
    QSqlQuery entries = unit.prepare(u"SELECT PARMAKIZINO, GELISSAAT FROM ISLEM WHERE TARIH = ? "
                                     "AND ISLEMTIPI = 'Giriş' ORDER BY GELISSAAT"_s);
    entries.addBindValue(date);
    if (!unit.exec(entries))
        return false;
    while (entries.next())
        (*day)[comparedAs(entries.value(0).toString())].entries.append(entries.value(1).toTime());

    QSqlQuery exits = unit.prepare(u"SELECT PARMAKIZINO, CIKISSAAT FROM ISLEM WHERE TARIH = ? "
                                   "AND ISLEMTIPI = 'Çıkış' AND CIKISSAAT IS NOT NULL "
                                   "ORDER BY CIKISSAAT"_s);
    exits.addBindValue(date);
    if (!unit.exec(exits))
        return false;
    while (exits.next()) {
        // Looked up without inserting: a number with exits but no entry gets no row, so its exits
        // are dropped. This is why the entries must be read first.
        const auto found = day->find(comparedAs(exits.value(0).toString()));
        if (found != day->end())
            found->exits.append(exits.value(1).toTime());
    }
    return true;
}

QTime elapsed(QTime from, QTime to)
{
    // An entry later than the time it is measured against stayed no time at all.
    const int seconds = std::max(0, from.secsTo(to));
    // From 08:15 to 12:00 is 13500 seconds, giving 03:45. Two times of one day differ by less than
    // 24 hours, so the sum cannot wrap past midnight.
    return QTime(0, 0).addSecs(seconds);
}

} // namespace

namespace DailyPassageList {

bool fill(UnitOfWork &unit, QDate date, QTime now)
{
    QHash<QString, DayPassages> day;
    if (!readDay(unit, date, &day))
        return false;

    QSqlQuery persons = unit.prepare(u"SELECT SIRA, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI, "
                                     "GRUBU FROM KART ORDER BY KARTNO"_s);
    if (!unit.exec(persons))
        return false;
    QSqlQuery insert = unit.prepare(
        u"INSERT INTO DURUM (KARTID, PERSONELNO, ADSOYAD, KURUMU, DEPARTMANI, GRUBU, PARMAKNO, "
        "GIRIS, CIKIS, KALAN, ACIKLAMA, TARIH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    while (persons.next()) {
        const QVariant kartNo = persons.value(1);
        // A null number would convert to 0 and could pick up passages logged under "0".
        if (kartNo.isNull())
            continue;
        const auto found = day.constFind(QString::number(kartNo.toLongLong()));
        if (found == day.cend())
            continue;
        const QString fullName = persons.value(2).toString() + u' ' + persons.value(3).toString();
        for (const QTime entry : found->entries) {
            // The search relies on the exits being sorted by CIKISSAAT. Exits are not used up:
            // entries at 08:00 and 09:00 with a single exit at 12:00 both get 12:00. An entry
            // without a time matches no exit.
            const auto exit = entry.isValid() ? std::lower_bound(found->exits.cbegin(),
                                                                 found->exits.cend(), entry)
                                              : found->exits.cend();
            const bool left = exit != found->exits.cend();
            // The values are bound by position, so their order must follow the column list of the
            // INSERT.
            insert.addBindValue(persons.value(0).toLongLong());
            insert.addBindValue(kartNo);
            insert.addBindValue(fullName);
            insert.addBindValue(persons.value(4));
            insert.addBindValue(persons.value(5));
            insert.addBindValue(persons.value(6));
            insert.addBindValue(kartNo);
            insert.addBindValue(entry);
            // Midnight stands in for a missing exit; ACIKLAMA is what tells the two apart.
            insert.addBindValue(left ? *exit : QTime(0, 0));
            insert.addBindValue(entry.isValid() ? elapsed(entry, left ? *exit : now) : QTime(0, 0));
            insert.addBindValue(left ? u"Giriş - Çıkış Yaptı"_s : u"Giriş Yaptı İçerde"_s);
            insert.addBindValue(date);
            if (!unit.exec(insert))
                return false;
        }
    }
    return true;
}

} // namespace DailyPassageList
