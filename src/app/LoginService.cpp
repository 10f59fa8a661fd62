#include "LoginService.h"

#include "AppSettings.h"
#include "DataModule.h"
#include "DbRules.h"
#include "Dialogs.h"
#include "HostAddress.h"
#include "HostStatementWatchdog.h"
#include "InstitutionStore.h"
#include "PasswordHash.h"
#include "UnitOfWork.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {
const auto kTitle = u"Velindo Tuvalet Personel Takip Programı"_s;
// A hash of nobody's password at the cost the program writes, checked when no stored hash was:
// an unknown name then costs what a wrong password does.
const auto kStandInHash = u"$2b$12$ZfGxz0sqWT7/RCtLJZWsg.LNms50nbeMLk8WjnhjchhH6btJOZvWC"_s;

// The number of PERSONEL rows on `db`, or -1 when the read fails.
int personnelCount(const QSqlDatabase &db, QString *error)
{
    const HostStatementWatchdog::Watch watch(db);
    QSqlQuery query(db);
    if (!query.exec(u"SELECT COUNT(*) FROM PERSONEL"_s) || !query.next()) {
        *error = query.lastError().text();
        return -1;
    }
    return query.value(0).toInt();
}
} // namespace

LoginService::LoginService(DataModule &dm, Dialogs &dialogs)
    : m_dm(dm)
    , m_dialogs(dialogs)
{
}

QString LoginService::unreachableHostText()
{
    return u"Verilen IP Adresiniz Ulaşılamıyor Network Bağlantınızı ve Client Makinanın IP "
           u"Numaranızı Kontrol Ediniz!!!"_s;
}

bool LoginService::load()
{
    QString error;
    InstitutionStore first(m_dm.database());
    const int count = first.read(&error) ? personnelCount(m_dm.database(), &error) : -1;
    if (count < 0) {
        m_dialogs.message(Dialogs::Icon::Critical, kTitle, error);
        return false;
    }
    m_workingMode = first.workingMode();
    m_personnelEmpty = count == 0;
    return true;
}

LoginService::Outcome LoginService::signIn(const LoginRequest &request)
{
    // The working mode is saved (and committed) before anything else, so a refused sign-in still
    // keeps the operator's choice.
    QString error;
    InstitutionStore first(m_dm.database());
    if (!first.read(&error) || !first.setWorkingMode(request.workingMode, &error))
        m_dialogs.message(Dialogs::Icon::Warning, kTitle, error);

    m_dm.session().userDisplayName = u"Admin"_s;
    m_dm.session().userLogin.clear();
    m_dm.session().userNumber.clear();
    m_dm.session().userRole = UserRole::Administrator;
    m_dm.session().auditUser.clear();
    m_dm.session().connectionMode = u"server"_s;

    if (!first.hostAddress().isEmpty()) {
        if (openHostDatabase(m_dm, first.hostAddress(), &error)) {
            m_dm.session().connectionMode = u"client"_s;
        } else {
            // The fixed text first, then why: a wrong password or a missing file is not a
            // network fault, and the operator should not go looking for one.
            m_dialogs.message(Dialogs::Icon::Warning, kTitle,
                              unreachableHostText() + u"\n\n"_s + error);
            if (!m_dm.openLocalDatabase(&error)) {
                m_dialogs.message(Dialogs::Icon::Critical, kTitle, error);
                return Outcome::StayOpen;
            }
        }
    }

    m_hashChecks = 0;
    bool accepted = false;
    if (const std::optional<Match> user = matchUser(request)) {
        Session &session = m_dm.session();
        session.userLogin = user->login;
        session.userDisplayName = user->displayName;
        session.userNumber = user->number;
        session.userRole = user->role;
        session.auditUser = user->login;
        accepted = true;
    } else if (acceptsFallback(request)) {
        m_dm.session().auditUser = fallbackAuditName(m_dm.settings().fallbackLogin());
        accepted = true;
    }
    m_dm.session().loginAccepted = accepted;
    return accepted ? Outcome::Accepted : Outcome::Refused;
}

std::optional<QString> LoginService::checkAdministrator(const QString &userName,
                                                        const QString &password)
{
    m_hashChecks = 0;
    const LoginRequest request{QString(), userName, password, false};
    if (const std::optional<Match> user = matchUser(request))
        return user->role == UserRole::Administrator ? std::optional(user->login) : std::nullopt;
    if (acceptsFallback(request))
        return fallbackAuditName(m_dm.settings().fallbackLogin());
    return std::nullopt;
}

QString LoginService::fallbackAuditName(const QString &fallbackLogin)
{
    return u"%1 (yedek giriş)"_s.arg(fallbackLogin);
}

bool LoginService::openHostDatabase(DataModule &dm, const QString &address, QString *error)
{
    const HostAddress host = HostAddress::parse(address);
    return dm.openDatabaseAt(host.host, dm.settings().serverDatabasePath(), error, host.port);
}

bool LoginService::switchToRegisteredHost(DataModule &dm, QString *error)
{
    InstitutionStore first(dm.database());
    if (!first.read(error))
        return false;
    if (first.hostAddress().trimmed().isEmpty()) {
        *error = u"İlk kurum kaydında ana makina adresi (REGISTER) boş; ana makinaya "
                 u"bağlanılamaz."_s;
        return false;
    }
    if (!openHostDatabase(dm, first.hostAddress(), error)) {
        *error = unreachableHostText() + u"\n\n"_s + *error;
        return false;
    }
    dm.session().connectionMode = u"client"_s;
    return true;
}

std::optional<LoginService::Match> LoginService::matchUser(const LoginRequest &request)
{
    const HostStatementWatchdog::Watch watch(m_dm.database());
    QSqlQuery query(m_dm.database());
    query.prepare(u"SELECT SIRA, AD, SOYAD, KULLANICI, PAROLA FROM PERSONEL WHERE KULLANICI = ? "
                  u"ORDER BY SIRA"_s);
    query.addBindValue(DbRules::withoutTrailingBlanks(request.userName));
    if (!query.exec()) {
        m_dialogs.message(Dialogs::Icon::Critical, kTitle, query.lastError().text());
        return std::nullopt;
    }
    bool hashChecked = false;
    while (query.next()) {
        const QString stored = query.value(4).toString();
        const bool hashed = PasswordHash::isHashed(stored);
        hashChecked = hashChecked || hashed;
        const bool matches = hashed ? checkHash(request.password, stored)
                                    : stored == request.password;
        if (!matches)
            continue;
        Match user;
        user.login = query.value(3).toString();
        user.displayName = query.value(1).toString() + u' ' + query.value(2).toString();
        const QVariant number = query.value(0);
        user.number = number.isNull() ? QString() : QString::number(number.toLongLong());
        query.finish();
        user.role = roleOf(number);
        if (!hashed)
            upgradePlainPassword(user.login, stored);
        return user;
    }
    if (!hashChecked)
        checkHash(request.password, kStandInHash);
    return std::nullopt;
}

UserRole LoginService::roleOf(const QVariant &number)
{
    // Read apart from the sign-in's own query: a host machine's database made before roles has
    // no YETKI yet, and its users are all administrators, as they were.
    const HostStatementWatchdog::Watch watch(m_dm.database());
    QSqlQuery query(m_dm.database());
    query.prepare(u"SELECT YETKI FROM PERSONEL WHERE SIRA = ?"_s);
    query.addBindValue(number);
    if (!query.exec() || !query.next())
        return UserRole::Administrator;
    return query.value(0).toInt() == int(UserRole::Operator) ? UserRole::Operator
                                                             : UserRole::Administrator;
}

bool LoginService::checkHash(const QString &password, const QString &stored)
{
    ++m_hashChecks;
    return PasswordHash::verify(password, stored);
}

void LoginService::upgradePlainPassword(const QString &user, const QString &plain)
{
    const QString hashed = PasswordHash::hash(plain);
    UnitOfWork work(m_dm.database());
    if (hashed.isEmpty()
        || !work.exec(u"UPDATE PERSONEL SET PAROLA = ? WHERE KULLANICI = ? AND PAROLA = ?"_s,
                      {hashed, user, plain})
        || !work.commit()) {
        // The sign-in stands; the plain value stays and is converted at the next sign-in.
        m_dialogs.message(Dialogs::Icon::Warning, kTitle,
                          u"Parola korumalı biçime çevrilemedi: %1"_s.arg(work.errorText()));
    }
}

bool LoginService::acceptsFallback(const LoginRequest &request)
{
    const AppSettings &settings = m_dm.settings();
    // Checked whatever the name, so the name does not change what a refusal costs.
    const bool passwordMatches = checkHash(request.password, settings.fallbackPasswordHash());
    if (DbRules::withoutTrailingBlanks(request.userName)
        != DbRules::withoutTrailingBlanks(settings.fallbackLogin()))
        return false;
    if (passwordMatches)
        return fallbackAllowed();
    if (!request.fallbackPrefilled)
        return false;
    // The stand-in only counts while there is still no program user at all.
    QString error;
    return personnelCount(m_dm.database(), &error) == 0;
}

bool LoginService::fallbackAllowed()
{
    if (m_dm.settings().fallbackLoginAlways())
        return true;
    // Only an administrator with a name counts: a row without one is no way in for anybody, so
    // it must not shut the fallback out.
    QSqlQuery query(m_dm.database());
    if (!query.exec(u"SELECT COUNT(*) FROM PERSONEL WHERE TRIM(KULLANICI) <> ''"
                    u" AND (YETKI IS NULL OR YETKI <> %1)"_s.arg(int(UserRole::Operator)))
        || !query.next()) {
        // A database made before roles: every user there is an administrator.
        QString error;
        return personnelCount(m_dm.database(), &error) == 0;
    }
    return query.value(0).toInt() == 0;
}
