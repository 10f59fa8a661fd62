#include "TestDatabase.h"

#include "DatabaseCreator.h"
#include "FirebirdEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
std::atomic_int counter{0};

// Every database file of one test program lies in this one folder. The embedded engine takes
// its lock folder from where the first database lies, once per process, as the program does; a
// `velindo` the test starts on any of these files then shares the lock folder with the test.
const QString &databaseFolder(QString *error)
{
    static QTemporaryDir dir(QDir::tempPath() + u"/velindo-test-databases-XXXXXX"_s);
    static QString failure;
    static const bool prepared = FirebirdEnvironment::prepare(dir.path() + u"/TEMPLATE.GDB"_s,
                                                              &failure);
    static const QString folder = prepared ? dir.path() : QString();
    if (error && !prepared)
        *error = failure;
    return folder;
}

// Decided when the test program starts, before a case runs the program's start in this process
// (which would take its lock folder from a data folder that the case then deletes).
void prepareEngine()
{
    QString error;
    if (databaseFolder(&error).isEmpty())
        qWarning().noquote() << "Firebird could not be set up:" << error;
}
Q_COREAPP_STARTUP_FUNCTION(prepareEngine)

// Creating a database from the schema takes about a second; each test program does it once and
// copies the closed file for every case. The template runs with asynchronous writes, since a
// test database need not survive a power cut.
QString templateDatabase(const AppSettings &settings, QString *error)
{
    static QString path;
    static QString failure;
    if (path.isEmpty() && failure.isEmpty()) {
        const QString folder = databaseFolder(&failure);
        if (folder.isEmpty()) {
            if (error)
                *error = failure;
            return {};
        }
        const QString candidate = folder + u"/TEMPLATE.GDB"_s;
        if (DatabaseCreator::create(candidate, settings.serverUser(), settings.serverPassword(),
                                    &failure)) {
            QProcess::execute(u"gfix"_s, {u"-write"_s, u"async"_s, candidate, u"-user"_s,
                                          settings.serverUser()});
            path = candidate;
        }
    }
    if (error)
        *error = failure;
    return path;
}
} // namespace

TestDatabase::TestDatabase()
{
    const int n = ++counter;
    m_connection = u"test-db-%1"_s.arg(n);
    m_settings = std::make_unique<AppSettings>(settingsFile());
    const QString source = templateDatabase(*m_settings, &m_error);
    m_path = databaseFolder(nullptr) + u"/DERNAMO-%1.GDB"_s.arg(n);
    m_settings->setValue(u"DataFolder"_s, m_dir.path());
    m_settings->setValue(u"DatabasePath"_s, m_path);
    m_settings->sync();
    if (source.isEmpty())
        return;
    if (!QFile::copy(source, path())) {
        m_error = u"Test veritabanı kopyalanamadı: %1"_s.arg(path());
        return;
    }
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, m_connection);
    db.setDatabaseName(path());
    db.setUserName(m_settings->serverUser());
    db.setPassword(m_settings->serverPassword());
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    m_valid = true;
}

TestDatabase::~TestDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    QFile::remove(m_path);
}

QString TestDatabase::path() const
{
    return m_path;
}

QString TestDatabase::settingsFile() const
{
    return m_dir.path() + u"/velindo.ini"_s;
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool TestDatabase::attachThrough(int port, const QString &user, const QString &password)
{
    // The handle shares the registered connection, so later db() calls see the change. Closing
    // comes first: it lets go of the file opened in this process, and the new host, port and user
    // take effect at the next open().
    QSqlDatabase own = db();
    own.close();
    own.setHostName(u"127.0.0.1"_s);
    own.setPort(port);
    own.setUserName(user);
    own.setPassword(password);
    if (own.open())
        return true;
    m_error = own.lastError().text();
    qWarning().noquote() << "attach through the server failed:" << m_error;
    return false;
}

bool TestDatabase::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db());
    if (!query.prepare(sql)) {
        qWarning().noquote() << "prepare failed:" << sql << query.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        qWarning().noquote() << "exec failed:" << sql << query.lastError().text();
        return false;
    }
    return true;
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db());
    query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    // A query that runs but finds no row ends here too, so it logs a warning with an empty error
    // text and returns the invalid value.
    if (!query.exec() || !query.next()) {
        qWarning().noquote() << "scalar failed:" << sql << query.lastError().text();
        return QVariant();
    }
    return query.value(0);
}
