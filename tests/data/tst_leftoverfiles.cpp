/*
 * Checks that leftover files are deleted only once the process that made them has ended. The test
 * case first starts a process that ends, then builds file names from that number, this process's
 * own number and the host name. Each data row puts one such file in a fresh folder, runs the
 * cleanup and looks at what is left. A last test asks for names of this process's own and expects
 * the cleanup to keep them.
 */
#include "LeftoverFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestLeftoverFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void onlyFilesOfProcessesThatEndedGo_data();
    void onlyFilesOfProcessesThatEndedGo();
    void ownNamesAreUniqueAndKept();

private:
    // Set by initTestCase, which Qt Test runs before it asks for data rows; the rows would
    // otherwise be built with 0.
    qint64 m_deadPid = 0;
};

void TestLeftoverFiles::initTestCase()
{
    // A process that has ended: its number names no process now.
    QVERIFY(QProcess::startDetached(u"true"_s, {}, {}, &m_deadPid));
    // startDetached returns without waiting for the process to end, so the check is repeated until
    // it holds or times out.
    QTRY_VERIFY(!LeftoverFiles::processRuns(m_deadPid, 0));
}

void TestLeftoverFiles::onlyFilesOfProcessesThatEndedGo_data()
{
    const QString host = QSysInfo::machineHostName();
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 started = LeftoverFiles::startTimeOf(self);
    const QString dead = QString::number(m_deadPid);
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    // The name carries the process number, its start time, a unique part and, after @, the host:
    // number 4711 on host masa gives ".DERNAMOYEDEK.GDB.kopya-4711-123-abc@masa".
    QTest::newRow("copy of an ended process")
        << u".DERNAMOYEDEK.GDB.kopya-%1-123-abc@%2"_s.arg(dead, host) << true;
    QTest::newRow("database being made by an ended process")
        << u".DERNAMO.GDB.olusturuluyor-%1-0-x1@%2"_s.arg(dead, host) << true;
    QTest::newRow("copy of this live process")
        << u".DERNAMOYEDEK.GDB.kopya-%1-%2-q9@%3"_s.arg(self).arg(started).arg(host) << false;
    // The number now belongs to a process started at another time: the maker has ended.
    QTest::newRow("process number given to another process")
        << u".DERNAMOYEDEK.GDB.kopya-%1-%2-q9@%3"_s.arg(self).arg(started + 1).arg(host) << true;
    // A maker on another machine cannot be asked whether it runs.
    QTest::newRow("copy made on another machine")
        << u".DERNAMOYEDEK.GDB.kopya-%1-123-abc@baska-masa"_s.arg(dead) << false;
    // This form has neither start time nor host, so the process number alone decides.
    QTest::newRow("older name, ended process")
        << u".DERNAMO.GDB.olusturuluyor-%1-3"_s.arg(dead) << true;
    QTest::newRow("older name, live process")
        << u".DERNAMO.GDB.olusturuluyor-%1-3"_s.arg(self) << false;
    // An older version's copy names no maker; it may be running still.
    QTest::newRow("older copy without a maker") << u".a1B2c3.kopya"_s << false;
    QTest::newRow("a file not of the program") << u".DERNAMO.GDB.yedekleniyor"_s << false;
    QTest::newRow("a finished database") << u"DERNAMO.GDB"_s << false;
}

void TestLeftoverFiles::onlyFilesOfProcessesThatEndedGo()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The cleanup returns bare file names, not paths, and its report must agree with the folder.
    QCOMPARE(LeftoverFiles::removeDead(dir.path()), removed ? QStringList{name} : QStringList());
    QCOMPARE(file.exists(), !removed);
}

void TestLeftoverFiles::ownNamesAreUniqueAndKept()
{
    QTemporaryDir dir;
    const QString first = LeftoverFiles::ownedName(dir.path(), u"DERNAMO.GDB"_s, u"kopya"_s);
    // No file is created between the two calls, so the names must differ without the folder's
    // help.
    const QString second = LeftoverFiles::ownedName(dir.path(), u"DERNAMO.GDB"_s, u"kopya"_s);
    QVERIFY(first != second);
    for (const QString &path : {first, second}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The program's own files, while it runs, are never taken for leftovers.
    QCOMPARE(LeftoverFiles::removeDead(dir.path()), QStringList());
    QVERIFY(QFile::exists(first) && QFile::exists(second));
}

QTEST_GUILESS_MAIN(TestLeftoverFiles)
#include "tst_leftoverfiles.moc"
