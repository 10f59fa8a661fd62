#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class Clock;
class TerminalHealthStats;

// The web view of a passage service, on a thread and a database connection of its own, so a
// page being read never holds up a tick. It listens where the setting HttpListen says, with TLS
// when HttpCertificate and HttpKey name a certificate and its key.
class WebService
{
public:
    struct Options
    {
        QString settingsFile;
        // The database the passage work uses: its host (empty for the local file), path, port.
        QString host;
        QString path;
        int port = 0;
        QString institution;
        TerminalHealthStats *stats = nullptr;
        const Clock *clock = nullptr;
    };

    struct Address
    {
        QHostAddress host;
        quint16 port = 0;
    };

    WebService();
    ~WebService();
    WebService(const WebService &) = delete;
    WebService &operator=(const WebService &) = delete;

    // "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:8443", ":8080" (every address); none, with a
    // Turkish `error`, for anything else.
    static std::optional<Address> parseListen(const QString &text, QString *error);

    // The warning for a view that listens beyond loopback without TLS; empty on loopback.
    static QString plainTextWarning(const QString &listen, const Address &address);

    // Opens the database and starts listening on `listen`; returns once it listens or failed.
    // False with a Turkish `error`; `warnings` gets what should be said and stops nothing.
    bool start(const Options &options, const QString &listen, const QString &certificate,
               const QString &key, QString *error, QStringList *warnings);
    // Where it listens ("http://127.0.0.1:8080").
    QString url() const { return m_url; }
    quint16 port() const { return m_port; }
    void stop();

    // For `velindo --serve`: starts when the settings' HttpListen is not empty and says on
    // `say` (with the journal's priority, 3, 4 or 6) where it listens, or why it does not.
    // The passage work goes on either way.
    using Say = std::function<void(int priority, const QString &text)>;
    void startFromSettings(const AppSettings &settings, const Options &options, const Say &say);

private:
    class Worker;
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread
    Worker *m_worker = nullptr;
    QString m_url;
    quint16 m_port = 0;
};
