/*
 * Extends Qt's table model so that pending changes to a table are written together in one unit of
 * work. open() must come first: it names the table and the key column by which rows are found and
 * new ones numbered. submitInUnitOfWork() then calls submitAll(), which reaches the insert, update
 * and delete overrides here, and these build their SQL through the driver and run it with bound
 * values.
 */
#include "RecordTableModel.h"

#include "DbRules.h"
#include "UnitOfWork.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

RecordTableModel::RecordTableModel(const QSqlDatabase &db, QObject *parent)
    : QSqlTableModel(parent, db)
{
    // Changes wait in the model until submitted; Qt's other strategies would write them during
    // editing, outside the unit of work.
    setEditStrategy(OnManualSubmit);
}

bool RecordTableModel::open(const QString &table, const QString &keyColumn, bool numbered)
{
    setTable(table);
    m_keyColumn = keyColumn;
    m_numbered = numbered;
    // The key is named explicitly so that primaryValues() gives this column alone; without a
    // primary key Qt would compare every column. It is set after setTable(), which sets the
    // model's key itself and supplies the field.
    QSqlIndex key(table, keyColumn);
    key.append(record().field(keyColumn));
    setPrimaryKey(key);
    return select();
}

bool RecordTableModel::run(const QString &sql, const QSqlRecord &values, const QSqlRecord &where)
{
    QSqlQuery query(database());
    if (!query.prepare(sql)) {
        setLastError(query.lastError());
        return false;
    }
    for (const QSqlRecord *record : {&values, &where}) {
        for (int i = 0; i < record->count(); ++i) {
            // Binding must match the marks the driver wrote: values first, then the condition. A
            // null in the condition becomes IS NULL without a mark and is skipped, while a null
            // among the values has its mark and is bound.
            if (record->isGenerated(i) && !(record == &where && record->isNull(i)))
                query.addBindValue(record->value(i));
        }
    }
    if (!query.exec()) {
        setLastError(query.lastError());
        return false;
    }
    return true;
}

bool RecordTableModel::insertRowIntoTable(const QSqlRecord &values)
{
    QSqlRecord record = values;
    if (m_numbered && record.isNull(m_keyColumn)) {
        QString error;
        const qint64 number = DbRules::nextNumber(database(), tableName(), m_keyColumn, &error);
        if (number == 0) {
            setLastError(QSqlError(error, QString(), QSqlError::StatementError));
            return false;
        }
        record.setValue(m_keyColumn, number);
        // Fields not marked as generated are left out of the SQL, so without this the number would
        // not be written.
        record.setGenerated(m_keyColumn, true);
    }
    // A handler may change the record, so the statement is built only afterwards.
    emit beforeInsert(record);
    const QString sql = database().driver()->sqlStatement(QSqlDriver::InsertStatement, tableName(),
                                                          record, true);
    return run(sql, record, QSqlRecord());
}

bool RecordTableModel::updateRowInTable(int row, const QSqlRecord &values)
{
    QSqlRecord record = values;
    emit beforeUpdate(row, record);
    const QSqlRecord where = primaryValues(row);
    QSqlDriver *driver = database().driver();
    const QString sql = driver->sqlStatement(QSqlDriver::UpdateStatement, tableName(), record, true)
                        + u' '
                        + driver->sqlStatement(QSqlDriver::WhereStatement, tableName(), where, true);
    return run(sql, record, where);
}

bool RecordTableModel::deleteRowFromTable(int row)
{
    emit beforeDelete(row);
    const QSqlRecord where = primaryValues(row);
    QSqlDriver *driver = database().driver();
    const QString sql = driver->sqlStatement(QSqlDriver::DeleteStatement, tableName(), QSqlRecord(),
                                             true)
                        + u' '
                        + driver->sqlStatement(QSqlDriver::WhereStatement, tableName(), where, true);
    return run(sql, QSqlRecord(), where);
}

bool RecordTableModel::submitInUnitOfWork(QString *error)
{
    UnitOfWork work(database());
    // Without an open transaction the rows would be written one by one with nothing to roll back,
    // so nothing is submitted.
    if (!work.isActive()) {
        if (error)
            *error = work.errorText();
        return false;
    }
    // The overrides run on database(), the connection `work` was opened on, so their statements
    // belong to its transaction.
    if (!submitAll()) {
        if (error)
            *error = lastError().text();
        return false; // the unit of work rolls back; the pending changes stay in the model
    }
    if (!work.commit()) {
        if (error)
            *error = work.errorText();
        return false;
    }
    // The commit closed the cursor of the rows read inside the unit of work.
    select();
    return true;
}
