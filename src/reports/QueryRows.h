#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantHash>

// The rows of an executed query as the report layouts take them: each row's values by column
// name.
inline QList<QVariantHash> queryRows(QSqlQuery &query)
{
    QList<QVariantHash> out;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantHash row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toUpper(), record.value(i));
        out.append(row);
    }
    return out;
}
