#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "Session.h"

class AppSettings;

// The data module: owns the two connections and the values that describe the signed-in session.
// `database` is the main connection, which the sign-in may point at a host machine; the second
// one always opens the local file and serves the institution list.
class DataModule : public QObject
{
    Q_OBJECT
public:
    explicit DataModule(AppSettings &settings, QObject *parent = nullptr);
    ~DataModule() override;

    // Opens both connections on the local database file. On failure returns false and puts a
    // Turkish message with the database's own text into `error`; nothing is changed on disk.
    // A file that lacks tables of the schema (its making was cut short) is refused, naming them.
    bool open(QString *error);

    // Reopens `database` on `path`, on the machine `host` when it is not empty (port 0 means
    // Firebird's default; "host/port" names one too). A host's port is tried first within
    // HostConnectTimeoutMs, so an unreachable host fails in about that time rather than after
    // minutes of connect retries. On failure `database` is left closed, the local connection is
    // untouched and `error` says why.
    bool openDatabaseAt(const QString &host, const QString &path, QString *error, int port = 0);
    // Reopens `database` on the local file.
    bool openLocalDatabase(QString *error);

    // What the last opening found that the operator should know and that stops nothing (an
    // upgrade step the database did not take), one Turkish message each.
    QStringList openWarnings() const { return m_openWarnings; }

    QSqlDatabase database() const;
    QSqlDatabase localDatabase() const; // the local file, whatever database() points at
    AppSettings &settings() const { return m_settings; }

    Session &session() { return m_session; }
    const Session &session() const { return m_session; }

    // Turkish message for a database that could not be opened.
    static QString openErrorText(const QString &path, const QString &databaseText);

    // Ends a backup state that a copy of the live file killed halfway left set, but never one
    // that a live process is making (SoundDatabaseCopy::endLeftoverBackup); true when one was
    // ended. open() calls it.
    static bool endLeftoverBackup(const QSqlDatabase &db);

private:
    bool openConnection(const QString &name, const QString &host, const QString &path, int port,
                        QString *error);
    void installPassageSums();
    // The journal's key, added when missing; a database that refuses it is noted in the
    // warnings, not refused.
    void addJournalKey();
    // The passage event's trigger, added when missing; without it watching desks still look.
    void addPassageEvent();
    // Removes the hidden part-files (a database being made, a copy) of runs of the program that
    // were killed meanwhile.
    void removeLeftoverFiles();

    AppSettings &m_settings;
    Session m_session;
    QString m_databaseName;
    QString m_localName;
    QStringList m_openWarnings;
};
