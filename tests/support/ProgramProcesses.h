#pragma once

// The program as real processes in a test: a command run to its end, the main window held open,
// and `velindo --serve` read as it runs.

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

inline QString velindoProgram()
{
    return qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + QStringLiteral("/src/app/velindo");
}

// One run of the program to its end.
struct Velindo
{
    int exitCode = -1;
    QString out;
    QString err;

    explicit Velindo(const QStringList &arguments,
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(velindoProgram(), arguments);
        if (!process.waitForFinished(120000))
            process.kill();
        process.waitForFinished();
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
    }
};

// The program's main window (offscreen) on the database of `settingsFile`, holding it open
// until the end.
class Window
{
public:
    explicit Window(const QString &settingsFile)
    {
        m_process.start(velindoProgram(), {QStringLiteral("--settings"), settingsFile});
    }
    ~Window()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished();
    }
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString output() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

// One `velindo --serve` process and what it wrote to standard error so far.
struct Service
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString log;

    void start(const QString &settings, const QStringList &extra = {})
    {
        process->start(velindoProgram(), QStringList{QStringLiteral("--serve"),
                                                     QStringLiteral("--settings"), settings}
                                             + extra);
    }
    QString read()
    {
        log += QString::fromUtf8(process->readAllStandardError());
        return log;
    }
    // Waits until `text` appears in what the process wrote after `from` characters.
    bool waitFor(const QString &text, int timeoutMs = 30000, qsizetype from = 0)
    {
        QElapsedTimer waited;
        waited.start();
        while (read().indexOf(text, from) < 0) {
            if (waited.elapsed() > timeoutMs || process->state() == QProcess::NotRunning)
                return read().indexOf(text, from) >= 0;
            process->waitForReadyRead(200);
        }
        return true;
    }
    qint64 pid() const { return process->processId(); }
};
