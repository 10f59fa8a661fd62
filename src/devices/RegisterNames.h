#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

// The name a terminal user gets after the personnel register: ADI, one blank and SOYADI of the
// person whose KARTNO is the terminal's user number; one blank when there is no such person.
class RegisterNames
{
public:
    explicit RegisterNames(const QSqlDatabase &db);

    // Empty optional after a database error (errorText() tells it). A user number that is no
    // whole number of 32 bits can be no KARTNO, so it has no person.
    std::optional<QString> nameOf(const QString &userNumber);
    std::optional<QString> nameOf(int userNumber);
    QString errorText() const { return m_error; }

private:
    QSqlQuery m_query;
    QString m_error;
};

// The user number as a KARTNO: a whole number of 32 bits, blanks around it allowed.
std::optional<int> kartNoOf(const QString &userNumber);
