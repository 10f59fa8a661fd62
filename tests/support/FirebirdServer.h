#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class AppSettings;

// Firebird's own server (/usr/sbin/firebird from firebird3.0-server) run as a child of the test:
// on a free loopback port, with a configuration, a security database (SYSDBA with kPassword),
// lock, temporary and log folders of its own in a temporary folder. Nothing of the machine's
// Firebird service is read or written: its configuration, security database and lock folder
// stay untouched, and where the kernel lets us (a private mount namespace through unshare) the
// server's log, whose folder is built into the server, goes to our folder too. Stopped at the end.
class FirebirdServer
{
public:
    static constexpr auto kUser = "SYSDBA";
    static constexpr auto kPassword = "Sunucu-Test-7";

    // Starts the server; isRunning() says whether it listens.
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // False when the server program is not installed: the test skips then.
    static bool isInstalled();
    static QString notInstalledText();

    bool isRunning() const { return m_process.state() == QProcess::Running && m_listening; }
    QString errorText() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    int port() const { return m_port; }
    // The host as KOOPERATIF.REGISTER names it: "127.0.0.1/port".
    QString address() const;

    // Points `settings` at `path` on this server: ServerDatabasePath, ServerUser, ServerPassword.
    void pointAt(AppSettings &settings, const QString &path) const;

    // Ends the server at once, as a crash or a pulled cable would (SIGKILL).
    void kill();
    // Stops the server where it stands (SIGSTOP), as a frozen machine would: its connections
    // stay open and nothing on them is answered until resume() (SIGCONT).
    void pause();
    void resume();
    // Starts it again on the same port; false (errorText() says why) when it does not listen.
    bool start();

private:
    bool prepareFolder();
    bool launch(bool privateLog);
    bool waitUntilListening();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_listening = false;
    bool m_privateLog = true;
    QString m_error;
};

// Skips the test when Firebird's server is not installed (CI installs it, so there it runs).
#define SKIP_WITHOUT_FIREBIRD_SERVER() \
    do { \
        if (!FirebirdServer::isInstalled()) \
            QSKIP(qPrintable(FirebirdServer::notInstalledText())); \
    } while (false)
