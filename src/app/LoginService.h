#pragma once

#include "Session.h"

#include <QString>
#include <QVariant>

#include <optional>

class Dialogs;
class DataModule;

// What the sign-in screen hands over when "Tamam" is pressed.
struct LoginRequest
{
    QString workingMode; // "Online", "Ofline" or empty
    QString userName;
    QString password;
    // The screen filled the boxes with the fallback login because PERSONEL was empty, and the
    // password box was left as filled. The fallback password is kept only as a hash, so the box
    // holds a stand-in that this flag vouches for.
    bool fallbackPrefilled = false;
};

// The sign-in, apart from its screen: working mode, host switch, user check and the one-time
// upgrade of a plain-text PAROLA.
class LoginService
{
public:
    enum class Outcome {
        Accepted, // loginAccepted is set; the institution choice comes next
        Refused,  // loginAccepted is cleared; the program ends
        StayOpen, // not even the local file could be opened; the sign-in screen stays
    };

    LoginService(DataModule &dm, Dialogs &dialogs);

    // Reads what the screen shows on opening: the first institution row's working mode and
    // whether PERSONEL has no rows. A failure is shown to the operator.
    bool load();
    QString workingMode() const { return m_workingMode; }
    bool personnelEmpty() const { return m_personnelEmpty; }

    Outcome signIn(const LoginRequest &request);

    // Whether `userName` and `password` name an administrator, checked as the sign-in checks
    // them (and a plain PAROLA converted as it does), without touching the session: a program
    // user with the administrator role, or the fallback login while it may sign in. The name the
    // audit trail records for that person; empty optional when refused.
    std::optional<QString> checkAdministrator(const QString &userName, const QString &password);

    // The name the audit trail records for the fallback login.
    static QString fallbackAuditName(const QString &fallbackLogin);

    static QString unreachableHostText();

    // Points `database` at the host `address` names (KOOPERATIF.REGISTER, "host" or
    // "host/port"), on ServerDatabasePath with ServerUser and ServerPassword, as "Tamam" does.
    // On failure `database` is closed and `error` says why, in Turkish.
    static bool openHostDatabase(DataModule &dm, const QString &address, QString *error);
    // "Tamam"'s host switch without the screen: the host of the first institution row, which
    // must name one. On success connectionMode is "client"; on failure `database` is closed.
    static bool switchToRegisteredHost(DataModule &dm, QString *error);
    // How many password hashes the last signIn() checked. A refused sign-in checks as many for
    // a name nobody has as for a user with a wrong password, so the time it takes tells nothing.
    int hashChecks() const { return m_hashChecks; }

private:
    struct Match
    {
        QString login;
        QString displayName;
        QString number;
        UserRole role = UserRole::Administrator;
    };
    std::optional<Match> matchUser(const LoginRequest &request);
    UserRole roleOf(const QVariant &number);
    void upgradePlainPassword(const QString &user, const QString &plain);
    bool acceptsFallback(const LoginRequest &request);
    // Whether the fallback login may sign in: while no administrator program user exists, or
    // always when FallbackLoginAlways says so. A failed read lets it in, as a database made
    // before roles would.
    bool fallbackAllowed();
    bool checkHash(const QString &password, const QString &stored);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    QString m_workingMode;
    bool m_personnelEmpty = false;
    int m_hashChecks = 0;
};
