#include "TestDatabase.h"

#include "DatabaseCreator.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
std::atomic_int counter{0};
}

TestDatabase::TestDatabase()
{
    m_settings = std::make_unique<AppSettings>(settingsFile());
    m_settings->setValue(u"DataFolder"_s, m_dir.path());
    m_settings->sync();
    m_connection = u"test-db-%1"_s.arg(++counter);
    if (!DatabaseCreator::create(path(), m_settings->serverUser(), m_settings->serverPassword(),
                                 &m_error))
        return;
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
}

QString TestDatabase::path() const
{
    return m_dir.path() + u"/DERNAMO.GDB"_s;
}

QString TestDatabase::settingsFile() const
{
    return m_dir.path() + u"/velindo.ini"_s;
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database(m_connection, false);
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
    if (!query.exec() || !query.next()) {
        qWarning().noquote() << "scalar failed:" << sql << query.lastError().text();
        return QVariant();
    }
    return query.value(0);
}
