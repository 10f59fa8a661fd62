#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AppSettings;
class Clock;
class DataModule;
class Dialogs;
class QCommandLineParser;
class QObject;
class QTextStream;
class QuitOnSignal;

// What the program does from its command line up to the main window: reads the settings, makes
// the data folder, sets up Firebird's embedded engine for the database's place (every process
// on one file the same way), finds (or creates) the database file and opens the data module;
// then runs the
// mode the command line names, or opens the main window. Every message goes through Dialogs, so
// the whole start runs headless in tests.
class StartUp
{
public:
    // A mode runs instead of the main window once the data module is open; it returns the
    // program's exit code.
    using ModeFunction = std::function<int(StartUp &)>;
    struct Mode
    {
        QString name;        // the option, without "--"
        QString description; // one line for --help
        bool console;        // runs without a screen
        ModeFunction run;
        QStringList valueOptions = {}; // options of this mode that take a value ("--name VALUE")
        QString valueName = {};        // not empty: the mode's own option takes a value
        QStringList flagOptions = {};  // options of this mode that take no value ("--name")
    };

    // run() returns this when the main window is open and the event loop should start.
    static constexpr int RunEventLoop = -1;

    // What the start hands over to parts that need the widgets: the main window (made and
    // shown by `openMainWindow`) and the receipt step of --poll-once. Either may be empty: no
    // window then, and no receipt.
    struct Parts
    {
        std::function<std::unique_ptr<QObject>(DataModule &, Dialogs &)> openMainWindow;
        std::function<std::function<bool(qint64, QString *)>(DataModule &, const Clock &)>
            receiptStep;
        // SIGTERM and SIGINT end the program's loops. Installed once Firebird's client is set
        // up, since the client puts handlers of its own in place at its first use.
        bool quitOnSignal = false;
    };

    StartUp(Dialogs &dialogs, QTextStream &out);
    StartUp(Dialogs &dialogs, QTextStream &out, Parts parts);
    ~StartUp();
    StartUp(const StartUp &) = delete;
    StartUp &operator=(const StartUp &) = delete;

    // The modes of the command line, one line each.
    static QList<Mode> modes();
    // True when a mode of the arguments lays out pages, which needs fonts (a window-less GUI
    // application).
    static bool drawsPages(const QStringList &arguments);
    // True when the arguments ask only for work that needs no screen, so the program can run
    // without a window system.
    static bool isConsoleRun(const QStringList &arguments);
    static QString programTitle();

    // The whole start; `arguments` include the program name first, as QCoreApplication gives
    // them. Returns the exit code, or RunEventLoop.
    int run(const QStringList &arguments);

    // The value given to one of a mode's value options; empty when it was not given.
    QString optionValue(const QString &name) const { return m_optionValues.value(name); }
    // True when one of a mode's flag options was given.
    bool flagSet(const QString &name) const { return m_flags.contains(name); }

    Dialogs &dialogs() { return m_dialogs; }
    QTextStream &out() { return m_out; }
    AppSettings *settings() const { return m_settings.get(); }
    DataModule *dataModule() const { return m_dm.get(); }
    QObject *mainWindow() const { return m_mainWindow.get(); }

private:
    static void addOptions(QCommandLineParser &parser);
    int fail(const QString &text);
    int createDatabaseAt(const QString &path);
    bool prepareFirebird(const QString &databasePath);
    bool prepareDataFolder();
    bool ensureDatabaseFile(bool withoutAsking);
    static int printOpenedDatabase(StartUp &startUp);

    Dialogs &m_dialogs;
    QTextStream &m_out;
    Parts m_parts;
    QHash<QString, QString> m_optionValues;
    QStringList m_flags;
    bool m_journalLines = false; // --serve, --backup: messages as journal lines
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<QObject> m_mainWindow; // destroyed before the data module
    std::unique_ptr<QuitOnSignal> m_quitOnSignal;
};
