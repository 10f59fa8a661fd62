#pragma once

#include "Session.h"

#include <QString>
#include <QVariant>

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
    bool matchUser(const LoginRequest &request);
    UserRole roleOf(const QVariant &number);
    void upgradePlainPassword(const QString &user, const QString &plain);
    bool acceptsFallback(const LoginRequest &request);
    bool checkHash(const QString &password, const QString &stored);

    DataModule &m_dm;
    Dialogs &m_dialogs;
    QString m_workingMode;
    bool m_personnelEmpty = false;
    int m_hashChecks = 0;
};
