#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The web view's sign-in: a program user (PERSONEL) whose password is stored as a bcrypt hash,
// administrator or operator. The fallback login of the desk never signs in here, and neither
// does a user whose password is still stored as plain text (the desk converts it at that
// user's next sign-in there). A refusal checks one hash whether or not the name exists, so its
// time tells nothing.
namespace WebSignIn {

struct User
{
    QString login;
    QString displayName;
};

enum class Result { Accepted, Refused, Failed };

// Accepted with `user` set; Refused for a wrong name or password; Failed with the database's
// text in `error` when PERSONEL could not be read.
Result check(QSqlDatabase db, const QString &login, const QString &password, User *user,
             QString *error);

// How many hashes the last check() in this thread compared.
int lastHashChecks();

} // namespace WebSignIn
