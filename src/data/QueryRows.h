#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantHash>
#include <QVariantMap>

#include <functional>
#include <type_traits>

// The rows of an executed query, each row's values by column name (upper case, as the tables
// name them), as a QVariantHash (the report layouts) or a QVariantMap. The names are read once:
// a month's report has a hundred thousand rows. `step`, when given, hears each row as it is
// read, with the count so far.
template<typename Row = QVariantHash>
QList<Row> queryRows(
    QSqlQuery &query,
    const std::function<void(const std::type_identity_t<Row> &row, qsizetype count)> &step = {})
{
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i).toUpper());
    QList<Row> out;
    while (query.next()) {
        Row row;
        if constexpr (std::is_same_v<Row, QVariantHash>)
            row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), query.value(i));
        out.append(row);
        if (step)
            step(out.constLast(), out.size());
    }
    return out;
}
