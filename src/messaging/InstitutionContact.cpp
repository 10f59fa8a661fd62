/*
 * Fetches one KOOPERATIF row with a single query, by code or else the one with the lowest
 * BLGLKODU, and keeps a missing row (true, empty values) apart from a failed read (false).
 */
#include "InstitutionContact.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

bool InstitutionContact::read(QSqlDatabase db, const QString &code, InstitutionContact *contact,
                              QString *error)
{
    *contact = {};
    bool isNumber = false;
    const double number = code.toDouble(&isNumber);
    // BLGLKODU is compared as a number, so a code such as "A1" can match no row: it reads as not
    // found without asking the database.
    if (!code.isEmpty() && !isNumber)
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(code.isEmpty()
                      ? u"SELECT FIRST 1 UNVANI, EMAIL FROM KOOPERATIF ORDER BY BLGLKODU"_s
                      : u"SELECT UNVANI, EMAIL FROM KOOPERATIF WHERE BLGLKODU = ?"_s);
    if (!code.isEmpty())
        query.addBindValue(number);
    if (!query.exec()) {
        *error = u"Kurum bilgisi okunamadı.\n\nVeritabanının mesajı: "_s + query.lastError().text();
        return false;
    }
    if (query.next())
        *contact = {query.value(0).toString(), query.value(1).toString()};
    return true;
}
