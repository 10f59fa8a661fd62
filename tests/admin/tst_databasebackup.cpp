#include "BackupLock.h"
#include "DataModule.h"
#include "DatabaseBackup.h"
#include "LeftoverFiles.h"
#include "ScriptedDialogs.h"
#include "SoundDatabaseCopy.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
// Streams the file through SHA-256, so that two states of a backup can be compared without keeping
// either in memory. A file that cannot be opened gives an empty array, and two of those would
// compare equal: check that the file exists before trusting a match.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Writes passages on a connection of its own until told to stop, as the polling would.
class PassageWriter : public QThread
{
public:
    // Path and login are copied here, on the creating thread, so that run() does not touch the
    // TestDatabase from the other thread.
    PassageWriter(TestDatabase &t)
        : m_path(t.path())
        , m_user(t.settings().serverUser())
        , m_password(t.settings().serverPassword())
    {
    }
    // A test that fails early leaves through this destructor with the loop still running.
    // Destroying a running QThread aborts the program, so the stop flag is set first and the
    // thread is then waited for.
    ~PassageWriter() override
    {
        stop();
        wait();
    }
    void stop() { m_stop = true; }
    // Number of inserts that succeeded, read by the test thread while the loop runs, hence atomic.
    std::atomic<int> written{0};
    // Set when the connection does not open or an insert fails. The waits in the test also end on
    // it, so an error shows at once and not after a minute.
    std::atomic<bool> failed{false};

protected:
    void run() override
    {
        {
            // A QSqlDatabase connection may only be used in the thread that created it, so it is
            // opened here and not in the constructor. The block around it ends the life of the
            // handle and its queries before removeDatabase(), which would otherwise find the
            // connection still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"writer"_s);
            db.setDatabaseName(m_path);
            db.setUserName(m_user);
            db.setPassword(m_password);
            if (!db.open()) {
                failed = true;
                return;
            }
            while (!m_stop) {
                QSqlQuery insert(db);
                insert.prepare(
                    u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIAD, KONU) VALUES (?, ?, ?)"_s);
                // The counter rises only after a successful insert, so the rows are numbered 1, 2,
                // 3 and so on. The final check of the copy rests on this.
                insert.addBindValue(written + 1);
                insert.addBindValue(u"Geçiş %1"_s.arg(written + 1));
                insert.addBindValue(QString(300, u'ş'));
                if (!insert.exec()) {
                    failed = true;
                    break;
                }
                ++written;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"writer"_s);
    }

private:
    QString m_path, m_user, m_password;
    std::atomic<bool> m_stop{false};
};
} // namespace

class TestDatabaseBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondBackupKeepsTheFirst_data();
    void secondBackupKeepsTheFirst();
    void emptyFolderCopiesNothing();
    void institutionCopiesAreBackedUpWhenPresent();
    void failedCopyIsNoSuccess();
    void backupWhilePassagesAreWrittenValidates();
    void pollingIsSuspendedDuringTheCopy();
    void killedBackupLeavesNothingInTheWay_data();
    void killedBackupLeavesNothingInTheWay();
    void leftBackupStateIsEndedBeforeTheNextCopy_data();
    void leftBackupStateIsEndedBeforeTheNextCopy();
    void liveCopyIsLeftAlone();
    void liveCopyOfAnotherProcessIsLeftAlone();

private:
    void setFolder(const QString &text);
    // Fails on any finding of gfix -v -full; with `warningsAllowed`, on errors only.
    void validate(const QString &path, bool warningsAllowed = false);
    int backupState(const QString &path);
    // Runs backup_run on the test's database, which this process holds open meanwhile, as
    // another desk or the service would.
    int runBackup(const QProcessEnvironment &environment, QString *output = nullptr);

    // TEL3 holds 30 characters: the backup folders live in a folder with a short name.
    std::unique_ptr<QTemporaryDir> m_short;
    // Declared before the DataModule that works on it, so that even without cleanup() the module
    // would be destroyed first.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
};

// TEL3 is left unset in the institution row, which is the state emptyFolderCopiesNothing() needs.
// The active institution code matches BLGLKODU 1, the row that setFolder() updates.
void TestDatabaseBackup::init()
{
    // The six X are replaced by random characters. With /tmp as the temporary folder this gives 14
    // characters, and "/Yedekler" with a closing separator brings it to 24, within the 30 of TEL3.
    m_short = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/yd-XXXXXX"_s);
    QVERIFY(m_short->isValid());
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorText()));
    QVERIFY(m_db->exec(u"INSERT INTO KOOPERATIF (BLGLKODU) VALUES (1)"_s));
    m_dm = std::make_unique<DataModule>(m_db->settings());
    QString error;
    QVERIFY2(m_dm->open(&error), qPrintable(error));
    m_dm->session().activeInstitutionCode = u"1"_s;
    m_dialogs.clear();
}

// Reverse order of init(): the module lets go of its connection before the database under it is
// removed.
void TestDatabaseBackup::cleanup()
{
    m_dm.reset();
    m_db.reset();
    m_short.reset();
}

void TestDatabaseBackup::setFolder(const QString &text)
{
    QVERIFY(m_db->exec(u"UPDATE KOOPERATIF SET TEL3 = ? WHERE BLGLKODU = 1"_s, {text}));
}

void TestDatabaseBackup::validate(const QString &path, bool warningsAllowed)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(u"gfix"_s, {u"-v"_s, u"-full"_s, u"-user"_s, m_db->settings().serverUser(),
                           u"-password"_s, m_db->settings().serverPassword(), path});
    QVERIFY(gfix.waitForFinished(120000));
    const QByteArray output = gfix.readAll().trimmed();
    QVERIFY2(gfix.exitCode() == 0, output.constData());
    if (!warningsAllowed) {
        QVERIFY2(output.isEmpty(), output.constData());
        return;
    }
    // "Summary of validation errors" and one count per kind found: only warnings may be there.
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &line : lines.mid(1))
        QVERIFY2(line.contains("warnings"), output.constData());
}

// The message repeats the folder as it was typed, with its ending, but all three spellings must
// lead to the same file in the same folder.
void TestDatabaseBackup::secondBackupKeepsTheFirst_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("no separator") << QString();
    QTest::newRow("ends with /") << u"/"_s;
    QTest::newRow("ends with \\") << u"\\"_s;
}

void TestDatabaseBackup::secondBackupKeepsTheFirst()
{
    QFETCH(QString, ending);
    const QString folder = QDir(m_short->path()).filePath(u"Yedekler"_s);
    setFolder(folder + ending);
    DatabaseBackup(*m_dm, m_dialogs).run();
    QCOMPARE(m_dialogs.texts(), QStringList{DatabaseBackup::doneText(folder + ending)});
    const QString backup = QDir(folder).filePath(u"DERNAMOYEDEK.GDB"_s);
    QVERIFY(QFile::exists(backup));
    // Hidden files are listed too, so that a leftover working file would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"DERNAMOYEDEK.GDB"_s});
    const QByteArray first = digest(backup);

    // The live database now differs from the first backup, so an equal digest after the second run
    // means that the old file was left alone and not replaced by a similar one.
    QVERIFY(m_db->exec(u"INSERT INTO KART (SIRA, ADI) VALUES (1, 'Yeni')"_s));
    m_dialogs.clear();
    DatabaseBackup(*m_dm, m_dialogs).run();
    QCOMPARE(digest(backup), first);
    QCOMPARE(m_dialogs.texts().size(), 1);
    // Only the start is compared, because this time the text also has to name the file that was
    // kept.
    QVERIFY(m_dialogs.texts().first().startsWith(DatabaseBackup::doneText(folder + ending)));
    QVERIFY(m_dialogs.texts().first().contains(u"DERNAMOYEDEK.GDB"_s));
    validate(backup);
}

void TestDatabaseBackup::emptyFolderCopiesNothing()
{
    DatabaseBackup(*m_dm, m_dialogs).run();
    QCOMPARE(m_dialogs.texts(), QStringList{DatabaseBackup::emptyFolderText()});
}

// The source here is spelled Dernamo2.GDB and in failedCopyIsNoSuccess() DERNAMO3.GDB. Both must
// be found, also on a file system that tells upper from lower case. The number carries over to the
// name of the backup.
void TestDatabaseBackup::institutionCopiesAreBackedUpWhenPresent()
{
    // The second institution's copy, written the way the institution screen names it.
    const QString second = QDir(m_db->folder()).filePath(u"Dernamo2.GDB"_s);
    QString error;
    QVERIFY2(SoundDatabaseCopy::copy(m_dm->localDatabase(), m_db->path(), second, &error),
             qPrintable(error));
    const QString folder = QDir(m_short->path()).filePath(u"Yedek"_s);
    setFolder(folder);
    DatabaseBackup(*m_dm, m_dialogs).run();
    QCOMPARE(m_dialogs.texts(), QStringList{DatabaseBackup::doneText(folder)});
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{u"DERNAMOYEDEK.GDB"_s, u"DERNAMOYEDEK2.GDB"_s}));
    validate(QDir(folder).filePath(u"DERNAMOYEDEK2.GDB"_s));
}

void TestDatabaseBackup::failedCopyIsNoSuccess()
{
    // A file that is no database cannot be copied soundly: the message says so, and the
    // program's own database is backed up all the same.
    QFile junk(QDir(m_db->folder()).filePath(u"DERNAMO3.GDB"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("no database");
    junk.close();
    const QString folder = QDir(m_short->path()).filePath(u"Yedek"_s);
    setFolder(folder);
    DatabaseBackup(*m_dm, m_dialogs).run();
    // Good and bad copies are reported together in one message, which must not open like a success
    // and must name the backup that is lacking.
    QCOMPARE(m_dialogs.texts().size(), 1);
    QVERIFY(!m_dialogs.texts().first().startsWith(u"Yedekleme İşlemi Tamamladı"_s));
    QVERIFY(m_dialogs.texts().first().contains(u"DERNAMOYEDEK3.GDB"_s));
    // The failed copy may not leave a partial DERNAMOYEDEK3.GDB behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"DERNAMOYEDEK.GDB"_s});
}

// Runs in three stages: over 200 rows before the backup, the backup itself while the writer goes
// on, and over 50 rows after it, which shows that the live database still takes writes.
void TestDatabaseBackup::backupWhilePassagesAreWrittenValidates()
{
    const QString folder = QDir(m_short->path()).filePath(u"Yedek"_s);
    setFolder(folder);
    PassageWriter writer(*m_db);
    writer.start();
    QTRY_VERIFY_WITH_TIMEOUT(writer.written > 200 || writer.failed, 60000);
    DatabaseBackup(*m_dm, m_dialogs).run();
    const int before = writer.written;
    QTRY_VERIFY_WITH_TIMEOUT(writer.written > before + 50 || writer.failed, 60000);
    writer.stop();
    // The thread is joined before its result is judged and before validation starts.
    QVERIFY(writer.wait(60000));
    QVERIFY(!writer.failed);
    QCOMPARE(m_dialogs.texts(), QStringList{DatabaseBackup::doneText(folder)});
    const QString backup = QDir(folder).filePath(u"DERNAMOYEDEK.GDB"_s);
    validate(backup);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"backup"_s);
        db.setDatabaseName(backup);
        db.setUserName(m_db->settings().serverUser());
        db.setPassword(m_db->settings().serverPassword());
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery count(db);
        QVERIFY(count.exec(u"SELECT COUNT(*), MAX(SIRAKOD) FROM ISLEM"_s) && count.next());
        // Every passage of the copy is whole and numbered from 1 without a gap.
        QVERIFY(count.value(0).toInt() >= 200);
        // With numbers from 1 upwards, count and maximum agree only if no row is lacking: 1, 2, 4
        // would give a count of 3 and a maximum of 4.
        QCOMPARE(count.value(1).toInt(), count.value(0).toInt());
        count.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"backup"_s);
}

void TestDatabaseBackup::pollingIsSuspendedDuringTheCopy()
{
    const QString folder = QDir(m_short->path()).filePath(u"Yedek"_s);
    setFolder(folder);
    m_dm->session().terminalFamily = TerminalFamily::SmackBio;
    QList<TerminalFamily> during;
    // The injected copy step notes the terminal family at the moment of copying and then makes the
    // real copy, so the backup otherwise takes its normal course.
    DatabaseBackup backup(*m_dm, m_dialogs,
                          [&](QSqlDatabase live, const QString &source, const QString &target,
                              QString *error) {
                              during.append(m_dm->session().terminalFamily);
                              return SoundDatabaseCopy::copy(live, source, target, error);
                          });
    backup.run();
    // A list with exactly one entry also shows that the step ran once. Afterwards the family set
    // before the run must be back.
    QCOMPARE(during, QList<TerminalFamily>{TerminalFamily::None});
    QCOMPARE(m_dm->session().terminalFamily, TerminalFamily::SmackBio);
}

int TestDatabaseBackup::backupState(const QString &path)
{
    int state = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"state"_s);
        db.setDatabaseName(path);
        db.setUserName(m_db->settings().serverUser());
        db.setPassword(m_db->settings().serverPassword());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s) && q.next())
                state = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(u"state"_s);
    return state;
}

int TestDatabaseBackup::runBackup(const QProcessEnvironment &environment, QString *output)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/tests/admin/backup_run"_s,
                {m_db->settingsFile()});
    if (!child.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(child.readAll());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

void TestDatabaseBackup::killedBackupLeavesNothingInTheWay_data()
{
    // The steps of one sound copy, for the program's database and then an institution's copy.
    const char *steps[] = {"backup lock taken",
                           "backup begun",
                           "database copy under way",
                           "database copied, backup not ended",
                           "backup ended",
                           "copy fixed up",
                           "copy in place"};
    QTest::addColumn<int>("crashAt");
    int n = 0;
    for (const char *file : {"DERNAMO", "Dernamo2"}) {
        for (const char *step : steps)
            QTest::addRow("%s, %s", file, step) << ++n;
    }
}

// Killed at any step of "Yedek Al" while another process (this test, as a second desk or the
// service would) keeps the databases open, the program leaves nothing in the way: the live
// process's next backup, without a restart, ends the state the killed one left, removes its part
// copy and is made whole; and the copy that "Eski Geçişleri Sil" makes first works too.
void TestDatabaseBackup::killedBackupLeavesNothingInTheWay()
{
    QFETCH(int, crashAt);
    const QString second = QDir(m_db->folder()).filePath(u"Dernamo2.GDB"_s);
    QString error;
    QVERIFY2(SoundDatabaseCopy::copy(m_dm->localDatabase(), m_db->path(), second, &error),
             qPrintable(error));
    const QString folder = QDir(m_short->path()).filePath(u"Yedek"_s);
    setFolder(folder);

    QProcessEnvironment crashing = QProcessEnvironment::systemEnvironment();
    crashing.insert(u"VELINDO_CRASH_AT"_s, QString::number(crashAt));
    QString output;
    QCOMPARE(runBackup(crashing, &output), 86);
    QVERIFY2(output.contains(u"crash point %1"_s.arg(crashAt)), qPrintable(output));

    DatabaseBackup(*m_dm, m_dialogs).run();
    QCOMPARE(m_dialogs.texts().size(), 1);
    QVERIFY2(m_dialogs.texts().first().startsWith(DatabaseBackup::doneText(folder)),
             qPrintable(m_dialogs.texts().first()));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{u"DERNAMOYEDEK.GDB"_s, u"DERNAMOYEDEK2.GDB"_s}));
    // No part copy, and no database in the making, beside the databases either.
    for (const QString &path : {m_db->path(), second}) {
        const QFileInfo database(path);
        QCOMPARE(database.dir().entryList({u"."_s + database.fileName() + u".*-*"_s},
                                          QDir::Files | QDir::Hidden),
                 QStringList());
    }
    QCOMPARE(backupState(m_db->path()), 0);
    QCOMPARE(backupState(second), 0);
    // The test's databases are written without forced writes, for speed. A process killed on
    // one now and then (about one run of the whole table in 70) leaves what validation reports
    // as warnings, never errors: a page's SCN or "swept" bit behind what its pointer says. The
    // copies show what the database holds; errors still fail.
    validate(QDir(folder).filePath(u"DERNAMOYEDEK.GDB"_s), true);
    validate(QDir(folder).filePath(u"DERNAMOYEDEK2.GDB"_s), true);

    QString target;
    QVERIFY2(DatabaseBackup(*m_dm, m_dialogs)
                 .backUpDatabaseAs(u"DERNAMOYEDEK-1.GDB"_s, &target, &error),
             qPrintable(error));
}

void TestDatabaseBackup::leftBackupStateIsEndedBeforeTheNextCopy_data()
{
    QTest::addColumn<QString>("copier"); // what the lock file names
    QTest::addColumn<bool>("ended");
    // Another desk or the service was killed while it copied the database this program holds.
    QTest::newRow("a copier that died") << u"masa 4242 2027-01-04T10:00:00"_s << true;
    // Someone runs nbackup beside the program: not the program's state to end.
    QTest::newRow("no copier of the program, someone attached") << QString() << false;
}

// The state is found while the program runs, not only at its start: without ending it, every
// later backup and "Eski Geçişleri Sil" failed with "already in the physical backup mode".
void TestDatabaseBackup::leftBackupStateIsEndedBeforeTheNextCopy()
{
    QFETCH(QString, copier);
    QFETCH(bool, ended);
    const QString folder = QDir(m_short->path()).filePath(u"Yedek"_s);
    setFolder(folder);
    QFile lock(BackupLock::lockPath(m_db->path()));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(copier.toUtf8());
    lock.close();
    QVERIFY(m_db->exec(u"ALTER DATABASE BEGIN BACKUP"_s));

    DatabaseBackup(*m_dm, m_dialogs).run();
    QCOMPARE(m_dialogs.texts().size(), 1);
    const QString text = m_dialogs.texts().first();
    if (ended) {
        QCOMPARE(text, DatabaseBackup::doneText(folder));
        QCOMPARE(m_db->scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 0);
        validate(QDir(folder).filePath(u"DERNAMOYEDEK.GDB"_s));
    } else {
        QVERIFY2(text.startsWith(u"Yedekleme tamamlanamadı."_s) && text.contains(u"nbackup"_s)
                     && text.contains(u"already in the physical backup mode"_s),
                 qPrintable(text));
        QCOMPARE(m_db->scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 1);
        QVERIFY(m_db->exec(u"ALTER DATABASE END BACKUP"_s));
    }
}

// A copy in progress in another process (here another thread with a lock of its own, which the
// system treats alike) keeps its backup state and its part copy, and a second copy waits its turn
// with a message instead of ending the first one's state.
void TestDatabaseBackup::liveCopyIsLeftAlone()
{
    const QString folder = QDir(m_short->path()).filePath(u"Yedek"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(u"DERNAMOYEDEK.GDB"_s);
    QSemaphore begun, goOn;
    bool copied = false;
    QString copyError;
    const QString path = m_db->path();
    AppSettings &settings = m_db->settings();
    std::unique_ptr<QThread> copier(QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"copier"_s);
            db.setDatabaseName(path);
            db.setUserName(settings.serverUser());
            db.setPassword(settings.serverPassword());
            if (db.open()) {
                copied = SoundDatabaseCopy::copy(db, path, target, &copyError, [&](const char *step) {
                    if (qstrcmp(step, "database copy under way") == 0) {
                        begun.release();
                        goOn.acquire();
                    }
                });
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"copier"_s);
        begun.release();
    }));
    copier->start();
    QVERIFY(begun.tryAcquire(1, 60000));
    const QStringList parts = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(parts.size(), 1);

    // The other processes on the file, of the same group, write into the delta meanwhile.
    QVERIFY(QFileInfo(path + u".delta"_s).permissions() & QFile::WriteGroup);
    QVERIFY(!DataModule::endLeftoverBackup(m_dm->database()));
    QCOMPARE(m_db->scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 1);
    QCOMPARE(LeftoverFiles::removeDead(folder), QStringList());
    QString error;
    QVERIFY(!SoundDatabaseCopy::copy(m_dm->localDatabase(), path,
                                     QDir(folder).filePath(u"ZWEITE.GDB"_s), &error));
    QVERIFY2(error.contains(SoundDatabaseCopy::busyText(QString()).left(40)), qPrintable(error));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), parts);

    goOn.release();
    copier->wait();
    QVERIFY2(copied, qPrintable(copyError));
    QCOMPARE(m_db->scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 0);
    validate(target);
}

// The same with a copy paused in a process of its own: a start of the program (velindo --check)
// and this process's "Yedek Al" leave its backup state and part copy alone, and it ends well.
void TestDatabaseBackup::liveCopyOfAnotherProcessIsLeftAlone()
{
    const QString folder = QDir(m_short->path()).filePath(u"Yedek"_s);
    setFolder(folder);
    QProcess copier;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VELINDO_PAUSE_AT"_s, u"database copy under way"_s);
    copier.setProcessEnvironment(environment);
    copier.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/tests/admin/backup_run"_s,
                 {m_db->settingsFile()});
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += copier.readAllStandardOutput()).contains("paused")
                                 || copier.state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(said.contains("paused"), said.constData());
    const QStringList parts = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(parts.size(), 1);

    QProcess check;
    check.start(qEnvironmentVariable("VELINDO_TEST_BINARY_DIR") + u"/src/app/velindo"_s,
                {u"--settings"_s, m_db->settingsFile(), u"--check"_s});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    QCOMPARE(m_db->scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 1);
    DatabaseBackup(*m_dm, m_dialogs).run();
    QCOMPARE(m_dialogs.texts().size(), 1);
    QVERIFY2(m_dialogs.texts().first().contains(u"şu anda başka bir programda alınıyor"_s),
             qPrintable(m_dialogs.texts().first()));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), parts);
    QCOMPARE(m_db->scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 1);

    copier.write("\n");
    QVERIFY(copier.waitForFinished(60000));
    QVERIFY2(copier.exitCode() == 0, (said + copier.readAll()).constData());
    QCOMPARE(m_db->scalar(u"SELECT MON$BACKUP_STATE FROM MON$DATABASE"_s).toInt(), 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"DERNAMOYEDEK.GDB"_s});
    validate(QDir(folder).filePath(u"DERNAMOYEDEK.GDB"_s));
}

QTEST_GUILESS_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
