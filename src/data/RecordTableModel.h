#pragma once

#include <QSqlTableModel>

// A whole-table model for record screens on tables without keys. Changes are written only by
// submitInUnitOfWork(), in one transaction that is committed or rolled back as a whole. Every
// write is prepared inside that transaction (Firebird refuses a statement kept from an earlier,
// finished one, which plain QSqlTableModel reuses). Rows are found again by the key column, not
// by comparing every field, and a new row gets its number (largest plus 1) read just before it
// is inserted.
class RecordTableModel : public QSqlTableModel
{
    Q_OBJECT
public:
    explicit RecordTableModel(const QSqlDatabase &db, QObject *parent = nullptr);

    // Selects `table`; `keyColumn` identifies a row for update and delete. When `numbered`, a new
    // row's key is the largest value plus 1 (1 for an empty table), unless one was typed.
    bool open(const QString &table, const QString &keyColumn, bool numbered);

    // Writes every pending change in one unit of work, commits and reads the table again. On
    // failure rolls back, keeps the pending changes and returns false; `error` gets the
    // database's message.
    bool submitInUnitOfWork(QString *error);

protected:
    bool insertRowIntoTable(const QSqlRecord &values) override;
    bool updateRowInTable(int row, const QSqlRecord &values) override;
    bool deleteRowFromTable(int row) override;

private:
    bool run(const QString &sql, const QSqlRecord &values, const QSqlRecord &where);

    QString m_keyColumn;
    bool m_numbered = false;
};
