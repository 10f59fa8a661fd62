/*
 * Reads institution rows through short queries and changes single values of the first row through
 * a UnitOfWork. The queries run under a HostStatementWatchdog::Watch, so a silent server cannot
 * hold them without a bound. read() fills the cached mode, address and existence flag that the
 * getters return, and write() updates the cached text after its commit.
 */
#include "InstitutionStore.h"

#include "DbRules.h"
#include "HostStatementWatchdog.h"
#include "UnitOfWork.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {
// Shared by read() and write() so both address the same row; on an empty table MIN gives null and
// the condition matches nothing.
const auto kFirstRow = u"BLGLKODU = (SELECT MIN(BLGLKODU) FROM KOOPERATIF)"_s;
const auto kColumns = u"BLGLKODU, UNVANI, ODA, TEL1, DOGYER, FAIZTIPI"_s;

// Looks values up by column name, so the query must be positioned on a row and have selected
// kColumns.
InstitutionStore::Record recordAt(const QSqlQuery &q)
{
    return {DbRules::wholeNumberText(q.value(u"BLGLKODU"_s)),
            q.value(u"UNVANI"_s).toString(),
            q.value(u"ODA"_s).toString(),
            q.value(u"TEL1"_s).toString(),
            q.value(u"DOGYER"_s).toString(),
            q.value(u"FAIZTIPI"_s)};
}
} // namespace

InstitutionStore::InstitutionStore(QSqlDatabase db)
    : m_db(std::move(db))
{
}

std::optional<QList<InstitutionStore::Record>> InstitutionStore::all(QString *error) const
{
    // Lives until the function returns, so one bound covers the statement and the fetching of all
    // its rows.
    const HostStatementWatchdog::Watch watch(m_db);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT %1 FROM KOOPERATIF ORDER BY BLGLKODU"_s.arg(kColumns))) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<Record> rows;
    while (query.next())
        rows.append(recordAt(query));
    return rows;
}

std::optional<InstitutionStore::Record> InstitutionStore::find(const QString &code,
                                                               QString *error) const
{
    bool ok = false;
    // Text such as "abc" ends here without a query and leaves `error` untouched, which tells it
    // apart from a failed read only if the caller cleared `error` first.
    const double number = code.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const HostStatementWatchdog::Watch watch(m_db);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(u"SELECT FIRST 1 %1 FROM KOOPERATIF WHERE BLGLKODU = ?"_s.arg(kColumns));
    query.addBindValue(number);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return recordAt(query);
}

bool InstitutionStore::isOffline(const QString &code) const
{
    const std::optional<Record> record = find(code);
    // The comparison is exact and respects letter case, so "ofline" counts as online.
    return record && record->workingMode == u"Ofline"_s;
}

QVariantMap InstitutionStore::newRecord(qint64 code, const QString &oda)
{
    return {{u"BLGLKODU"_s, double(code)},
            {u"ODA"_s, oda},
            {u"FAIZTIPI"_s, u"Aylık"_s},
            {u"FAIZORANI"_s, 0},
            {u"OPSIYONGUN"_s, 0}};
}

bool InstitutionStore::read(QString *error)
{
    const HostStatementWatchdog::Watch watch(m_db);
    QSqlQuery query(m_db);
    if (!query.exec(u"SELECT FIRST 1 TEL1, REGISTER FROM KOOPERATIF WHERE "_s + kFirstRow)) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Reached only after a successful query; a failed one leaves the earlier cached values
    // standing.
    m_exists = query.next();
    m_workingMode = m_exists ? query.value(0).toString() : QString();
    m_hostAddress = m_exists ? query.value(1).toString().trimmed() : QString();
    return true;
}

bool InstitutionStore::setWorkingMode(const QString &mode, QString *error)
{
    return write(u"TEL1"_s, mode, error);
}

bool InstitutionStore::setHostAddress(const QString &address, QString *error)
{
    return write(u"REGISTER"_s, address.trimmed(), error);
}

// The column name is put into the statement as text, so it must be a fixed name from the setters;
// the value is bound.
bool InstitutionStore::write(const QString &column, const QString &value, QString *error)
{
    UnitOfWork work(m_db);
    // An empty choice is stored as null, as an emptied box of a bound table would be.
    const QVariant bound = value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : value;
    if (!work.exec(u"UPDATE KOOPERATIF SET %1 = ? WHERE "_s.arg(column) + kFirstRow, {bound})
        || !work.commit()) {
        if (error)
            *error = work.errorText();
        return false;
    }
    // The cache follows only a committed change. An update that matched no row also commits, so
    // the getter can then return a value no row holds, while exists() is unchanged.
    if (column == u"TEL1"_s)
        m_workingMode = value;
    else
        m_hostAddress = value.trimmed();
    return true;
}
