#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The program's settings, kept in one INI file. The key names are fixed so that administrators
// and scripts can rely on them; README.md lists them all.
class AppSettings
{
public:
    // Opens `fileName`, or the per-user default file when it is empty.
    explicit AppSettings(const QString &fileName = QString());

    static QString defaultFileName();

    QString fileName() const;
    // False when the file exists but cannot be read or parsed, or is not a regular file (a FIFO,
    // a device); errorText() then says why. Such a file is never read: every value is then
    // its default and nothing is written.
    bool isReadable() const;
    QString errorText() const;

    QString dataFolder() const;           // DataFolder
    QString databasePath() const;         // DatabasePath, default DERNAMO.GDB in the data folder
    QString backupLinePath() const;       // Yedek/yedek.txt under the data folder
    QString serverDatabasePath() const;   // ServerDatabasePath, default: the local path
    QString serverUser() const;           // ServerUser
    QString serverPassword() const;       // ServerPassword
    QString fallbackLogin() const;        // FallbackLogin
    QString fallbackPasswordHash() const; // FallbackPasswordHash (bcrypt)
    QString modulePasswordHash() const;   // ModulePasswordHash (bcrypt)
    static QString defaultModulePasswordHash(); // the hash the program comes with
    // FallbackLoginAlways: the fallback sign-in is accepted even once an administrator program
    // user exists (off by default; the way back in when every administrator password is lost).
    bool fallbackLoginAlways() const;
    QString smsGatewayUrl() const;        // SmsGatewayUrl
    int terminalConnectTimeoutMs() const; // TerminalConnectTimeoutMs
    // RunningSums: the passage log keeps running sums through a trigger (off by default).
    bool runningSums() const;
    // LogPassages: the window's log (journal or velindo.log) gets a line per passage too (off by
    // default; warnings and faults are always written).
    bool logPassages() const;
    int terminalRequestTimeoutMs() const;      // TerminalRequestTimeoutMs
    int hostConnectTimeoutMs() const;          // HostConnectTimeoutMs
    int hostStatementTimeoutMs() const;        // HostStatementTimeoutMs
    QString serialDevice(int comNumber) const; // SerialDevice/COMn

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setValue(const QString &key, const QVariant &value);
    // Writes pending changes; the file is kept readable by its owner only, since it holds the
    // server password.
    bool sync();

private:
    QString m_fileName;
    std::unique_ptr<QSettings> m_settings; // none for a file that is not a regular file
};
