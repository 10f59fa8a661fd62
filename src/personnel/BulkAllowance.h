#pragma once

#include "Progress.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class UnitOfWork;

// What the operator filled in on "Toplu Tuvalet Hakkı Ver", as typed. An empty text is an
// unused filter.
struct BulkAllowanceInput
{
    QString fromDate;    // "Tarihinden", dd.MM.yyyy
    QString toDate;      // "Tarihine", dd.MM.yyyy
    QString firstCardNo; // "Personel No", from
    QString lastCardNo;  // "Personel No", to
    QString account;     // "Hesap Adı"
    QString company;     // "Şirketi"
    QString department;  // "Departman"
    QString section;     // "Bölüm"
    QString group;       // "Grubu"
    int amount = 1;      // "Miktar"
};

// Gives one allowance row (HAKEDIS) to every person that matches the filters. start() checks
// the input and selects the persons; writeNext() then writes one person's row and commits it on
// its own, so a failure leaves every row before it committed and no row half-written.
class BulkAllowance
{
public:
    explicit BulkAllowance(QSqlDatabase db);

    // Checks the input and selects the persons. False with a Turkish message in `error` when
    // the input is not complete or not valid or the selection fails; nothing is written then.
    bool start(const BulkAllowanceInput &input, QString *error);

    qsizetype total() const { return m_persons.size(); }
    qsizetype written() const { return m_next; }
    // Of the persons written: those given the row, and those who already held the very same
    // row (account, dates, window and amount), who were not given it again.
    qsizetype given() const { return m_given; }
    qsizetype alreadyHeld() const { return m_alreadyHeld; }
    bool isDone() const { return m_next >= m_persons.size(); }

    // Writes and commits the next person's row, unless the person already holds the same row.
    // False with the database's message when it could not be written; that row is rolled back
    // and the caller stops.
    bool writeNext(QString *error);
    // Writes every remaining row, telling `progress` the rows written of the total; stops at the
    // first failure.
    bool writeAll(QString *error, const Progress &progress = {});

    static QString missingInputText();
    // What the end of the grant tells: how many were given the row and how many had it.
    QString doneText() const;

private:
    bool takeInput(const BulkAllowanceInput &input, QString *error);
    bool selectPersons(UnitOfWork &uow, const BulkAllowanceInput &input, QString *error);

    QSqlDatabase m_db;
    QDate m_from;
    QDate m_to;
    QString m_account;
    int m_amount = 1;
    std::optional<int> m_firstCardNo;
    std::optional<int> m_lastCardNo;
    QList<int> m_persons; // KART.SIRA of each selected person, in the server's order
    qsizetype m_next = 0;
    qsizetype m_given = 0;
    qsizetype m_alreadyHeld = 0;
};
