// Several processes on one local database file: the program's window, its command-line modes,
// this test process and Firebird's own tools, each a real process on the embedded engine.

#include "FirebirdEnvironment.h"
#include "FirebirdTool.h"
#include "ProgramProcesses.h"
#include "SoundDatabaseCopy.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QProcessEnvironment environmentWith(const QStringList &assignments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &assignment : assignments)
        env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    return env;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fileText(const QString &path)
{
    return QString::fromUtf8(fileBytes(path));
}

bool addInstitution(TestDatabase &t)
{
    return t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'VELİNDO')"_s);
}

// An allowed entry of the person of addPersonWithPassage().
bool addPassage(TestDatabase &t, int number)
{
    return t.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ACIKLAMA, ILGILIKISIKOD, "
                  "ILGILIKISIAD, PARMAKIZINO, GELISSAAT, SIRKETI, FIYAT) VALUES (?, ?, 'Giriş', "
                  "'Giriş İzni Verildi Teşekkürler', '7', 'Şükrü Işık', '107', '08:00:00', "
                  "'Anadolu', 2)"_s,
                  {number, QDate(2026, 3, 5)});
}

// A person and a passage of theirs.
bool addPersonWithPassage(TestDatabase &t)
{
    return t.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, SIRKETI) "
                  "VALUES (7, 107, 'Şükrü', 'Işık', 'Anadolu')"_s)
           && addPassage(t, 1);
}

QString writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

// What `gfix -v -full` finds wrong in the database at `path`, which nobody has open; empty when
// it is sound.
QString validationFindings(const QString &path)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(u"gfix"_s, {u"-v"_s, u"-full"_s, u"-user"_s, u"SYSDBA"_s, path});
    if (!gfix.waitForFinished(120000))
        return u"gfix did not finish"_s;
    const QString found = QString::fromUtf8(gfix.readAll()).trimmed();
    return gfix.exitCode() == 0 || !found.isEmpty() ? found : u"gfix failed"_s;
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

gid_t groupOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

} // namespace

class TestSharedDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandsRunBesideTheWindow_data();
    void commandsRunBesideTheWindow();
    void bothWriteAtOnce();
    void soundCopyBesideTheWindow();
    void environmentCannotChooseTheLockFolder_data();
    void environmentCannotChooseTheLockFolder();
    void firebirdToolsBeside_data();
    void firebirdToolsBeside();
    void lockFolderBelongsToTheDataFolder_data();
    void lockFolderBelongsToTheDataFolder();
    void lockFolderInTheWay();
    void rootIsMadeWholeOnce_data();
    void rootIsMadeWholeOnce();
    void configurationRunsClassic_data();
    void configurationRunsClassic();
};

void TestSharedDatabase::initTestCase()
{
    QVERIFY2(QFileInfo(velindoProgram()).isExecutable(), qPrintable(velindoProgram()));
}

void TestSharedDatabase::commandsRunBesideTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // a file the command writes; empty: its standard output
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("service"); // `velindo --serve` runs beside the window too

    const QStringList report{u"--report"_s, u"2"_s,          u"--output"_s, u"@out"_s,
                             u"--from"_s,   u"05.03.2026"_s, u"--to"_s,     u"05.03.2026"_s};
    const QStringList import{u"--import-personnel"_s, u"@in"_s};
    QTest::newRow("check") << QStringList{u"--check"_s} << QString() << u"Veritabanı açıldı: "_s
                           << false;
    QTest::newRow("report") << report << u"rapor.csv"_s << u"Şükrü Işık"_s << false;
    QTest::newRow("list") << QStringList{u"--list"_s, u"1"_s, u"--output"_s, u"@out"_s}
                          << u"liste.csv"_s << u"Şükrü Işık"_s << false;
    // Numbered after the person this process committed while the window held the file.
    QTest::newRow("import-personnel") << import << QString() << u"8\tAli\tKaya\n"_s << false;
    QTest::newRow("report beside a service") << report << u"rapor.csv"_s << u"Şükrü Işık"_s << true;
    QTest::newRow("import-personnel beside a service")
        << import << QString() << u"8\tAli\tKaya\n"_s << true;
}

void TestSharedDatabase::commandsRunBesideTheWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, expected);
    QFETCH(bool, service);

    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(addInstitution(t));
    Window window(t.settingsFile());
    // Both connections of the window's data module, beside this process's own.
    QVERIFY2(FirebirdTool::waitFor([&] { return FirebirdTool::othersAttached(t.db()) >= 2; }),
             qPrintable(window.output()));
    QVERIFY(addPersonWithPassage(t));
    Service serving;
    if (service) {
        serving.start(t.settingsFile());
        QVERIFY2(serving.waitFor(u"<6>Terminaller bu serviste yoklanıyor."_s),
                 qPrintable(serving.log));
    }

    const QString outputPath = t.folder() + u'/' + output;
    const QString input = writeFile(t.folder() + u"/kisiler.csv"_s, "Adı;Soyadı\nAli;Kaya\n");
    for (QString &argument : arguments)
        argument.replace(u"@out"_s, outputPath).replace(u"@in"_s, input);
    const Velindo run(QStringList{u"--settings"_s, t.settingsFile()} + arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString text = output.isEmpty() ? run.out : fileText(outputPath);
    QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY(window.isRunning());
    if (service) {
        QCOMPARE(serving.process->state(), QProcess::Running);
        ::kill(pid_t(serving.pid()), SIGTERM);
        QVERIFY(serving.process->waitForFinished(20000));
        QVERIFY2(serving.process->exitCode() == 0, qPrintable(serving.read()));
    }
    // This process, attached all along, sees what the command committed.
    if (arguments.first() == u"--import-personnel"_s)
        QCOMPARE(t.scalar(u"SELECT ADI FROM KART WHERE SIRA = 8"_s).toString(), u"Ali"_s);
}

void TestSharedDatabase::bothWriteAtOnce()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(addInstitution(t));
    QByteArray people = "Adı;Soyadı\n";
    constexpr int kPeople = 300;
    for (int i = 0; i < kPeople; ++i)
        people += "Kişi" + QByteArray::number(i) + ";Deneme\n";
    const QString input = writeFile(t.folder() + u"/kisiler.csv"_s, people);

    QProcess import;
    import.start(velindoProgram(),
                 {u"--settings"_s, t.settingsFile(), u"--import-personnel"_s, input});
    QVERIFY(import.waitForStarted());
    // Passages committed one by one by this process for as long as the import runs.
    int written = 0;
    int writtenDuring = 0;
    while (import.state() == QProcess::Running || written == 0) {
        const bool running = import.state() == QProcess::Running;
        QVERIFY(addPassage(t, written + 1));
        ++written;
        writtenDuring += running ? 1 : 0;
        import.waitForFinished(1);
    }
    import.waitForFinished();
    QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
    QVERIFY(writtenDuring > 0);
    QCOMPARE(t.scalar(u"SELECT COUNT(*) FROM KART"_s).toInt(), kPeople);

    // The other side sees this process's commits, and the file is sound afterwards.
    const Velindo report({u"--settings"_s, t.settingsFile(), u"--report"_s, u"2"_s, u"--output"_s,
                          t.folder() + u"/rapor.csv"_s, u"--from"_s, u"05.03.2026"_s, u"--to"_s,
                          u"05.03.2026"_s});
    QVERIFY2(report.exitCode == 0, qPrintable(report.err));
    QCOMPARE(fileText(t.folder() + u"/rapor.csv"_s).count(u"Şükrü Işık"_s), written);
    t.db().close();
    const QString found = validationFindings(t.path());
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

void TestSharedDatabase::soundCopyBesideTheWindow()
{
    // "Yedek Al" of one desk while another has the file open: backup mode is the database's, so
    // the window's engine writes to the delta file meanwhile, and nbackup mends the copy.
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(addInstitution(t) && addPersonWithPassage(t));
    Window window(t.settingsFile());
    QVERIFY2(FirebirdTool::waitFor([&] { return FirebirdTool::othersAttached(t.db()) >= 2; }),
             qPrintable(window.output()));
    const QString copy = t.folder() + u"/DERNAMOYEDEK.GDB"_s;
    QString error;
    QVERIFY2(SoundDatabaseCopy::copy(t.db(), t.path(), copy, &error), qPrintable(error));
    QVERIFY(window.isRunning());
    QCOMPARE(t.scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 0);

    const FirebirdTool tools(FirebirdTool::Settings::Program);
    int exitCode = -1;
    const QString rows = tools.run(copy, u"SELECT ADI FROM KART;"_s, &exitCode);
    QVERIFY2(exitCode == 0 && rows.contains(u"Şükrü"_s), qPrintable(rows));
    const QString found = validationFindings(copy);
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

void TestSharedDatabase::environmentCannotChooseTheLockFolder_data()
{
    QTest::addColumn<QStringList>("environment");
    const QString other = QDir::tempPath() + u"/velindo-other-lock"_s;
    QTest::newRow("another lock folder") << QStringList{u"FIREBIRD_LOCK="_s + other};
    QTest::newRow("the machine's root") << QStringList{u"FIREBIRD=" VELINDO_FIREBIRD_ROOT ""_s};
    QTest::newRow("both") << QStringList{u"FIREBIRD=" VELINDO_FIREBIRD_ROOT ""_s,
                                         u"FIREBIRD_LOCK="_s + other};
}

void TestSharedDatabase::environmentCannotChooseTheLockFolder()
{
    QFETCH(QStringList, environment);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QTemporaryDir other;
    for (QString &assignment : environment)
        assignment.replace(QDir::tempPath() + u"/velindo-other-lock"_s, other.path());
    const QProcessEnvironment env = environmentWith(environment);

    // Beside this process, which holds the file, in the same mode and lock folder.
    const Velindo check({u"--settings"_s, t.settingsFile(), u"--check"_s}, env);
    QVERIFY2(check.exitCode == 0, qPrintable(check.err));
    QVERIFY(QDir(other.path()).isEmpty());
    const Velindo printed({u"--settings"_s, t.settingsFile(), u"--firebird-env"_s}, env);
    QCOMPARE(printed.exitCode, 0);
    QVERIFY2(printed.out.contains(u"export FIREBIRD_LOCK='%1'\n"_s.arg(
                 FirebirdEnvironment::lockFolderFor(t.path()))),
             qPrintable(printed.out));
    QCOMPARE(FirebirdEnvironment::current().lockFolder,
             FirebirdEnvironment::lockFolderFor(t.path()));
}

void TestSharedDatabase::firebirdToolsBeside_data()
{
    QTest::addColumn<int>("settings");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with the program's settings")
        << int(FirebirdTool::Settings::Program) << true << u"Şükrü"_s;
    QTest::newRow("with the machine's settings")
        << int(FirebirdTool::Settings::Machine) << false << u"incompatible with current"_s;
}

void TestSharedDatabase::firebirdToolsBeside()
{
    QFETCH(int, settings);
    QFETCH(bool, opens);
    QFETCH(QString, expected);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QVERIFY(addPersonWithPassage(t));

    const FirebirdTool isql{FirebirdTool::Settings(settings)};
    int exitCode = -1;
    const QString out = isql.run(t.path(), u"SELECT ADI FROM KART;"_s, &exitCode);
    QCOMPARE(exitCode == 0, opens);
    QVERIFY2(out.contains(expected), qPrintable(out));
    // This process keeps working on the file meanwhile.
    QVERIFY(t.exec(u"UPDATE KART SET SOYADI = 'Öz' WHERE SIRA = 7"_s));
}

void TestSharedDatabase::lockFolderBelongsToTheDataFolder_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("the data folder") << false;
    QTest::newRow("a link to the data folder") << true;
}

void TestSharedDatabase::lockFolderBelongsToTheDataFolder()
{
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    const QString data = dir.filePath(u"veri"_s);
    QVERIFY(QDir().mkdir(data));
    // A group other than this user's, where this user may hand one out (as root).
    [[maybe_unused]] const int regrouped = ::chown(QFile::encodeName(data).constData(), uid_t(-1),
                                                   gid_t(65534));
    const QString reached = throughLink ? dir.filePath(u"bag"_s) : data;
    if (throughLink)
        QVERIFY(QFile::link(data, reached));
    const QString settings = writeFile(dir.filePath(u"velindo.ini"_s),
                                       "[General]\nDataFolder=" + QFile::encodeName(reached) + "\n");

    const Velindo printed({u"--settings"_s, settings, u"--firebird-env"_s});
    QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
    const QString lock = QDir(data).canonicalPath() + u"/.firebird-lock"_s;
    QVERIFY2(printed.out.contains(u"export FIREBIRD_LOCK='%1'\n"_s.arg(lock)),
             qPrintable(printed.out));
    // Shared by the data folder's group, and handed on to the lock files made in it.
    QCOMPARE(modeOf(lock) & 07777, mode_t(02770));
    QCOMPARE(groupOf(lock), groupOf(data));
}

void TestSharedDatabase::lockFolderInTheWay()
{
    // A file where the lock folder belongs: the program says so and leaves the database alone.
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QTemporaryDir dir;
    const QString database = dir.filePath(u"DERNAMO.GDB"_s);
    t.db().close();
    QVERIFY(QFile::copy(t.path(), database));
    const QByteArray before = fileBytes(database);
    writeFile(dir.filePath(u".firebird-lock"_s), "not a folder");
    const QString settings = writeFile(dir.filePath(u"velindo.ini"_s),
                                       "[General]\nDataFolder=" + QFile::encodeName(dir.path())
                                           + "\n");
    const Velindo check({u"--settings"_s, settings, u"--check"_s});
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(check.err.contains(u"Veritabanının kilit klasörü bir klasör değil: %1"_s.arg(
                 dir.filePath(u".firebird-lock"_s))),
             qPrintable(check.err));
    QVERIFY(fileBytes(database) == before);
}

void TestSharedDatabase::rootIsMadeWholeOnce_data()
{
    QTest::addColumn<bool>("cutShort");
    QTest::newRow("no root yet") << false;
    QTest::newRow("a root cut short") << true;
}

void TestSharedDatabase::rootIsMadeWholeOnce()
{
    QFETCH(bool, cutShort);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    QTemporaryDir cache;
    const QProcessEnvironment env = environmentWith({u"XDG_CACHE_HOME="_s + cache.path()});
    const QStringList arguments{u"--settings"_s, t.settingsFile(), u"--firebird-env"_s};
    QDir roots(cache.filePath(u"velindo"_s));
    if (cutShort) {
        const Velindo first(arguments, env);
        QCOMPARE(first.exitCode, 0);
        const QStringList made = roots.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
        QVERIFY(QFile::remove(roots.filePath(made.first() + u"/.velindo-complete"_s)));
        QVERIFY(QFile::remove(roots.filePath(made.first() + u"/firebird.conf"_s)));
    }

    // Programs starting at the same moment.
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 6; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        starts.back()->setProcessEnvironment(env);
        starts.back()->start(velindoProgram(), arguments);
    }
    QSet<QString> printed;
    for (const auto &start : starts) {
        QVERIFY(start->waitForFinished(60000));
        QVERIFY2(start->exitCode() == 0, start->readAllStandardError().constData());
        printed.insert(QString::fromUtf8(start->readAllStandardOutput()));
    }
    QCOMPARE(printed.size(), 1);
    const QStringList entries = roots.entryList(QDir::AllEntries | QDir::Hidden
                                                | QDir::NoDotAndDotDot);
    QCOMPARE(entries.size(), 1);
    const QString root = roots.filePath(entries.first());
    QVERIFY(printed.values().first().startsWith(u"export FIREBIRD='%1'\n"_s.arg(root)));
    QVERIFY(fileText(root + u"/firebird.conf"_s).contains(u"\nServerMode = Classic\n"_s));
    QVERIFY(!QFileInfo(root + u"/intl"_s).isSymLink());

    // WIN1254 text through that root (its copied intl), beside this process.
    QVERIFY(addInstitution(t) && addPersonWithPassage(t));
    const Velindo list({u"--settings"_s, t.settingsFile(), u"--list"_s, u"1"_s, u"--output"_s,
                        t.folder() + u"/liste.csv"_s},
                       env);
    QVERIFY2(list.exitCode == 0, qPrintable(list.err));
    QVERIFY(fileText(t.folder() + u"/liste.csv"_s).contains(u"Şükrü"_s));
}

void TestSharedDatabase::configurationRunsClassic_data()
{
    QTest::addColumn<QByteArray>("machine");
    QTest::newRow("no mode set") << QByteArray("#ServerMode = Super\nDefaultDbCachePages = 2K\n");
    QTest::newRow("Super set") << QByteArray("ServerMode = Super\n");
    QTest::newRow("set in another spelling") << QByteArray("  servermode=SuperClassic\n");
    QTest::newRow("deadlock timeout set")
        << QByteArray("DeadlockTimeout = 10\nServerMode = Super\n");
}

void TestSharedDatabase::configurationRunsClassic()
{
    QFETCH(QByteArray, machine);
    // Firebird takes the first line of a key; the only ones left are Classic and a short wait
    // before a killed process's locks are freed.
    const QByteArray config = FirebirdEnvironment::classicConfig(machine);
    QStringList modes;
    for (const QByteArray &line : config.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.startsWith(u'#')
            && (text.contains(u"servermode"_s, Qt::CaseInsensitive)
                || text.contains(u"deadlocktimeout"_s, Qt::CaseInsensitive)))
            modes << text;
    }
    QCOMPARE(modes, (QStringList{u"ServerMode = Classic"_s, u"DeadlockTimeout = 1"_s}));
    QVERIFY(config.contains("DefaultDbCachePages") == machine.contains("DefaultDbCachePages"));
}

QTEST_GUILESS_MAIN(TestSharedDatabase)
#include "tst_shareddatabase.moc"
