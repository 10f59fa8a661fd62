// `velindo --backup` as the timer runs it: a real process of the program, beside the window and
// the service on the same local file.

#include "FirebirdTool.h"
#include "ProgramProcesses.h"
#include "ScheduledBackup.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Every file of `folder` (hidden ones too) with the digest of its bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, digest(dir.filePath(name)));
    return files;
}

QStringList setFiles(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + u"-*.GDB"_s}, QDir::Files, QDir::Name);
}

void setValue(const TestDatabase &t, const QString &key, const QString &value)
{
    QSettings settings(t.settingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
}

// Without a session of the desktop, as the timer runs it: no Qt note may reach its output.
QProcessEnvironment timerEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

Velindo backup(const TestDatabase &t, const QStringList &extra = {})
{
    return Velindo(QStringList{u"--settings"_s, t.settingsFile(), u"--backup"_s} + extra,
                   timerEnvironment());
}

// Each line the journal would take, its priority first, and nothing else.
bool journalLinesOnly(const QString &text)
{
    static const QRegularExpression line(u"^<[346]>\\S.*$"_s);
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return !lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [](const QString &l) {
        return line.match(l).hasMatch();
    });
}

// The program's window (offscreen, not signed in) and `velindo --serve` holding the database of
// `t` open, as on the service's machine at night.
class WindowAndService
{
public:
    // False with the reason said when either did not come up.
    bool start(TestDatabase &t)
    {
        m_window = std::make_unique<Window>(t.settingsFile());
        if (!FirebirdTool::waitFor([&] { return FirebirdTool::othersAttached(t.db()) >= 2; })) {
            qWarning().noquote() << m_window->output();
            return false;
        }
        m_service.start(t.settingsFile());
        if (!m_service.waitFor(u"<6>Terminaller bu serviste yoklanıyor."_s)) {
            qWarning().noquote() << m_service.log;
            return false;
        }
        return true;
    }
    // Both ran all along; the service ends cleanly.
    bool stillRanAndStop()
    {
        const bool ran = m_window->isRunning() && m_service.process->state() == QProcess::Running;
        ::kill(pid_t(m_service.pid()), SIGTERM);
        const bool stopped = m_service.process->waitForFinished(20000)
                             && m_service.process->exitCode() == 0;
        if (!ran || !stopped)
            qWarning().noquote() << m_service.read() << m_window->output();
        return ran && stopped;
    }
    ~WindowAndService()
    {
        if (m_service.process->state() != QProcess::NotRunning) {
            m_service.process->kill();
            m_service.process->waitForFinished();
        }
    }

private:
    std::unique_ptr<Window> m_window;
    Service m_service;
};

} // namespace

class TestScheduledBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void twoRunsMakeTwoSets_data();
    void twoRunsMakeTwoSets();
    void keepsOnlyItsOwnLastSets_data();
    void keepsOnlyItsOwnLastSets();
    void aFailedSetRemovesNothing();
    void refusesAFolderItCannotWrite_data();
    void refusesAFolderItCannotWrite();

private:
    // A database with an institution whose backup folder is `folder`, and an institution copy
    // DERNAMO1.GDB in the data folder.
    bool prepare(TestDatabase &t, const QString &folder);

    // TEL3 holds 30 characters: the institutions' backup folders live in a folder with a short
    // name.
    std::unique_ptr<QTemporaryDir> m_short;
};

void TestScheduledBackup::initTestCase()
{
    QVERIFY2(QFileInfo(velindoProgram()).isExecutable(), qPrintable(velindoProgram()));
}

void TestScheduledBackup::init()
{
    m_short = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/yd-XXXXXX"_s);
    QVERIFY(m_short->isValid());
}

void TestScheduledBackup::cleanup()
{
    m_short.reset();
}

bool TestScheduledBackup::prepare(TestDatabase &t, const QString &folder)
{
    if (!t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL3) VALUES (1, 'VELİNDO', ?)"_s,
                {folder})
        || !t.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (7, 107, 'Şükrü', "
                   "'Işık')"_s))
        return false;
    const Velindo made({u"--settings"_s, t.settingsFile(), u"--create-database"_s,
                        t.folder() + u"/DERNAMO1.GDB"_s});
    if (made.exitCode != 0)
        qWarning().noquote() << made.err;
    return made.exitCode == 0;
}

void TestScheduledBackup::twoRunsMakeTwoSets_data()
{
    QTest::addColumn<bool>("beside"); // a window and the service hold the database meanwhile
    QTest::addColumn<bool>("toFolder");
    QTest::newRow("the institution's folder") << false << false;
    QTest::newRow("--to, beside a window and the service") << true << true;
    QTest::newRow("the institution's folder, beside a window and the service") << true << false;
}

void TestScheduledBackup::twoRunsMakeTwoSets()
{
    QFETCH(bool, beside);
    QFETCH(bool, toFolder);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    const QString institutionFolder = m_short->path() + u"/Yedek"_s; // made by the first run
    const QString other = t.folder() + u"/disk"_s;
    QVERIFY(prepare(t, institutionFolder));
    QVERIFY(QDir().mkpath(other));
    const QString folder = toFolder ? other : institutionFolder;
    const QStringList extra = toFolder ? QStringList{u"--to"_s, other} : QStringList{};

    WindowAndService holders;
    if (beside)
        QVERIFY(holders.start(t));

    const Velindo first = backup(t, extra);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(journalLinesOnly(first.err), qPrintable(first.err));
    QCOMPARE(first.out, QString());
    const QMap<QString, QByteArray> afterFirst = contents(folder);
    // A passage between the two, as the service would write it.
    QVERIFY(t.exec(u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (8, 108, 'Ali', "
                   "'Kaya')"_s));
    const Velindo second = backup(t, extra);
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QVERIFY2(journalLinesOnly(second.err), qPrintable(second.err));

    const QStringList databases = setFiles(folder, u"DERNAMOYEDEK"_s);
    const QStringList copies = setFiles(folder, u"DERNAMOYEDEK1"_s);
    QCOMPARE(databases.size(), 2);
    QCOMPARE(copies.size(), 2);
    // The first set as it was; the second one new, the same moment for both of its files.
    for (auto it = afterFirst.cbegin(); it != afterFirst.cend(); ++it) {
        if (it.key() != ScheduledBackup::listFileName())
            QVERIFY2(digest(QDir(folder).filePath(it.key())) == it.value(), qPrintable(it.key()));
    }
    for (int i = 0; i < 2; ++i)
        QCOMPARE(copies.at(i).mid(u"DERNAMOYEDEK1"_s.size()),
                 databases.at(i).mid(u"DERNAMOYEDEK"_s.size()));
    QVERIFY(!afterFirst.contains(databases.last()));

    if (beside)
        QVERIFY(holders.stillRanAndStop());
    // Each copy a database of its own moment.
    const FirebirdTool tools(FirebirdTool::Settings::Program);
    const QStringList expected{u"Şükrü"_s, u"Ali"_s};
    for (int i = 0; i < 2; ++i) {
        int exitCode = -1;
        const QString rows = tools.run(QDir(folder).filePath(databases.at(i)),
                                       u"SELECT COUNT(*) FROM KART;"_s, &exitCode);
        QVERIFY2(exitCode == 0 && rows.contains(QString::number(i + 1)), qPrintable(rows));
    }
}

void TestScheduledBackup::keepsOnlyItsOwnLastSets_data()
{
    QTest::addColumn<QString>("keep"); // BackupKeep; empty: not set
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("beside"); // a window and the service hold the database meanwhile
    QTest::newRow("BackupKeep=2 over five runs") << u"2"_s << 5 << 2 << QString() << false;
    QTest::newRow("BackupKeep=2 over five runs, beside a window and the service")
        << u"2"_s << 5 << 2 << QString() << true;
    QTest::newRow("BackupKeep=1") << u"1"_s << 3 << 1 << QString() << false;
    QTest::newRow("not set: 14") << QString() << 3 << 3 << QString() << false;
    QTest::newRow("not a number: nothing removed")
        << u"iki"_s << 3 << 3 << u"<4>BackupKeep ayarı geçersiz"_s << false;
    QTest::newRow("0: nothing removed")
        << u"0"_s << 3 << 3 << u"<4>BackupKeep ayarı geçersiz"_s << false;
}

void TestScheduledBackup::keepsOnlyItsOwnLastSets()
{
    QFETCH(QString, keep);
    QFETCH(int, runs);
    QFETCH(int, left);
    QFETCH(QString, warning);
    QFETCH(bool, beside);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    const QString folder = m_short->path() + u"/Yedek"_s;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(prepare(t, folder));
    if (!keep.isEmpty())
        setValue(t, u"BackupKeep"_s, keep);
    // What others put there: "Yedek Al"'s copies, the copy before "Eski Geçişleri Sil" (named
    // like a set's), a person's own file. None of them is the command's to remove.
    const QStringList others{u"DERNAMOYEDEK.GDB"_s, u"DERNAMOYEDEK1.GDB"_s,
                             u"DERNAMOYEDEK-20200101-000000.GDB"_s, u"notlar.txt"_s};
    for (const QString &name : others) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    const QMap<QString, QByteArray> before = contents(folder);
    WindowAndService holders;
    if (beside)
        QVERIFY(holders.start(t));

    QStringList made;
    for (int i = 0; i < runs; ++i) {
        const QStringList was = setFiles(folder, u"DERNAMOYEDEK"_s);
        const Velindo run = backup(t);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(journalLinesOnly(run.err), qPrintable(run.err));
        QCOMPARE(run.err.contains(warning), true);
        for (const QString &name : setFiles(folder, u"DERNAMOYEDEK"_s)) {
            if (!was.contains(name) && !made.contains(name))
                made << name;
        }
    }
    QCOMPARE(made.size(), runs);
    QStringList expected = made.mid(runs - left);
    expected << u"DERNAMOYEDEK-20200101-000000.GDB"_s;
    expected.sort();
    QCOMPARE(setFiles(folder, u"DERNAMOYEDEK"_s), expected);
    QCOMPARE(setFiles(folder, u"DERNAMOYEDEK1"_s).size(), left);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(digest(QDir(folder).filePath(it.key())) == it.value(), qPrintable(it.key()));
    if (beside)
        QVERIFY(holders.stillRanAndStop());
}

void TestScheduledBackup::aFailedSetRemovesNothing()
{
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    const QString folder = m_short->path() + u"/Yedek"_s;
    QVERIFY(prepare(t, folder));
    setValue(t, u"BackupKeep"_s, u"1"_s);
    const Velindo first = backup(t);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    const QMap<QString, QByteArray> kept = contents(folder);

    // The institution copy spoilt: the next set cannot be whole.
    QFile copy(t.folder() + u"/DERNAMO1.GDB"_s);
    QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write(QByteArray(8192, 'x'));
    copy.close();
    const Velindo second = backup(t);
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(journalLinesOnly(second.err), qPrintable(second.err));
    QVERIFY2(second.err.contains(u"<3>Yedekleme tamamlanamadı"_s), qPrintable(second.err));
    QVERIFY2(!second.err.contains(u"Eski yedek silindi"_s), qPrintable(second.err));
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (it.key() != ScheduledBackup::listFileName())
            QVERIFY2(digest(QDir(folder).filePath(it.key())) == it.value(), qPrintable(it.key()));
    }
    // The half set made is the command's too: the next whole set takes it away with the first.
    QCOMPARE(setFiles(folder, u"DERNAMOYEDEK"_s).size(), 2);
    QVERIFY(QFile::remove(t.folder() + u"/DERNAMO1.GDB"_s));
    const Velindo third = backup(t);
    QVERIFY2(third.exitCode == 0, qPrintable(third.err));
    QCOMPARE(setFiles(folder, u"DERNAMOYEDEK"_s).size(), 1);
    QCOMPARE(setFiles(folder, u"DERNAMOYEDEK1"_s).size(), 0);
}

void TestScheduledBackup::refusesAFolderItCannotWrite_data()
{
    QTest::addColumn<QString>("to"); // @ the test's folder; empty: no --to
    QTest::addColumn<QString>("institutionFolder");
    QTest::addColumn<QString>("said");
    QTest::newRow("--to a missing folder")
        << u"@/yok"_s << u"@/Yedek"_s << u"(böyle bir klasör yok)"_s;
    QTest::newRow("--to a file") << u"@/dosya.txt"_s << u"@/Yedek"_s
                                 << u"(bu bir klasör değil, bir dosya)"_s;
    // Root may write where the rights say no: there /proc stands for a folder nobody writes.
    QTest::newRow("--to a folder not writable")
        << (::geteuid() == 0 ? u"/proc/self"_s : u"@/salt-okunur"_s) << u"@/Yedek"_s
        << u"(bu klasöre yazma izni yok)"_s;
    QTest::newRow("no --to, no folder in the institution")
        << QString() << QString() << u"Yedek alma işlemi için lütfen Genel Tanımlar"_s;
    QTest::newRow("no --to, the institution's folder two levels down")
        << QString() << u"@/yok/Yedek"_s << u"(böyle bir klasör yok)"_s;
}

void TestScheduledBackup::refusesAFolderItCannotWrite()
{
    QFETCH(QString, to);
    QFETCH(QString, institutionFolder);
    QFETCH(QString, said);
    TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.errorText()));
    const QString place = m_short->path();
    to.replace(u'@', place);
    institutionFolder.replace(u'@', place);
    QVERIFY(t.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI, TEL3) VALUES (1, 'VELİNDO', ?)"_s,
                   {institutionFolder}));
    QFile file(place + u"/dosya.txt"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString readOnly = place + u"/salt-okunur"_s;
    QVERIFY(QDir().mkdir(readOnly));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    const QMap<QString, QByteArray> before = contents(place);
    const QMap<QString, QByteArray> dataBefore = contents(t.folder());

    const Velindo run = backup(t, to.isEmpty() ? QStringList{} : QStringList{u"--to"_s, to});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(u"<3>Yedek alınmadı: "_s) && run.err.contains(said),
             qPrintable(run.err));
    QVERIFY2(journalLinesOnly(run.err), qPrintable(run.err));
    QCOMPARE(contents(place), before);
    QCOMPARE(contents(t.folder()), dataBefore);
    QVERIFY(QDir(readOnly).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestScheduledBackup)
#include "tst_scheduledbackup.moc"
