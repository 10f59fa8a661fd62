/*
 * Keeps the work table TEMPSMS, with every write inside a UnitOfWork that ends in commitOrSay().
 * rebuild() copies the usable persons of KART, numbers and ticks them; setTicked() later changes
 * one row by that number, and tickedNumbers() filters what read() returns. On a failed query the
 * reading functions leave the caller's list as it was.
 */
#include "SmsRecipients.h"

#include "UnitOfWork.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace SmsRecipients {

namespace {
// The comparison in read() is exact, so a null or "true" in SMS counts as not ticked.
const auto kTrue = u"True"_s;

QString failure(const QString &what, const QString &databaseText)
{
    return what + u"\n\nVeritabanının mesajı: "_s + databaseText;
}

bool commitOrSay(UnitOfWork &work, const QString &what, QString *error)
{
    if (work.commit())
        return true;
    *error = failure(what, work.errorText());
    return false;
}

QString cut(const QVariant &value)
{
    return value.toString().left(kColumnLength);
}
} // namespace

bool rebuild(QSqlDatabase db, QString *error)
{
    const auto what = u"Sms gönderilecek üye listesi hazırlanamadı; liste değişmedi."_s;
    UnitOfWork work(db);
    QSqlQuery persons = work.prepare(
        u"SELECT UYENO, ADI, SOYADI, CEPTEL, GRUBU FROM KART ORDER BY UYENO"_s);
    if (!work.exec(u"DELETE FROM TEMPSMS"_s) || !work.exec(persons)) {
        *error = failure(what, work.errorText());
        return false;
    }
    QList<QVariantList> rows;
    while (persons.next()) {
        // A null column converts to an empty string, so null, "" and "  " are all blank.
        const auto blank = [&](int column) {
            return persons.value(column).toString().trimmed().isEmpty();
        };
        // Columns 1 to 3 are ADI, SOYADI and CEPTEL; a blank UYENO or GRUBU does not keep a person
        // out.
        if (blank(1) || blank(2) || blank(3))
            continue;
        // SIRA is the number of rows kept so far plus one, so a skipped person leaves no gap: when
        // the second of three has no mobile number, the other two get 1 and 2.
        rows.append({int(rows.size()) + 1, cut(persons.value(0)), cut(persons.value(1)),
                     cut(persons.value(2)), cut(persons.value(3)), cut(persons.value(4))});
    }
    // The persons are all in memory by now, so the cursor can be closed before the inserts begin.
    persons.finish();
    QSqlQuery insert = work.prepare(u"INSERT INTO TEMPSMS (SIRA, UYENO, AD, SOYAD, CEPTEL, GRUBU,"
                                    " SMS) VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    for (const QVariantList &row : std::as_const(rows)) {
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row.at(i));
        // The row's six values fill placeholders 0 to 5, SIRA to GRUBU; index 6 is SMS, which
        // starts as ticked. A column added to the row must also be added before SMS in the
        // statement.
        insert.bindValue(int(row.size()), kTrue);
        if (!work.exec(insert))
            break;
    }
    return commitOrSay(work, what, error);
}

bool clear(QSqlDatabase db, QString *error)
{
    UnitOfWork work(db);
    if (!work.exec(u"DELETE FROM TEMPSMS"_s)) {
        *error = failure(u"Üye listesi silinemedi."_s, work.errorText());
        return false;
    }
    return commitOrSay(work, u"Üye listesi silinemedi."_s, error);
}

bool read(QSqlDatabase db, QList<Row> *rows, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT SIRA, UYENO, AD, SOYAD, CEPTEL, SMS FROM TEMPSMS ORDER BY SIRA"_s)) {
        *error = failure(u"Üye listesi okunamadı."_s, query.lastError().text());
        return false;
    }
    rows->clear();
    while (query.next())
        rows->append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toString(), query.value(4).toString(),
                      query.value(5).toString() == kTrue});
    return true;
}

bool setTicked(QSqlDatabase db, int sira, bool ticked, QString *error)
{
    const auto what = u"Seçim kaydedilemedi."_s;
    UnitOfWork work(db);
    if (!work.exec(u"UPDATE TEMPSMS SET SMS = ? WHERE SIRA = ?"_s,
                   {ticked ? kTrue : u"False"_s, sira})) {
        *error = failure(what, work.errorText());
        return false;
    }
    return commitOrSay(work, what, error);
}

bool tickedNumbers(QSqlDatabase db, QStringList *numbers, QString *error)
{
    QList<Row> rows;
    if (!read(db, &rows, error))
        return false;
    numbers->clear();
    // Numbers are not compared with each other, so one shared by two ticked rows is listed twice.
    for (const Row &row : std::as_const(rows)) {
        if (row.ticked)
            numbers->append(row.cepTel);
    }
    return true;
}

} // namespace SmsRecipients
