#include "PassageCharts.h"

#include "PassageSums.h"
#include "UnitOfWork.h"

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
    const QDate next = first.addMonths(1);
    std::optional<QList<PassageSums::DepartmentPassages>> passages;
    bool fromSums = false;
    qint64 sumRows = 0;
    {
        UnitOfWork unit(db);
        fromSums = PassageSums::areWhole(unit);
        if (fromSums) {
            passages = PassageSums::passagesPerDepartment(unit, first, next, &sumRows);
        } else {
            // A range on TARIH, so ISLEM_TARIH gives the month's rows alone. Blank and missing
            // names are one group, as the reports show both as no department.
            QList<QVariantList> rows;
            if (unit.fetch(u"SELECT NULLIF(TRIM(DEPARTMAN), '') D, COUNT(*) FROM ISLEM"
                           u" WHERE TARIH >= ? AND TARIH < ? GROUP BY 1 ORDER BY 1 NULLS LAST"_s,
                           {first, next}, 2, &rows)) {
                passages.emplace();
                for (const QVariantList &row : rows)
                    passages->append({row.at(0), row.at(1).toLongLong()});
            }
        }
        if (!passages || !unit.commit()) {
            *error = unit.errorText().trimmed().isEmpty() ? u"Geçişler okunamadı."_s
                                                          : unit.errorText();
            return {};
        }
    }
    // Far more rows than a month has days and departments: the differences of many passages
    // wait, and are folded for the next read. The counts above stand whether or not it works.
    if (fromSums && sumRows > first.daysInMonth() * (passages->size() + 1) + 500)
        PassageSums::foldDays(db, first, next);
    QList<DepartmentCount> counts;
    for (const PassageSums::DepartmentPassages &p : std::as_const(*passages)) {
        const QString name = p.department.isNull() ? noDepartmentText() : p.department.toString();
        counts.append({name, int(p.passages)});
    }
    return counts;
}

} // namespace PassageCharts
