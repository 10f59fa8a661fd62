#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <optional>

class UnitOfWork;

// The rows of one small table (KOOPERATIF, BAGLANTI), or of a filtered part of a big one, for a
// record screen: loaded whole, moved
// through by index, each change written at once in its own committed unit of work. The tables
// have no keys, so a row is found again by its number column as it was read.
class RecordTable
{
public:
    // `table`, `keyColumn`, `columns` and `orderBy` are the program's own names, never typed
    // input. The rows come in `orderBy` order, by the key when it is empty.
    RecordTable(QSqlDatabase db, QString table, QString keyColumn, QStringList columns,
                QString orderBy = QString());

    // Narrows the rows to those meeting `condition`, program-made SQL with `?` for each of
    // `values` (a person's allowance rows, or one person of a register too big to load whole).
    // Updates and deletes are narrowed the same way. Takes effect at the next reload().
    void setFilter(QString condition, QVariantList values);
    // Reads `column` through `expression` (the program's own SQL) instead, as a list that does
    // not show a blob reads it as NULL; the column is still written.
    void readAs(const QString &column, const QString &expression);

    bool reload();
    int count() const { return int(m_rows.size()); }
    QVariantMap row(int index) const;
    int indexOfKey(const QVariant &key) const;

    // Writes `values` (columns of this table) into row `index`, found by its key as read.
    bool update(int index, const QVariantMap &values);
    // Inserts a row and appends it; its index is count() - 1 afterwards.
    bool insert(const QVariantMap &values);
    bool remove(int index);

    // A change about to be written, for a recorder that writes it down in the same transaction.
    struct Change
    {
        enum class Kind { Insert, Update, Delete };
        Kind kind;
        QVariant key; // the row's key; for an insert the new row's
        QList<QVariantMap>
            before; // the rows the change meets, read just before it (none for an insert)
    };
    // Called inside the unit of work of every insert, update and delete, before its statement
    // runs; a false answer (with a failed statement in `work`) stops the change, so it is never
    // committed without what the recorder wrote, nor the other way round.
    void setChangeRecorder(std::function<bool(UnitOfWork &work, const Change &change)> recorder)
    {
        m_recorder = std::move(recorder);
    }

    // The next number of the key column: the largest plus 1, 1 for an empty table.
    qint64 nextKey();
    // Whether a row of the table holds `key` now (read from the database, so a row another desk
    // wrote counts); nullopt when it could not be read (errorText()).
    std::optional<bool> holdsKey(const QVariant &key);

    // What went wrong last, in Turkish, with the database's own message.
    QString errorText() const { return m_error; }

private:
    bool run(const QString &sql, const QVariantList &values);
    // Runs a change of the rows meeting `where` (bound to `whereValues`), with the recorder.
    bool runChange(const QString &sql, const QVariantList &values, Change::Kind kind,
                   const QVariant &key, const QString &where, const QVariantList &whereValues);
    // `where` with the filter put before it.
    QString narrowed(const QString &where) const;

    QSqlDatabase m_db;
    QString m_table;
    QString m_keyColumn;
    QStringList m_columns;
    QString m_orderBy;
    QString m_filter;
    QVariantList m_filterValues;
    QHash<QString, QString> m_readAs;
    QVector<QVariantMap> m_rows;
    QString m_error;
    std::function<bool(UnitOfWork &, const Change &)> m_recorder;
};
