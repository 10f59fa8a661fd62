/*
 * Writes, reads and deletes one desk's rows in TERMINALISTEGI, tied together by a random token
 * made in the constructor. ask() inserts a row with its counter at 0, answer() looks up the two
 * columns the holder fills, and withdraw() and withdrawAll() delete. renew() is static and gets
 * its connection and token as arguments, so the heartbeat's thread can call it without touching
 * this object.
 */
#include "TerminalLoanRequest.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

TerminalLoanRequest::TerminalLoanRequest(std::function<QSqlDatabase()> db)
    : m_db(std::move(db))
    , m_token(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

bool TerminalLoanRequest::ask(const QString &address, const char *kind, QString *error)
{
    QSqlQuery q(m_db());
    q.prepare(u"INSERT INTO TERMINALISTEGI (SAHIP, ADRES, TUR, MAKINE, SUREC, SAYAC, ISTEME)"
              " VALUES (?, ?, ?, ?, ?, 0, CURRENT_TIMESTAMP)"_s);
    q.addBindValue(m_token);
    // Cut to 100 characters here, in answer() and in withdraw() alike, so that a longer address
    // still finds its row.
    q.addBindValue(address.left(100));
    q.addBindValue(QString::fromLatin1(kind));
    q.addBindValue(QSysInfo::machineHostName().left(100));
    q.addBindValue(int(QCoreApplication::applicationPid()));
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

std::optional<TerminalLoanRequest::Answer> TerminalLoanRequest::answer(const QString &address,
                                                                       QString *error)
{
    QSqlQuery q(m_db());
    q.setForwardOnly(true);
    q.prepare(u"SELECT ONAY, SONUC FROM TERMINALISTEGI WHERE SAHIP = ? AND ADRES = ?"_s);
    q.addBindValue(m_token);
    q.addBindValue(address.left(100));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    // `error` stays untouched here, which tells a missing row from a failed query.
    if (!q.next())
        return std::nullopt;
    // The holder writes its own token into ONAY, so any text but blanks means confirmed.
    return Answer{!q.value(0).toString().trimmed().isEmpty(), q.value(1).toString()};
}

bool TerminalLoanRequest::withdraw(const QString &address, QString *error)
{
    QSqlQuery q(m_db());
    q.prepare(u"DELETE FROM TERMINALISTEGI WHERE SAHIP = ? AND ADRES = ?"_s);
    q.addBindValue(m_token);
    q.addBindValue(address.left(100));
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool TerminalLoanRequest::withdrawAll(QString *error)
{
    QSqlQuery q(m_db());
    q.prepare(u"DELETE FROM TERMINALISTEGI WHERE SAHIP = ?"_s);
    q.addBindValue(m_token);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool TerminalLoanRequest::renew(const QSqlDatabase &db, const QString &token)
{
    QSqlQuery q(db);
    q.prepare(u"UPDATE TERMINALISTEGI SET SAYAC = SAYAC + 1 WHERE SAHIP = ?"_s);
    q.addBindValue(token);
    // An UPDATE that matches no row still succeeds, so the count is what shows that the token has
    // rows left.
    return q.exec() && q.numRowsAffected() > 0;
}
