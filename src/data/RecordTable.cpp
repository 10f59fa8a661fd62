/*
 * Keeps the rows of one table in memory and carries each change to the database first, then to
 * that copy. reload() fills the copy; update() and remove() turn an index into the key read
 * earlier and build their WHERE from it. Inserts, updates and deletes go through runChange(),
 * which runs the recorder and the statement in one unit of work. Memory changes only after the
 * commit, so a failed statement leaves the rows as they were and its text in m_error.
 */
#include "RecordTable.h"

#include "AuditTrail.h"
#include "DbRules.h"
#include "UnitOfWork.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {
// The operator gets a Turkish sentence first; the database's own words follow for the details.
QString describe(const QString &databaseText)
{
    // Transliteration is tested first because Firebird can report it together with its general
    // "string truncation" text, which the second test would also match.
    QString what = u"Kayıt yapılamadı."_s;
    if (databaseText.contains(u"transliterate"_s, Qt::CaseInsensitive))
        what = u"Kayıt yapılamadı: metinde veritabanının karakter kümesinde (WIN1254) olmayan "
               u"bir karakter var."_s;
    else if (databaseText.contains(u"truncation"_s, Qt::CaseInsensitive))
        what = u"Kayıt yapılamadı: bir alana sığmayacak kadar uzun bir değer girildi."_s;
    return what + u"\n\nVeritabanının mesajı: "_s + databaseText;
}
} // namespace

// The order falls back on the member m_keyColumn, since the parameter has been moved from by then;
// this relies on m_keyColumn being declared before m_orderBy.
RecordTable::RecordTable(QSqlDatabase db, QString table, QString keyColumn, QStringList columns,
                         QString orderBy)
    : m_db(std::move(db))
    , m_table(std::move(table))
    , m_keyColumn(std::move(keyColumn))
    , m_columns(std::move(columns))
    , m_orderBy(orderBy.isEmpty() ? m_keyColumn : std::move(orderBy))
{
}

void RecordTable::setFilter(QString condition, QVariantList values)
{
    m_filter = std::move(condition);
    m_filterValues = std::move(values);
}

QString RecordTable::narrowed(const QString &where) const
{
    if (m_filter.isEmpty())
        return where;
    // The brackets keep an OR in the filter together: "A = ? OR B = ?" with "K = ?" becomes "(A =
    // ? OR B = ?) AND K = ?". The filter's marks come first, so callers bind its values before
    // their own.
    return where.isEmpty() ? u"(%1)"_s.arg(m_filter) : u"(%1) AND %2"_s.arg(m_filter, where);
}

void RecordTable::readAs(const QString &column, const QString &expression)
{
    m_readAs.insert(column, expression);
}

bool RecordTable::reload()
{
    QStringList read;
    for (const QString &column : std::as_const(m_columns))
        read.append(m_readAs.value(column, column));
    // Read in a unit of work of its own, so no snapshot stays open behind the screen.
    UnitOfWork work(m_db);
    const QString where = narrowed(QString());
    QSqlQuery query = work.prepare(
        u"SELECT %1 FROM %2%3 ORDER BY %4"_s.arg(read.join(u", "_s), m_table,
                                                 where.isEmpty() ? QString() : u" WHERE "_s + where,
                                                 m_orderBy));
    for (const QVariant &value : std::as_const(m_filterValues))
        query.addBindValue(value);
    if (!work.exec(query)) {
        m_error = u"Kayıtlar okunamadı.\n\nVeritabanının mesajı: "_s + work.errorText();
        return false;
    }
    // The old rows are dropped only once the SELECT has succeeded, so a failed read keeps the
    // earlier list.
    m_rows.clear();
    while (query.next()) {
        // Values are taken by position, since a column read through an expression need not come
        // back under its own name; the SELECT list follows m_columns for this.
        QVariantMap row;
        for (int i = 0; i < m_columns.size(); ++i)
            row.insert(m_columns[i], query.value(i));
        m_rows.append(row);
    }
    query.finish();
    return true;
}

QVariantMap RecordTable::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index] : QVariantMap();
}

int RecordTable::indexOfKey(const QVariant &key) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(m_keyColumn) == key)
            return i;
    return -1;
}

bool RecordTable::run(const QString &sql, const QVariantList &values)
{
    UnitOfWork work(m_db);
    if (!work.exec(sql, values) || !work.commit()) {
        m_error = describe(work.errorText());
        return false;
    }
    return true;
}

bool RecordTable::runChange(const QString &sql, const QVariantList &values, Change::Kind kind,
                            const QVariant &key, const QString &where,
                            const QVariantList &whereValues)
{
    if (!m_recorder)
        return run(sql, values);
    UnitOfWork work(m_db);
    Change change{kind, key, {}};
    // The rows are read with the same WHERE as the change and before it runs, since afterwards the
    // old values are gone.
    if (kind != Change::Kind::Insert) {
        const auto before = AuditTrail::readRows(work, m_table, where, whereValues);
        if (before)
            change.before = *before;
    }
    // The order matters: a failed read of the old rows stops everything, the recorder writes
    // before the statement, and the commit comes last to cover both.
    if (work.hasFailed() || !m_recorder(work, change) || !work.exec(sql, values) || !work.commit()) {
        m_error = describe(work.errorText());
        return false;
    }
    return true;
}

bool RecordTable::update(int index, const QVariantMap &values)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    QStringList assignments;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!m_columns.contains(it.key()))
            continue;
        assignments.append(it.key() + u" = ?"_s);
        bound.append(it.value());
    }
    if (assignments.isEmpty())
        return true;
    const QVariant key = m_rows[index].value(m_keyColumn);
    // Binding follows the marks in the text: SET values, filter values, then the key. A NULL key
    // adds no value, because "= ?" would never match it and IS NULL has no mark.
    bound += m_filterValues;
    QString where = m_keyColumn + u" = ?"_s;
    if (key.isNull())
        where = m_keyColumn + u" IS NULL"_s;
    else
        bound.append(key);
    QVariantList whereValues = m_filterValues;
    if (!key.isNull())
        whereValues.append(key);
    if (!runChange(u"UPDATE %1 SET %2 WHERE %3"_s.arg(m_table, assignments.join(u", "_s),
                                                      narrowed(where)),
                   bound, Change::Kind::Update, key, narrowed(where), whereValues))
        return false;
    // If the key column was written, its new value replaces the old one here, so the next change
    // finds the row under it.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (m_columns.contains(it.key()))
            m_rows[index].insert(it.key(), it.value());
    return true;
}

bool RecordTable::insert(const QVariantMap &values)
{
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!m_columns.contains(it.key()))
            continue;
        names.append(it.key());
        marks.append(u"?"_s);
        bound.append(it.value());
    }
    if (!runChange(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(m_table, names.join(u", "_s),
                                                            marks.join(u", "_s)),
                   bound, Change::Kind::Insert, values.value(m_keyColumn), QString(), {}))
        return false;
    // Columns not given hold an invalid value in memory until reload() brings what the database
    // stored; the row also goes last, whatever m_orderBy says.
    QVariantMap row;
    for (const QString &column : m_columns)
        row.insert(column, values.value(column));
    m_rows.append(row);
    return true;
}

bool RecordTable::remove(int index)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    const QVariant key = m_rows[index].value(m_keyColumn);
    QVariantList bound = m_filterValues;
    QString where = m_keyColumn + u" IS NULL"_s;
    if (!key.isNull()) {
        where = m_keyColumn + u" = ?"_s;
        bound.append(key);
    }
    where = narrowed(where);
    const bool ok = runChange(u"DELETE FROM %1 WHERE %2"_s.arg(m_table, where), bound,
                              Change::Kind::Delete, key, where, bound);
    if (ok)
        m_rows.removeAt(index);
    return ok;
}

// Looks through the whole table, not only the filtered rows, so a key held outside the filter
// counts too.
std::optional<bool> RecordTable::holdsKey(const QVariant &key)
{
    UnitOfWork work(m_db);
    QSqlQuery query = work.prepare(
        u"SELECT FIRST 1 1 FROM %1 WHERE %2 = ?"_s.arg(m_table, m_keyColumn));
    query.addBindValue(key);
    if (!work.exec(query)) {
        m_error = describe(work.errorText());
        return std::nullopt;
    }
    return query.next();
}

qint64 RecordTable::nextKey()
{
    return DbRules::nextNumber(m_db, m_table, m_keyColumn, &m_error);
}
