#include "PassageCharts.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace PassageCharts {

namespace {
// A statement that cannot be prepared leaves Qt's exec() with no message of its own: the
// preparing's is kept, so a failure is never empty.
bool run(QSqlQuery &query, QString *error)
{
    if (query.lastError().isValid() || !query.exec()) {
        *error = query.lastError().text();
        if (error->trimmed().isEmpty())
            *error = u"Geçişler okunamadı."_s;
        return false;
    }
    return true;
}
} // namespace

QString noDepartmentText()
{
    return u"(Departmanı yok)"_s;
}

QList<int> perHour(const QSqlDatabase &db, const QDate &day, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // TARIH = ? picks the day's rows from ISLEM_TARIH; nothing else of the log is read.
    query.prepare(u"SELECT EXTRACT(HOUR FROM COALESCE(GELISSAAT, CIKISSAAT)), COUNT(*)"
                  u" FROM ISLEM WHERE TARIH = ? GROUP BY 1"_s);
    query.addBindValue(day);
    if (!run(query, error))
        return {};
    QList<int> hours(24, 0);
    while (query.next()) {
        if (query.value(0).isNull())
            continue;
        const int hour = query.value(0).toInt();
        if (hour >= 0 && hour < 24)
            hours[hour] = query.value(1).toInt();
    }
    return hours;
}

QList<DepartmentCount> perDepartment(const QSqlDatabase &db, const QDate &anyDay, QString *error)
{
    const QDate first(anyDay.year(), anyDay.month(), 1);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A range on TARIH, so ISLEM_TARIH gives the month's rows alone. Blank and missing names are
    // one group, as the reports show both as no department.
    query.prepare(u"SELECT NULLIF(TRIM(DEPARTMAN), '') D, COUNT(*) FROM ISLEM"
                  u" WHERE TARIH >= ? AND TARIH < ? GROUP BY 1 ORDER BY 1 NULLS LAST"_s);
    query.addBindValue(first);
    query.addBindValue(first.addMonths(1));
    if (!run(query, error))
        return {};
    QList<DepartmentCount> counts;
    while (query.next()) {
        const QString name = query.value(0).isNull() ? noDepartmentText()
                                                     : query.value(0).toString();
        counts.append({name, query.value(1).toInt()});
    }
    return counts;
}

} // namespace PassageCharts
