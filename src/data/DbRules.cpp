/*
 * Derives row numbers from the stored maximum and converts column values to the program's texts
 * and flags.
 */
#include "DbRules.h"

#include "HostStatementWatchdog.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace DbRules {

qint64 nextNumber(const QSqlDatabase &db, const QString &table, const QString &column,
                  QString *error)
{
    const HostStatementWatchdog::Watch watch(db);
    QSqlQuery query(db);
    // The names are put into the text because an SQL placeholder cannot stand for a table or
    // column.
    if (!query.exec(u"SELECT MAX(%1) FROM %2"_s.arg(column, table)) || !query.next()) {
        if (error)
            *error = query.lastError().text();
        return 0;
    }
    // MAX over no rows still returns one row, holding null, so an empty table arrives here instead
    // of failing at next().
    const QVariant largest = query.value(0);
    if (largest.isNull())
        return 1;
    // Rounds before adding: a stored 6.9999999 counts as 7 and gives 8, where truncation would
    // give 7 again.
    return qint64(std::llround(largest.toDouble())) + 1;
}

QString flagText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

bool isTrue(const QVariant &value)
{
    // The comparison is exact, so null, "true" and "TRUE" all count as false.
    return value.toString() == u"True"_s;
}

QString wholeNumberText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return QString::number(qint64(std::llround(value.toDouble())));
}

QString withoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

} // namespace DbRules
