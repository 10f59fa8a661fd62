#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantHash>

#include <functional>

// The rows of an executed query as the report layouts take them: each row's values by column
// name. The names are read once: a month's report has a hundred thousand rows. `step`, when
// given, hears each row as it is read, with the count so far.
inline QList<QVariantHash> queryRows(
    QSqlQuery &query, const std::function<void(const QVariantHash &row, qsizetype count)> &step = {})
{
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i).toUpper());
    QList<QVariantHash> out;
    while (query.next()) {
        QVariantHash row;
        row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), query.value(i));
        out.append(row);
        if (step)
            step(out.constLast(), out.size());
    }
    return out;
}
