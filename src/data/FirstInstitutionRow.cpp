/*
 * Reads two columns of the KOOPERATIF row with the smallest code into members and writes them back
 * singly. The getters return what the last read or successful write left, so read comes first.
 * Both setters go through write, which updates the member after the commit.
 */
#include "FirstInstitutionRow.h"

#include "UnitOfWork.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {
// In an empty table MIN is null and matches no row, so an update then changes nothing without
// failing.
const auto kFirstRow = u"BLGLKODU = (SELECT MIN(BLGLKODU) FROM KOOPERATIF)"_s;
}

FirstInstitutionRow::FirstInstitutionRow(QSqlDatabase db)
    : m_db(std::move(db))
{
}

bool FirstInstitutionRow::read(QString *error)
{
    QSqlQuery query(m_db);
    if (!query.exec(u"SELECT FIRST 1 TEL1, REGISTER FROM KOOPERATIF WHERE "_s + kFirstRow)) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Without a row the cached texts are cleared, so nothing from an earlier read lingers.
    m_exists = query.next();
    m_workingMode = m_exists ? query.value(0).toString() : QString();
    m_hostAddress = m_exists ? query.value(1).toString().trimmed() : QString();
    return true;
}

bool FirstInstitutionRow::setWorkingMode(const QString &mode, QString *error)
{
    return write(u"TEL1"_s, mode, error);
}

bool FirstInstitutionRow::setHostAddress(const QString &address, QString *error)
{
    return write(u"REGISTER"_s, address.trimmed(), error);
}

bool FirstInstitutionRow::write(const QString &column, const QString &value, QString *error)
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
    // Reached only after the commit; a failed write keeps the old cached value.
    if (column == u"TEL1"_s)
        m_workingMode = value;
    else
        m_hostAddress = value.trimmed();
    return true;
}
