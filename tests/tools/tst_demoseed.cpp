/*
 * Runs the built seed program as a separate process and judges it by its exit code, its error
 * output and what it leaves on disk. initTestCase() locates the program, runSeed() starts it with
 * a target folder and two addresses, and the tests then look into the folder, its settings file
 * and its database. Each run gets a temporary folder of its own.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The demonstration's seed, run as scripts/run runs it: into a data folder under a home folder
// of any length, complete or not at all.
class TestDemoSeed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void seedsCompleteOrNothing_data();
    void seedsCompleteOrNothing();
    void existingFolderIsLeftAlone();

private:
    int runSeed(const QString &folder, const QString &exitAddress, QString *errors);

    QString m_program;
};

void TestDemoSeed::initTestCase()
{
    // Without the variable the path starts at /tools and the check below fails with the path in
    // its message; Qt Test then skips the other tests.
    m_program = qEnvironmentVariable("VELINDO_TEST_BINARY_DIR")
                + u"/tools/demo/velindo-demo-seed"_s;
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program + u" is not built"_s));
}

// Returns the program's exit code, or -1 if it did not start, took over two minutes or crashed.
// The error text is filled in only once the process has ended.
int TestDemoSeed::runSeed(const QString &folder, const QString &exitAddress, QString *errors)
{
    QProcess seed;
    seed.start(m_program, {folder, u"127.0.0.1"_s, exitAddress});
    if (!seed.waitForFinished(120000))
        return -1;
    *errors = QString::fromUtf8(seed.readAllStandardError());
    return seed.exitStatus() == QProcess::NormalExit ? seed.exitCode() : -1;
}

void TestDemoSeed::seedsCompleteOrNothing_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("exitAddress");
    QTest::addColumn<bool>("seeded");
    QTest::addColumn<bool>("bareOda"); // ODA too short for the path: the file name alone
    QTest::newRow("short path") << QString() << u"127.0.0.2"_s << true << false;
    // This part alone has 52 characters, so the full path exceeds the 50 that ODA is expected to
    // take, whatever the temporary folder is called.
    QTest::newRow("long home folder") << u"a-new-user-with-a-long-home-folder-x7Qz/.local/share"_s
                                      << u"127.0.0.2"_s << true << true;
    // An address the terminal table cannot hold makes the seed fail half-way.
    QTest::newRow("failed seed") << u"h/.local/share"_s << QString(60, u'9') << false << false;
}

void TestDemoSeed::seedsCompleteOrNothing()
{
    QFETCH(QString, home);
    QFETCH(QString, exitAddress);
    QFETCH(bool, seeded);
    QFETCH(bool, bareOda);
    // A short name on purpose: under /tmp the copy's path in the first row is 39 characters long
    // and fits into ODA.
    QTemporaryDir temp(QDir::tempPath() + u"/v-XXXXXX"_s);
    QVERIFY(temp.isValid());
    // The nested folders of a home row are not created here; a successful seed has to make them.
    const QString share = home.isEmpty() ? temp.path() : temp.filePath(home);
    const QString folder = share + u"/velindo-demo"_s;
    QString errors;
    const int code = runSeed(folder, exitAddress, &errors);
    QVERIFY2((code == 0) == seeded, qPrintable(errors));

    // Only the finished folder is ever there; no half-made one, no work folder beside it.
    QCOMPARE(QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             seeded ? QStringList{u"velindo-demo"_s} : QStringList{});
    if (!seeded) {
        QVERIFY2(!errors.isEmpty(), "a failed seed says why");
        return;
    }
    QSettings ini(folder + u"/velindo.ini"_s, QSettings::IniFormat);
    QCOMPARE(ini.value(u"DataFolder"_s).toString(), folder);
    const QString copy = folder + u"/Dernamo1.GDB"_s;
    // The length is checked as well, as a long temporary path can push even the short row over 50.
    const QString expectedOda = bareOda || copy.size() > 50 ? u"Dernamo1.GDB"_s : copy;
    QVERIFY(QFileInfo::exists(copy)); // the institution's own copy
    {
        // The inner block ends the lives of the query and the connection object before
        // removeDatabase(), which would otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"seeded"_s);
        db.setDatabaseName(folder + u"/DERNAMO.GDB"_s);
        db.setUserName(u"SYSDBA"_s);
        db.setPassword(u"rivepolta"_s);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"SELECT ODA FROM KOOPERATIF"_s) && q.next());
        QCOMPARE(q.value(0).toString(), expectedOda);
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM BAGLANTI"_s) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        // Releases the last result before the connection is closed.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"seeded"_s);
}

void TestDemoSeed::existingFolderIsLeftAlone()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString folder = temp.filePath(u"velindo-demo"_s);
    QVERIFY(QDir().mkpath(folder));
    QFile mine(folder + u"/notlar.txt"_s);
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("benim");
    mine.close();
    QString errors;
    // Exactly 1, not -1: the program itself must refuse and end normally.
    QCOMPARE(runSeed(folder, u"127.0.0.2"_s, &errors), 1);
    QVERIFY(!errors.isEmpty());
    // The user's file is still there and no other has joined it; the next check finds no work
    // folder beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"notlar.txt"_s});
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"velindo-demo"_s});
}

QTEST_GUILESS_MAIN(TestDemoSeed)
#include "tst_demoseed.moc"
