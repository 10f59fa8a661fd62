/*
 * Runs the start of the program both in-process, through StartUp with scripted dialogs and a
 * captured text stream, and as the built program in a process of its own where standard error,
 * signals or a forced crash matter. Tests that need a database path write a settings file into a
 * fresh temporary folder and pass it with --settings. The checks then compare the exit code, what
 * was shown or printed, and what is left on disk. VELINDO_TEST_BINARY_DIR has to name the build
 * folder, or initTestCase() fails before the first test.
 */
#include "AppSettings.h"
#include "DataModule.h"
#include "DatabaseCreator.h"
#include "FirebirdTool.h"
#include "ScriptedDialogs.h"
#include "StartUpScreens.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A settings file of its own in a fresh folder; the database it names does not exist yet.
struct Installation
{
    // The order of the members matters: dir is constructed before the paths built from it, and
    // dataFolder before database. The folder and all that the program made in it go when the
    // object is destroyed.
    QTemporaryDir dir;
    QString settingsFile = dir.filePath(u"velindo.ini"_s);
    QString dataFolder = dir.filePath(u"Lavisto"_s);
    QString database = dataFolder + u"/DERNAMO.GDB"_s;

    Installation()
    {
        // The value has to be in the file when the constructor ends, because the program under
        // test opens the file anew, often from another process.
        AppSettings settings(settingsFile);
        settings.setValue(u"DataFolder"_s, dataFolder);
        settings.sync();
    }
};

struct Run
{
    // startUp is handed dialogs and out, and out writes into output, so each is declared before
    // what uses it and outlives it.
    ScriptedDialogs dialogs;
    QString output;
    QTextStream out{&output};
    StartUp startUp{dialogs, out, startUpScreens()};

    // The program's name goes in front, as in a real argument list, so tests pass only what
    // follows it. The result is an exit code, or StartUp::RunEventLoop once the main window is up.
    int operator()(const QStringList &arguments)
    {
        return startUp.run(QStringList{u"velindo"_s} + arguments);
    }
};

// A file that cannot be opened gives an empty array, so a comparison with expected bytes fails
// instead of stopping here.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The real program, for what only a separate process shows.
struct Program
{
    int exitCode = -1;
    QString out;
    QString err;

    // The constructor returns only when the program has ended, so a test can read the three fields
    // at once. That rules it out for a test that must act while the program runs;
    // endsCleanlyOnSignal() uses QProcess directly.
    explicit Program(const QStringList &arguments, const QProcessEnvironment &environment
                                                   = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s,
                      arguments);
        // Without a limit, a program waiting for input would hold up the whole test run. After 60
        // seconds it is killed and exitCode becomes -1, which no test expects.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(); // a killed program counts as crashed, not as exit 0
        }
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
    }
};

} // namespace

// Qt Test runs initTestCase() first and then the other slots as declared. A slot with a partner
// ending in _data runs once for each row that the partner adds.
class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missingDatabase_data();
    void missingDatabase();
    void notADatabaseIsReportedAndKept();
    void lockedDatabaseIsReported();
    void settingsFileUnreadable();
    void settingsFileNotRegular_data();
    void settingsFileNotRegular();
    void dataFolderCannotBeCreated();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void opensTheMainWindow();
    void createDatabase_data();
    void createDatabase();
    void createDatabaseKilledMidway_data();
    void createDatabaseKilledMidway();
    void incompleteDatabaseIsReported();
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
    void consoleRuns_data();
    void consoleRuns();
};

// A failure here keeps the other tests from running, so an unbuilt program gives one clear message
// instead of a puzzling failure in each test that starts it.
void TestStartUp::initTestCase()
{
    const QString program = qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s;
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + u" is not built"_s));
}

// A declined offer ends with 1 and an accepted one with 0. With --ensure-database the answer is
// -1: no reply is scripted, and the test then demands that no dialog came up.
void TestStartUp::missingDatabase_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("answer"); // -1 no question expected, 0 No, 1 Yes
    QTest::addColumn<int>("exitCode");
    QTest::newRow("offered and declined") << QString() << 0 << 1;
    QTest::newRow("offered and created") << QString() << 1 << 0;
    QTest::newRow("--ensure-database creates without asking") << u"--ensure-database"_s << -1 << 0;
}

// --check makes a good start end with 0 and one line of output. Without it the same start would
// open the main window and return StartUp::RunEventLoop.
void TestStartUp::missingDatabase()
{
    QFETCH(QString, option);
    QFETCH(int, answer);
    QFETCH(int, exitCode);
    Installation inst;
    Run run;
    // The reply has to be scripted before the run, because the question is asked and answered
    // inside it.
    if (answer >= 0)
        run.dialogs.answerYesNo(answer == 1);
    QStringList arguments{u"--settings"_s, inst.settingsFile, u"--check"_s};
    if (!option.isEmpty())
        arguments << option;

    QCOMPARE(run(arguments), exitCode);

    if (answer >= 0) {
        QCOMPARE(run.dialogs.shown().size(), 1);
        const ScriptedDialogs::Shown &asked = run.dialogs.shown().first();
        QCOMPARE(asked.kind, ScriptedDialogs::Kind::Question);
        // A new user's Enter makes the database rather than ending the program.
        QCOMPARE(asked.preferred, Dialogs::Preferred::Yes);
        QCOMPARE(asked.text, u"Veritabanı dosyası bulunamadı:\n%1\n\nBoş bir veritabanı "
                             "oluşturulsun mu?"_s.arg(QDir::toNativeSeparators(inst.database)));
    } else {
        QVERIFY2(run.dialogs.shown().isEmpty(), qPrintable(run.dialogs.texts().join(u'|')));
    }
    QVERIFY(QDir(inst.dataFolder).exists()); // made on the way in any case
    // The file exists exactly when the run succeeded, so a declined offer must not leave even an
    // empty one behind.
    QCOMPARE(QFileInfo::exists(inst.database), exitCode == 0);
    if (exitCode == 0) {
        QCOMPARE(run.output, u"Veritabanı açıldı: %1\n"_s.arg(inst.database));
        // The query fails if the table is missing, so it shows that the schema was made and not
        // just a file. The count of 0 shows that the new table starts empty.
        QSqlQuery q(run.startUp.dataModule()->database());
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM KART"_s) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    } else {
        QVERIFY(run.output.isEmpty());
        QVERIFY(!run.startUp.dataModule());
    }
}

// The file is there, so the start has to try to open it and must not take the path of a missing
// database: a message is expected, not a question.
void TestStartUp::notADatabaseIsReportedAndKept()
{
    Installation inst;
    // Opening a QFile for writing does not create missing folders, and Installation only names
    // this one.
    QVERIFY(QDir().mkpath(inst.dataFolder));
    QFile junk(inst.database);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    const QByteArray bytes(64 * 1024, 'x');
    junk.write(bytes);
    junk.close();

    Run run;
    QCOMPARE(run({u"--settings"_s, inst.settingsFile}), 1);
    QCOMPARE(run.dialogs.shown().size(), 1);
    const ScriptedDialogs::Shown &shown = run.dialogs.shown().first();
    QCOMPARE(shown.kind, ScriptedDialogs::Kind::Message);
    QCOMPARE(shown.icon, Dialogs::Icon::Critical);
    // The text is checked in parts: the file concerned, the program's own explanation, and the
    // English wording of the database engine.
    QVERIFY2(shown.text.startsWith(u"Veritabanı açılamadı: %1"_s.arg(inst.database))
                 && shown.text.contains(u"Dosya bir veritabanı değil ya da bozuk."_s)
                 && shown.text.contains(u"not a valid database"_s),
             qPrintable(shown.text));
    QVERIFY(!run.startUp.mainWindow());
    QCOMPARE(fileBytes(inst.database), bytes); // never offered to overwrite
}

void TestStartUp::lockedDatabaseIsReported()
{
    // Firebird's own isql-fb, started without the program's settings, holds the file for itself
    // alone; the program cannot open it beside and says why.
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    // The test's own connection is closed first, so that isql-fb can have the file to itself.
    t.db().close();
    FirebirdTool isql(FirebirdTool::Settings::Machine);
    // The program is started only after hold() has succeeded. Started earlier, it could reach the
    // file first and end with 0.
    QVERIFY2(isql.hold(t.path(), [&isql] { return isql.holdsLockFile(); }),
             qPrintable(isql.heldOutput()));
    const Program velindo({u"--settings"_s, t.settingsFile(), u"--check"_s});
    QCOMPARE(velindo.exitCode, 1);
    QVERIFY(velindo.out.isEmpty());
    QVERIFY2(velindo.err.contains(u"Veritabanı açılamadı: %1"_s.arg(t.path()))
                 && velindo.err.contains(u"velindo --firebird-env"_s)
                 && velindo.err.contains(u"incompatible with current"_s),
             qPrintable(velindo.err));
}

void TestStartUp::settingsFileUnreadable()
{
    QTemporaryDir dir; // a folder where a file is expected cannot be read as settings
    Run run;
    // With --ensure-database a start that carried on would go ahead without asking. The comparison
    // with a list of one text also shows that no second dialog followed.
    QCOMPARE(run({u"--settings"_s, dir.path(), u"--ensure-database"_s}), 1);
    QCOMPARE(run.dialogs.texts(), QStringList{u"Ayar dosyasına erişilemiyor: %1"_s.arg(dir.path())});
    QVERIFY(!run.startUp.dataModule());
}

void TestStartUp::settingsFileNotRegular_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << u"fifo"_s;
    QTest::newRow("device") << u"device"_s;
}

// A FIFO would hang the start on its first read, and /dev/zero would pass for "all defaults".
void TestStartUp::settingsFileNotRegular()
{
    // This runs as a separate process because a read that blocks on the FIFO would hang the test
    // itself, while Program gives up after its time limit.
    QFETCH(QString, kind);
    QTemporaryDir home;
    QString settings = u"/dev/zero"_s;
    if (kind == u"fifo"_s) {
        settings = home.filePath(u"velindo.ini"_s);
        // mkfifo() takes the path as bytes in the encoding of the file system, hence encodeName().
        // The device exists already and needs no such step.
        QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    }
    // Were the file taken for defaults, the start would work in this home, not the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    const Program velindo({u"--settings"_s, settings, u"--check"_s}, environment);
    QCOMPARE(velindo.exitCode, 1);
    QVERIFY(velindo.out.isEmpty());
    QVERIFY2(velindo.err.contains(u"Ayar dosyası sıradan bir dosya değil"_s)
                 && velindo.err.contains(settings),
             qPrintable(velindo.err));
    // A start on default settings would have put its data below XDG_DATA_HOME, so the missing
    // folder shows that it stopped before that.
    QVERIFY(!QFileInfo::exists(home.filePath(u"data"_s)));
}

// An ordinary file stands where a parent folder is needed: with a file "dosya", the path
// "dosya/Lavisto" cannot be made. Unlike a folder without write permission, this also holds when
// the tests run as root.
void TestStartUp::dataFolderCannotBeCreated()
{
    Installation inst;
    QFile blocker(inst.dir.filePath(u"dosya"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppSettings settings(inst.settingsFile);
    // This replaces the DataFolder value that Installation wrote, and it is synced before the run
    // reads the file.
    settings.setValue(u"DataFolder"_s, blocker.fileName() + u"/Lavisto"_s);
    settings.sync();

    Run run;
    QCOMPARE(run({u"--settings"_s, inst.settingsFile, u"--ensure-database"_s}), 1);
    QCOMPARE(run.dialogs.shown().size(), 1);
    QVERIFY2(run.dialogs.texts().first().startsWith(
                 u"Veri klasörü oluşturulamadı: %1/Lavisto"_s.arg(blocker.fileName())),
             qPrintable(run.dialogs.texts().first()));
}

// The messages are compared as beginnings, so "value missing" can leave open what follows the
// colon. The unknown option is named without its dashes: --poll-twice is reported as poll-twice.
void TestStartUp::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{u"--poll-twice"_s} << u"Bilinmeyen komut satırı seçeneği: poll-twice"_s;
    QTest::newRow("value missing") << QStringList{u"--settings"_s} << u"Komut satırı hatalı: "_s;
    QTest::newRow("stray value") << QStringList{u"DERNAMO.GDB"_s}
                                 << u"Beklenmeyen komut satırı değeri: DERNAMO.GDB"_s;
}

void TestStartUp::wrongCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Run run;
    QCOMPARE(run(arguments), 1);
    QCOMPARE(run.dialogs.shown().size(), 1);
    QVERIFY2(run.dialogs.texts().first().startsWith(message),
             qPrintable(run.dialogs.texts().first()));
    // No settings object exists, so the arguments are judged before the settings file is opened.
    QVERIFY(!run.startUp.settings());
}

void TestStartUp::opensTheMainWindow()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    Run run;
    // Without --check a good start returns StartUp::RunEventLoop in place of an exit code. The
    // test enters no event loop of its own and looks at the window straight away.
    QCOMPARE(run({u"--settings"_s, t.settingsFile()}), StartUp::RunEventLoop);
    QVERIFY(run.dialogs.shown().isEmpty());
    auto *window = qobject_cast<QWidget *>(run.startUp.mainWindow());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"Velindo Tuvalet Takip Programı"_s);
    // The path shows that the database named in the given settings file was opened, not one from a
    // default place.
    QCOMPARE(run.startUp.dataModule()->localDatabase().databaseName(), t.path());
}

// The message is looked for on standard output when the exit code is 0 and on standard error
// otherwise.
void TestStartUp::createDatabase_data()
{
    QTest::addColumn<QString>("where"); // "new", "existing" or "no folder"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("new file") << u"new"_s << 0 << u"Veritabanı oluşturuldu: "_s;
    QTest::newRow("existing file refused")
        << u"existing"_s << 1 << u"Veritabanı dosyası zaten var, üzerine yazılmaz: "_s;
    QTest::newRow("folder missing")
        << u"no folder"_s << 1 << u"Veritabanı klasörüne yazılamıyor: "_s;
}

void TestStartUp::createDatabase()
{
    QFETCH(QString, where);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Installation inst;
    // The path lies beside the data folder and not in it, so the test can later tell whether the
    // data folder was touched.
    QString path = inst.dir.filePath(u"YENI.GDB"_s);
    QByteArray before;
    if (where == u"existing"_s) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept as it is");
        f.close();
        before = fileBytes(path);
    } else if (where == u"no folder"_s) {
        // The folder "yok" is never made, so the program has to refuse and must not create it on
        // the way.
        path = inst.dir.filePath(u"yok/YENI.GDB"_s);
    }

    const Program velindo({u"--settings"_s, inst.settingsFile, u"--create-database"_s, path});
    QCOMPARE(velindo.exitCode, exitCode);
    QVERIFY2((exitCode == 0 ? velindo.out : velindo.err).startsWith(message),
             qPrintable(velindo.out + velindo.err));
    QVERIFY(!QDir(inst.dataFolder).exists()); // creating a file elsewhere touches nothing else
    if (where == u"existing"_s) {
        QCOMPARE(fileBytes(path), before);
    } else if (where == u"new"_s) {
        TestDatabase holder; // for its settings only
        // DataModule takes its path from the settings, so pointing DatabasePath at the new file
        // opens that file and not the holder's own. The holder is declared first because its
        // settings must outlive dm.
        holder.settings().setValue(u"DatabasePath"_s, path);
        DataModule dm(holder.settings());
        QString error;
        QVERIFY2(dm.open(&error), qPrintable(error));
        QSqlQuery q(dm.database());
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM ISLEM"_s) && q.next());
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
}

// Step 1 is the empty file and step n + 1 follows statement n, so 2 stops after one table and 15
// after fourteen.
void TestStartUp::createDatabaseKilledMidway_data()
{
    QTest::addColumn<int>("crashAt"); // the step after which the program dies; -1 the last
    QTest::addColumn<QString>("option");
    QTest::newRow("--create-database, empty file made") << 1 << u"--create-database"_s;
    QTest::newRow("--create-database, one table") << 2 << u"--create-database"_s;
    QTest::newRow("--create-database, every statement") << -1 << u"--create-database"_s;
    QTest::newRow("first start, fourteen tables") << 15 << u"--ensure-database"_s;
}

// A kill while the database is made leaves no file under its name, so the next start makes it
// afresh instead of accepting a database that can never record a passage.
void TestStartUp::createDatabaseKilledMidway()
{
    QFETCH(int, crashAt);
    QFETCH(QString, option);
    // The last step depends on the length of the schema, so it is worked out here: the number of
    // statements plus one for the empty file. A statement added to the schema moves it along.
    if (crashAt < 0)
        crashAt = int(DatabaseCreator::schemaStatements().size()) + 1;
    Installation inst;
    // --create-database refuses a missing folder, as createDatabase() shows, so the folder has to
    // be there before the program starts.
    QVERIFY(QDir().mkpath(inst.dataFolder));
    QStringList arguments{u"--settings"_s, inst.settingsFile};
    // --create-database takes the path as its value. --ensure-database takes it from the settings
    // and needs --check, or the program would stay open.
    if (option == u"--create-database"_s)
        arguments << option << inst.database;
    else
        arguments << option << u"--check"_s;
    QProcessEnvironment crashing = QProcessEnvironment::systemEnvironment();
    crashing.insert(u"VELINDO_CRASH_AT"_s, QString::number(crashAt));
    const Program killed(arguments, crashing);
    // 86 differs from the 1 of a refused start and from the -1 of a killed process, so it shows
    // that the run ended at the chosen step and not earlier for another reason.
    QCOMPARE(killed.exitCode, 86);
    QVERIFY(!QFileInfo::exists(inst.database));

    // The second run lacks the crash variable, and nothing is tidied up in between: whatever the
    // first run left in the folder must not hinder it.
    const Program again(arguments);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    TestDatabase holder; // for its settings only
    holder.settings().setValue(u"DatabasePath"_s, inst.database);
    DataModule dm(holder.settings());
    QString error;
    QVERIFY2(dm.open(&error), qPrintable(error));
    QSqlQuery q(dm.database());
    // The flag is 0 for user tables, so Firebird's own are not counted. A schema that gains a
    // table has to change this number and the one in incompleteDatabaseIsReported().
    QVERIFY(q.exec(u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"_s) && q.next());
    QCOMPARE(q.value(0).toInt(), 20);
}

void TestStartUp::incompleteDatabaseIsReported()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(t.exec(u"DROP TABLE TERMINALKAYIT"_s));
    QVERIFY(t.exec(u"DROP TABLE ISLEM"_s));
    Run run;
    QCOMPARE(run({u"--settings"_s, t.settingsFile(), u"--check"_s}), 1);
    QCOMPARE(run.dialogs.shown().size(), 1);
    const QString text = run.dialogs.texts().first();
    QVERIFY2(text.startsWith(u"Veritabanı eksik: %1"_s.arg(QDir::toNativeSeparators(t.path())))
                 && text.contains(u"ISLEM, TERMINALKAYIT"_s),
             qPrintable(text));
    QVERIFY(run.output.isEmpty());
    // Two of the 20 tables were dropped and 18 are still counted, so the start reported the gap
    // without filling it.
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"_s).toInt(),
             18);
}

namespace {
// True once `pid` catches `signal`, holds the file `path` open and its main thread waits in
// poll(): the database is attached and an event loop waits for input, the first being the
// sign-in screen's.
bool waitsAtSignIn(qint64 pid, int signal, const QString &path)
{
    // The first field is the number of the system call in which the main thread is blocked. A
    // running thread shows a word instead, which matches neither number below.
    QFile syscall(u"/proc/%1/syscall"_s.arg(pid));
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    const QByteArray number = syscall.readAll().split(' ').value(0).trimmed();
    // These are the numbers for x86-64; other processor architectures number their calls
    // differently.
    if (number != "7" && number != "271") // poll, ppoll
        return false;
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    bool catches = false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The mask is hexadecimal, with signal n at bit n - 1. SIGTERM, 15, is bit 14 (0x4000) and
        // SIGINT, 2, is bit 1 (0x2).
        if (line.startsWith("SigCgt:"))
            catches = (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    // Entries here are links to what is open. QDir::System also lists those whose target is not an
    // ordinary file, such as sockets.
    const QFileInfoList fds
        = QDir(u"/proc/%1/fd"_s.arg(pid)).entryInfoList(QDir::Files | QDir::System);
    const bool open = std::any_of(fds.begin(), fds.end(), [&path](const QFileInfo &fd) {
        return fd.symLinkTarget() == path;
    });
    // Both are needed: before the handler is installed, the signal would end the process by its
    // default action, and before the file is open, there would be no attached database to close.
    return catches && open;
}
} // namespace

void TestStartUp::endsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// A service stop or Ctrl-C at the sign-in screen ends the program the way "Vazgeç" does.
void TestStartUp::endsCleanlyOnSignal()
{
    QFETCH(int, signal);
    Installation inst;
    QProcess velindo;
    velindo.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s,
                  {u"--settings"_s, inst.settingsFile, u"--ensure-database"_s});
    QVERIFY(velindo.waitForStarted());
    // Sending the signal right after the start would hit the program while it is loading, so the
    // test polls until it waits at the sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(waitsAtSignIn(velindo.processId(), signal, inst.database), 60000);
    QCOMPARE(::kill(pid_t(velindo.processId()), signal), 0);
    const bool ended = velindo.waitForFinished(60000);
    // The program is killed before the check below can leave the function, so that a failing test
    // leaves no process behind.
    if (!ended) {
        velindo.kill();
        velindo.waitForFinished();
    }
    QVERIFY2(ended, "the program went on after the signal");
    // A process ended by the signal's default action counts as a crash exit, so NormalExit shows
    // that the program handled it and left by itself.
    QCOMPARE(velindo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velindo.exitCode(), 0);

    TestDatabase holder; // for its settings only
    holder.settings().setValue(u"DatabasePath"_s, inst.database);
    DataModule dm(holder.settings());
    QString error;
    // The database opens again afterwards, so the ended program neither damaged it nor still holds
    // it.
    QVERIFY2(dm.open(&error), qPrintable(error));
}

// The arguments include the program's name, because they go to isConsoleRun() without the help of
// Run. The "create" row uses the form with an equals sign, while createDatabase() passes the path
// as a separate argument.
void TestStartUp::consoleRuns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("console");
    QTest::newRow("plain start") << QStringList{u"velindo"_s} << false;
    QTest::newRow("ensure") << QStringList{u"velindo"_s, u"--ensure-database"_s} << false;
    QTest::newRow("check") << QStringList{u"velindo"_s, u"--check"_s} << true;
    QTest::newRow("create") << QStringList{u"velindo"_s, u"--create-database=x.gdb"_s} << true;
    QTest::newRow("firebird-env") << QStringList{u"velindo"_s, u"--firebird-env"_s} << true;
    QTest::newRow("wrong option") << QStringList{u"velindo"_s, u"--nope"_s} << true;
}

// The function is called on the class, so the answer comes from the arguments alone, before a
// StartUp exists.
void TestStartUp::consoleRuns()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, console);
    QCOMPARE(StartUp::isConsoleRun(arguments), console);
}

// The class with Q_OBJECT is declared in this source, so the moc output has to be included after
// it.
QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
