#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The figures behind the passage charts: how many passages each hour of a day saw (from ISLEM
// through its date index) and how many each department made in a month (from the log's running
// sums once they hold it, else from ISLEM likewise). Entries, exits and refusals all count, as
// each is a trip to the turnstile.
namespace PassageCharts {

struct DepartmentCount
{
    QString department;
    int passages = 0;
    bool operator==(const DepartmentCount &) const = default;
};

// The label of the passages whose row names no department.
QString noDepartmentText();

// The passages of `day` per hour 0 to 23, by the entry time or else the exit time; a row with
// neither has no hour and is left out. Empty with the database's message in `error` on failure.
QList<int> perHour(const QSqlDatabase &db, const QDate &day, QString *error);

// The passages of the month of `anyDay` per department, in the departments' Turkish order, the
// rows without one last under noDepartmentText(). Empty with `error` set on failure.
QList<DepartmentCount> perDepartment(const QSqlDatabase &db, const QDate &anyDay, QString *error);

} // namespace PassageCharts
