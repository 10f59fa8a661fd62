/*
 * Owns two named Firebird connections, a main one and a local one, and opens them with the user
 * and password from the settings. Each opening goes through openConnection(), which drops the old
 * connection of that name first, and the accessors look the connections up by name. Handles taken
 * before a reopening must therefore be fetched again.
 */
#include "Tdm.h"

#include "AppSettings.h"

#include <QFileInfo>
#include <QSqlError>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
// Gives each instance its own connection names, since Qt replaces an existing connection when a
// name is added twice.
std::atomic_int instanceCounter{0};
} // namespace

Tdm::Tdm(AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    const int n = ++instanceCounter;
    m_databaseName = u"velindo-database-%1"_s.arg(n);
    m_localName = u"velindo-local-%1"_s.arg(n);
}

Tdm::~Tdm()
{
    for (const QString &name : {m_databaseName, m_localName}) {
        {
            // The handle has to go out of scope before removeDatabase(), or Qt warns that the
            // connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString Tdm::openErrorText(const QString &path, const QString &databaseText)
{
    return u"Veritabanı açılamadı: %1\n\nVeritabanının mesajı: %2"_s.arg(path, databaseText);
}

bool Tdm::openConnection(const QString &name, const QString &host, const QString &path, int port,
                         QString *error)
{
    {
        QSqlDatabase old = QSqlDatabase::database(name, false);
        if (old.isOpen())
            old.close();
    }
    QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(path);
    db.setUserName(m_settings.serverUser());
    db.setPassword(m_settings.serverPassword());
    // Only a local file can be looked for here; with a host, the path belongs to the server's
    // machine and is left to open().
    if (host.isEmpty() && !QFileInfo::exists(path)) {
        if (error)
            *error = openErrorText(path, u"Dosya bulunamadı."_s);
        return false;
    }
    if (!db.open()) {
        if (error)
            *error = openErrorText(host.isEmpty() ? path : host + u':' + path,
                                   db.lastError().text());
        return false;
    }
    return true;
}

bool Tdm::open(QString *error)
{
    const QString path = m_settings.databasePath();
    // The local connection is tried only after the main one has opened; if it then fails, the main
    // one stays open.
    return openConnection(m_databaseName, QString(), path, 0, error)
           && openConnection(m_localName, QString(), path, 0, error);
}

bool Tdm::openDatabaseAt(const QString &host, const QString &path, QString *error, int port)
{
    return openConnection(m_databaseName, host, path, port, error);
}

bool Tdm::openLocalDatabase(QString *error)
{
    // Opens the settings' file under the main name, so it replaces a connection made by
    // openDatabaseAt() and leaves the local one alone.
    return openConnection(m_databaseName, QString(), m_settings.databasePath(), 0, error);
}

QSqlDatabase Tdm::database() const
{
    // With false Qt does not open a closed connection on lookup, so the caller may get one that is
    // not open.
    return QSqlDatabase::database(m_databaseName, false);
}

QSqlDatabase Tdm::localDatabase() const
{
    return QSqlDatabase::database(m_localName, false);
}
