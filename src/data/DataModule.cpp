#include "DataModule.h"

#include "AppSettings.h"
#include "BackupLock.h"
#include "HostProbe.h"
#include "HostStatementWatchdog.h"
#include "LeftoverFiles.h"
#include "PassageSums.h"
#include "SchemaCheck.h"
#include "SoundDatabaseCopy.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
std::atomic_int instanceCounter{0};
} // namespace

DataModule::DataModule(AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    const int n = ++instanceCounter;
    m_databaseName = u"velindo-database-%1"_s.arg(n);
    m_localName = u"velindo-local-%1"_s.arg(n);
}

DataModule::~DataModule()
{
    for (const QString &name : {m_databaseName, m_localName}) {
        HostStatementWatchdog::instance().forget(name);
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString DataModule::openErrorText(const QString &path, const QString &databaseText)
{
    // The database's own text is English; the likely cause comes first, in Turkish.
    struct Cause
    {
        const char *marker;
        QString text;
    };
    const Cause causes[] = {
        {"not a valid database", u"Dosya bir veritabanı değil ya da bozuk."_s},
        {"File size is less than expected", u"Dosya bir veritabanı değil ya da bozuk."_s},
        {"Is a directory", u"Bu yol bir klasör, veritabanı dosyası değil."_s},
        // A process of the other server mode: Firebird's own tools started without the
        // program's settings, or a Firebird server that holds the file.
        {"incompatible with current",
         u"Veritabanı başka bir program tarafından kullanılıyor: başka ayarlarla çalışan bir "
         "Firebird sunucusu ya da Firebird'ün kendi araçlarından biri onu açık tutuyor. Firebird "
         "araçlarını programın ayarlarıyla çalıştırmak için: velindo --firebird-env"_s},
        {"already opened", u"Veritabanı başka bir program tarafından kullanılıyor."_s},
        {"lock", u"Veritabanı başka bir program tarafından kullanılıyor."_s},
        {"read-write access", u"Dosya salt okunur; program veritabanına yazamaz."_s},
        {"read-only", u"Dosya salt okunur; program veritabanına yazamaz."_s},
        {"Permission denied", u"Bu kullanıcının dosyaya erişim izni yok."_s},
        {"user name and password", u"Sunucu kullanıcı adı ya da parolası yanlış."_s},
        {"No such file or directory", u"Bu yolda veritabanı dosyası yok."_s},
        {"network request", u"Veritabanı sunucusuna ulaşılamadı."_s},
        {"Ana makinaya", u"Veritabanı sunucusuna ulaşılamadı."_s},
    };
    QString cause;
    for (const Cause &c : causes) {
        if (databaseText.contains(QLatin1StringView(c.marker), Qt::CaseInsensitive)) {
            cause = c.text + u"\n\n"_s;
            break;
        }
    }
    return u"Veritabanı açılamadı: %1\n\n%2Veritabanının mesajı: %3"_s.arg(path, cause,
                                                                           databaseText);
}

bool DataModule::openConnection(const QString &name, const QString &host, const QString &path,
                                int port, QString *error)
{
    // The connection is pointed elsewhere in place, never removed and added again: what holds
    // a copy of it (a screen, a unit of work) then follows it instead of breaking. It is
    // removed once, when the data module ends.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(u"QIBASE"_s, name);
    HostStatementWatchdog::instance().forget(name);
    if (db.isOpen())
        db.close();
    db.setHostName(host);
    db.setPort(port > 0 ? port : -1);
    db.setDatabaseName(path);
    db.setUserName(m_settings.serverUser());
    db.setPassword(m_settings.serverPassword());
    if (host.isEmpty() && !QFileInfo::exists(path)) {
        if (error)
            *error = openErrorText(path, u"Dosya bulunamadı."_s);
        return false;
    }
    if (!host.isEmpty()) {
        QString probeHost;
        int probePort = 0;
        HostProbe::splitHost(host, port, &probeHost, &probePort);
        QString reason;
        const int timeoutMs = m_settings.hostConnectTimeoutMs();
        if (!HostProbe::reachable(probeHost, probePort, timeoutMs, &reason)
            || !HostProbe::attaches(probeHost, probePort, path, m_settings.serverUser(),
                                    m_settings.serverPassword(), timeoutMs, &reason)) {
            if (error)
                *error = openErrorText(host + u':' + path, reason);
            return false;
        }
    }
    if (!db.open()) {
        if (error)
            *error = openErrorText(host.isEmpty() ? path : host + u':' + path,
                                   db.lastError().text());
        return false;
    }
    if (!host.isEmpty())
        HostStatementWatchdog::instance().watch(db, m_settings.hostStatementTimeoutMs(),
                                                m_settings.hostConnectTimeoutMs());
    return true;
}

bool DataModule::open(QString *error)
{
    const QString path = m_settings.databasePath();
    m_openWarnings.clear();
    if (!openConnection(m_databaseName, QString(), path, 0, error))
        return false;
    // Checked before anything is written, so a refused file stays exactly as it was found.
    QString checkError;
    const QStringList missing = SchemaCheck::missingTables(database(), &checkError);
    if (!missing.isEmpty() || !checkError.isEmpty()) {
        database().close();
        if (error)
            *error = missing.isEmpty() ? openErrorText(path, checkError)
                                       : SchemaCheck::missingTablesText(path, missing);
        return false;
    }
    endLeftoverBackup(database());
    removeLeftoverFiles();
    if (!SchemaCheck::addMissingJournalColumns(database(), &checkError)
        || !SchemaCheck::addMissingTables(database(), &checkError)
        || !SchemaCheck::addMissingUserRoleColumn(database(), &checkError)) {
        database().close();
        if (error)
            *error = openErrorText(path, checkError);
        return false;
    }
    addJournalKey();
    addPassageEvent();
    installPassageSums();
    return openConnection(m_localName, QString(), path, 0, error);
}

void DataModule::addPassageEvent()
{
    // Not a reason to refuse the database: without the trigger watching desks find the
    // passages by their timer alone.
    QString ignored;
    SchemaCheck::addMissingPassageEvent(database(), &ignored);
}

void DataModule::addJournalKey()
{
    QString warning;
    if (!SchemaCheck::addMissingJournalKey(database(), &warning))
        m_openWarnings << warning;
}

bool DataModule::endLeftoverBackup(const QSqlDatabase &db)
{
    BackupLock lock(db.databaseName());
    return SoundDatabaseCopy::endLeftoverBackup(db, lock);
}

void DataModule::removeLeftoverFiles()
{
    // Where this program makes files under hidden names: beside the database (its making, an
    // institution's copy) and in the backup folders of the institutions.
    QStringList folders{QFileInfo(m_settings.databasePath()).absolutePath(),
                        m_settings.dataFolder()};
    {
        QSqlQuery backupFolders(database());
        if (backupFolders.exec(u"SELECT DISTINCT TEL3 FROM KOOPERATIF WHERE TEL3 <> ''"_s)) {
            while (backupFolders.next())
                folders << backupFolders.value(0).toString().replace(u'\\', u'/');
        }
    }
    folders.removeDuplicates();
    for (const QString &folder : std::as_const(folders))
        LeftoverFiles::removeDead(folder);
}

bool DataModule::openDatabaseAt(const QString &host, const QString &path, QString *error, int port)
{
    m_openWarnings.clear();
    if (!openConnection(m_databaseName, host, path, port, error))
        return false;
    const HostStatementWatchdog::Watch watch(database());
    // A host's database of an earlier version gets the audit trail too, or no passage could be
    // changed by hand there, the users' role, or its users screen could not open, and the
    // journal's columns, or no passage could be polled into it.
    QString checkError;
    if (!SchemaCheck::addMissingJournalColumns(database(), &checkError)
        || !SchemaCheck::addMissingTables(database(), &checkError)
        || !SchemaCheck::addMissingUserRoleColumn(database(), &checkError)) {
        HostStatementWatchdog::instance().forget(m_databaseName);
        database().close();
        if (error)
            *error = openErrorText(host.isEmpty() ? path : host + u':' + path, checkError);
        return false;
    }
    addJournalKey();
    addPassageEvent();
    installPassageSums();
    return true;
}

void DataModule::installPassageSums()
{
    // Not a reason to refuse the database: until the trigger is in place (another desk may hold
    // the log; a log of old lacks FIYAT) the reports and charts read the log itself. Off, a
    // trigger left from before is dropped, so the database holds none.
    QString ignored;
    if (m_settings.runningSums())
        PassageSums::install(database(), &ignored);
    else
        PassageSums::switchOff(database(), &ignored);
}

bool DataModule::openLocalDatabase(QString *error)
{
    return openConnection(m_databaseName, QString(), m_settings.databasePath(), 0, error);
}

QSqlDatabase DataModule::database() const
{
    return QSqlDatabase::database(m_databaseName, false);
}

QSqlDatabase DataModule::localDatabase() const
{
    return QSqlDatabase::database(m_localName, false);
}
