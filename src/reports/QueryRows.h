#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantHash>

// The rows of an executed query as the report layouts take them: each row's values by column
// name. The names are read once: a month's report has a hundred thousand rows.
inline QList<QVariantHash> queryRows(QSqlQuery &query)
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
    }
    return out;
}
