/*
 * Reads the register with one forward-only query and turns each record into a row of three
 * strings; the caller's list is cleared only after the query succeeded, so an error leaves its old
 * rows in place.
 */
#include "PersonChoices.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

bool loadPersonChoices(const QSqlDatabase &db, QList<QStringList> *rows, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT KARTNO, ADI, SOYADI FROM KART ORDER BY KARTNO"_s)) {
        *error = query.lastError().text();
        return false;
    }
    rows->clear();
    while (query.next())
        rows->append(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return true;
}
