#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// Firebird's own isql-fb as a separate process on a local database file, run either the way the
// program's `--firebird-env` says (this process's FIREBIRD and FIREBIRD_LOCK) or with the
// machine's own settings, as a person who types `isql-fb` without them would.
class FirebirdTool
{
public:
    enum class Settings { Program, Machine };

    explicit FirebirdTool(Settings settings);
    QProcessEnvironment environment() const { return m_environment; }

    // Runs `sql` through isql-fb on `database`; its output (errors included) and exit code.
    QString run(const QString &database, const QString &sql, int *exitCode = nullptr) const;

    // Keeps `database` open in an isql-fb that waits for input, until release() or the end.
    // Returns once `isHeld` says the file is held; false when isql ended first (its output is
    // then in heldOutput()) or nothing was seen within a minute.
    bool hold(const QString &database, const std::function<bool()> &isHeld);
    void release();
    // With the machine's settings: true while an engine keeps a database's lock file in the lock
    // folder of this tool, that is while the held file is open.
    bool holdsLockFile() const;
    QString heldOutput() const { return m_heldOutput; }
    ~FirebirdTool();

    // Attachments of other processes to the database `db` is open on.
    static int othersAttached(const QSqlDatabase &db);
    // Waits up to a minute for `condition`, handling events meanwhile.
    static bool waitFor(const std::function<bool()> &condition);

private:
    QTemporaryDir m_lock; // the machine settings' lock folder, away from the machine's /tmp/firebird
    QProcessEnvironment m_environment;
    QProcess m_holder;
    QString m_heldOutput;
};
