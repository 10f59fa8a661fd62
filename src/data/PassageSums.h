#pragma once

#include "Progress.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class UnitOfWork;

// The passage log's running sums (GECISHARCAMA, GECISSAYISI, kept by the trigger ISLEM_TOPLAMLAR
// of running_sums.sql, made on opening where the setting RunningSums is on): what each person
// spent and how many passages each day saw per department, read without a pass over the log. The trigger only inserts differences; a reader adds up a
// key's rows and, when many wait, replaces them by their sum in a short transaction of its own
// (a fold). Until the sums hold the whole log (a database given them on opening is filled from
// the log once), readers ask the log itself.
namespace PassageSums {

// Gives a database the sums' tables and the trigger, or turns a trigger switched off by hand
// back on, and marks the sums as not yet holding the log. False with the database's message in `error` when it could
// not (another desk holding the log, a log without FIYAT): the readers then keep asking the log.
bool install(const QSqlDatabase &db, QString *error);

// Drops the trigger when there is one; the tables stay and are no longer trusted. False with the
// database's message when it could not (another desk holding the log).
bool switchOff(const QSqlDatabase &db, QString *error);

// Whether the sums hold the whole log as `unit` sees it.
bool areWhole(UnitOfWork &unit);

// Fills the sums from the log in one transaction when they do not hold it yet and no transaction
// that may have written to the log without the trigger is still running. True when the sums
// hold the log afterwards. One pass over the log: meant for the passage report, which shows its
// progress, not for a window that must answer at once.
bool fillWhenSafe(const QSqlDatabase &db);
// The same on a connection of its own in a worker thread, pulsing `progress` on the calling
// thread every tenth of a second until it ends, so that a window can go on redrawing.
bool fillWhenSafe(const QSqlDatabase &db, const Progress &progress);

// Each person's spent money as the rows of GECISHARCAMA add it up, a person per row (the code
// as the database groups it). Nothing when the statement failed; the unit then holds the error.
std::optional<QList<std::pair<QString, double>>> spentByPerson(UnitOfWork &unit);

struct DepartmentPassages
{
    QVariant department; // NULL for the rows without one
    qint64 passages = 0;
};
// The passages of [from, until) per department, in the departments' Turkish order with the rows
// without one last, departments whose differences cancel out left out. `rowsRead` hears how many
// rows of GECISSAYISI it added up.
std::optional<QList<DepartmentPassages>> passagesPerDepartment(UnitOfWork &unit, QDate from,
                                                               QDate until, qint64 *rowsRead);

// Folds GECISHARCAMA when it holds many more rows than persons. False when nothing was folded
// (too few rows, or another desk folding at the same time: its transaction then rolls back).
bool foldSpent(const QSqlDatabase &db);
// Folds the rows of GECISSAYISI in [from, until) to one per day and department, when many wait.
bool foldDays(const QSqlDatabase &db, QDate from, QDate until);

} // namespace PassageSums
