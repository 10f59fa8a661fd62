/*
 * Looks names up through one statement that the constructor prepares and each call binds anew.
 * Text numbers pass through kartNoOf() first, so " 0012 " finds KARTNO 12.
 */
#include "RegisterNames.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

std::optional<int> kartNoOf(const QString &userNumber)
{
    // A number beyond the int range, such as 3000000000, clears ok just as letters or an empty
    // text do.
    bool ok = false;
    const int number = userNumber.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

RegisterNames::RegisterNames(const QSqlDatabase &db)
    : m_query(db)
{
    m_query.prepare(u"SELECT ADI,SOYADI FROM KART WHERE kartno=:PANA"_s);
}

std::optional<QString> RegisterNames::nameOf(const QString &userNumber)
{
    const std::optional<int> number = kartNoOf(userNumber);
    return number ? nameOf(*number) : std::optional<QString>(u" "_s);
}

std::optional<QString> RegisterNames::nameOf(int userNumber)
{
    m_query.bindValue(u":PANA"_s, userNumber);
    if (!m_query.exec()) {
        m_error = m_query.lastError().text();
        return std::nullopt;
    }
    QString name = u" "_s;
    // A NULL column reads as empty text: ADI "Ali" without SOYADI gives "Ali ".
    if (m_query.next())
        name = m_query.value(0).toString() + u' ' + m_query.value(1).toString();
    // No cursor is left open between users: an open one would hold a snapshot for the whole copy.
    m_query.finish();
    return name;
}
