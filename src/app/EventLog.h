#pragma once

#include "RotatingLogFile.h"

#include <QString>
#include <QStringList>

#include <memory>

class AppSettings;
class QSqlDatabase;

// Where the window writes what the service writes: under systemd, whose journal reads the
// program's standard error, one line there with the journal's priority prefix, as the service's
// lines; otherwise a line with its time in velindo.log in the data folder, a file of at most
// 1 MB kept in three (velindo.log, .1, .2). Every secret the program knows (the server password,
// the SMS accounts' and the e-mail password, a password in the SMS gateway's address, the
// built-in module password while it is the one in use) is replaced by "***" before a line is
// written anywhere.
class EventLog
{
public:
    enum class Target { Journal, File };

    EventLog(Target target, const QString &filePath, QStringList secrets,
             RotatingLogFile::Bounds bounds = {});
    ~EventLog();

    // The window's log: the journal when standard error is the journal's stream (systemd sets
    // JOURNAL_STREAM to it), else velindo.log in the data folder. `db` is read for the secrets
    // kept in the database.
    static std::unique_ptr<EventLog> forWindow(const AppSettings &settings, const QSqlDatabase &db);
    // True when standard error is the stream JOURNAL_STREAM names.
    static bool stderrIsJournal();
    // The secrets of the settings and of the database `db`, for the lines to leave out.
    static QStringList knownSecrets(const AppSettings &settings, const QSqlDatabase &db);
    static QString fileName() { return QStringLiteral("velindo.log"); }

    Target target() const { return m_target; }
    QString filePath() const { return m_file.path(); }

    void write(int priority, const QString &text);

private:
    QString withoutSecrets(QString text) const;

    Target m_target;
    RotatingLogFile m_file;
    QStringList m_secrets;
};
