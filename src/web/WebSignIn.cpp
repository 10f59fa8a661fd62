/*
 * Checks a web sign-in against the bcrypt hashes in PERSONEL. check() reads the rows with the
 * given user name, compares the password with each usable hash and counts the comparisons per
 * thread, which lastHashChecks() reports.
 */
#include "WebSignIn.h"

#include "DbRules.h"
#include "PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// A hash of a random password at the cost the program stores: a name nobody has is checked
// against it, so it costs what a wrong password costs.
const auto kStandInHash = u"$2b$12$ZfGxz0sqWT7/RCtLJZWsg.LNms50nbeMLk8WjnhjchhH6btJOZvWC"_s;

thread_local int hashChecks = 0;

bool verify(const QString &password, const QString &stored)
{
    ++hashChecks;
    return PasswordHash::verify(password, stored);
}

} // namespace

namespace WebSignIn {

Result check(QSqlDatabase db, const QString &login, const QString &password, User *user,
             QString *error)
{
    hashChecks = 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(u"SELECT AD, SOYAD, KULLANICI, PAROLA FROM PERSONEL WHERE KULLANICI = ? "
                  "ORDER BY SIRA"_s);
    query.addBindValue(DbRules::withoutTrailingBlanks(login));
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return Result::Failed;
    }
    bool matched = false;
    // The loop goes on after a match, so the work does not depend on which row matched. With
    // several matching rows, the first by SIRA fills `user`.
    while (query.next()) {
        const QString stored = query.value(3).toString();
        // A blank name or a password not stored as a hash can never match; such rows cost no
        // comparison here.
        if (DbRules::withoutTrailingBlanks(login).isEmpty() || !PasswordHash::isHashed(stored))
            continue;
        if (verify(password, stored) && !matched) {
            matched = true;
            if (user) {
                user->login = query.value(2).toString().trimmed();
                user->displayName = (query.value(0).toString().trimmed() + u' '
                                     + query.value(1).toString().trimmed())
                                        .trimmed();
            }
        }
    }
    // Reached when no row was compared; the result is ignored, so this comparison cannot sign
    // anybody in.
    if (hashChecks == 0)
        verify(password, kStandInHash);
    return matched ? Result::Accepted : Result::Refused;
}

int lastHashChecks()
{
    return hashChecks;
}

} // namespace WebSignIn
