#pragma once

#include "AppSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh database made from the schema, with a temporary data folder of its own and a settings
// file that points at both. The database file itself lies in a folder that all databases of the
// test program share (see databaseFolder()). Each test case that needs a clean state makes one.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    bool isValid() const { return m_valid; }
    QString errorText() const { return m_error; }

    QString folder() const { return m_dir.path(); }
    QString path() const;
    QString settingsFile() const;
    AppSettings &settings() { return *m_settings; }

    // A connection of the test's own on the database, for setting up rows and checking results.
    QSqlDatabase db() const;
    // Reopens db() through the Firebird server at 127.0.0.1:`port`, which then holds the file
    // (this process must not open it through its embedded engine as well).
    bool attachThrough(int port, const QString &user, const QString &password);
    // Runs statements on db(), each committed on its own; fails the test on an error.
    bool exec(const QString &sql, const QVariantList &values = {});
    // First column of the first row of a query, or an invalid value.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppSettings> m_settings;
    QString m_connection;
    QString m_path;
    bool m_valid = false;
    QString m_error;
};
