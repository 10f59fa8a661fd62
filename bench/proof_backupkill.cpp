// "Yedek Al" killed (SIGKILL) at random instants while passages are written: after every kill
// the next backup must be made, leave no part copy behind and validate. The backup runs in a
// process of its own (this program with --child) that writes passages on a second connection
// meanwhile, so a kill also lands while END BACKUP merges what was written during the copy.
//
//   proof_backupkill [--kills N] [--rows N]
//
// Prints one summary line: kills, backups that failed after a kill, part copies left, copies
// with validation errors (and warnings), backups that hung, and the median time of a backup. A
// hang (Firebird's lock table left locked by a process killed inside it) ends the run.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "ConsoleDialogs.h"
#include "DataModule.h"
#include "DatabaseBackup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);

// The backup of the settings file's database, with passages written beside it; exit 0 when made.
int child(const QString &settingsFile)
{
    AppSettings settings(settingsFile);
    DataModule dm(settings);
    QString error;
    if (!dm.open(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    dm.session().activeInstitutionCode = u"1"_s;
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> writer(QThread::create([&] {
        {
            QSqlDatabase db = openBenchDatabase(settings.databasePath(), out, u"writer"_s);
            QSqlQuery max(db);
            int next = max.exec(u"SELECT COALESCE(MAX(SIRAKOD), 0) FROM ISLEM"_s) && max.next()
                           ? max.value(0).toInt() + 1
                           : 1;
            max.finish();
            QSqlQuery insert(db);
            insert.prepare(u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIAD, KONU) VALUES (?, ?, ?)"_s);
            while (!stop && db.isOpen()) {
                insert.addBindValue(next++);
                insert.addBindValue(u"Geçiş"_s);
                insert.addBindValue(QString(300, u'ş'));
                if (!insert.exec())
                    break;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"writer"_s);
    }));
    writer->start();
    QString said;
    QTextStream sayings(&said);
    ConsoleDialogs dialogs(sayings);
    DatabaseBackup(dm, dialogs).run();
    stop = true;
    writer->wait();
    sayings.flush();
    out << said << Qt::flush;
    return said.startsWith(DatabaseBackup::doneText(QString())) ? 0 : 1;
}

QString gfixFindings(const QString &path)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(u"gfix"_s, {u"-v"_s, u"-full"_s, u"-user"_s, u"SYSDBA"_s, u"-password"_s,
                           u"rivepolta"_s, path});
    gfix.waitForFinished(600000);
    return QString::fromLocal8Bit(gfix.readAll()).trimmed();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{u"kills"_s, u"Kills."_s, u"N"_s, u"100"_s},
                       {u"rows"_s, u"Passages in the database."_s, u"N"_s, u"100000"_s},
                       {u"child"_s, u"Runs one backup."_s, u"SETTINGS"_s}});
    parser.process(app);
    if (parser.isSet(u"child"_s))
        return child(parser.value(u"child"_s));

    QTemporaryDir dir;
    const QString data = dir.filePath(u"data"_s);
    const QString backups = dir.filePath(u"Y"_s);
    QDir().mkpath(data);
    const QString settingsFile = dir.filePath(u"velindo.ini"_s);
    {
        AppSettings settings(settingsFile);
        settings.setValue(u"DataFolder"_s, data);
        settings.setValue(u"DatabasePath"_s, data + u"/DERNAMO.GDB"_s);
        settings.sync();
    }
    {
        QSqlDatabase db = createBenchDatabase(data + u"/DERNAMO.GDB"_s, out);
        if (!db.isOpen())
            return 1;
        {
            QSqlQuery q(db);
            q.prepare(u"INSERT INTO KOOPERATIF (BLGLKODU, TEL3) VALUES (1, ?)"_s);
            q.addBindValue(backups);
            q.exec();
            q.exec(
                u"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                u"INSERT INTO ISLEM (SIRAKOD, ILGILIKISIAD, KONU) VALUES (:I, 'Geçiş', "
                u"LPAD('', 300, 'x')); I = I + 1; END END"_s.arg(parser.value(u"rows"_s).toInt()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    QString said;
    int hung = 0;
    const auto backUp = [&](int killAfterMs) {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {u"--child"_s, settingsFile});
        run.waitForStarted();
        if (killAfterMs >= 0 && !run.waitForFinished(killAfterMs))
            ::kill(pid_t(run.processId()), SIGKILL);
        // A backup that does not end in two minutes hangs: it is ended and counted as failed.
        if (run.state() != QProcess::NotRunning && !run.waitForFinished(120000)) {
            ++hung;
            run.kill();
            run.waitForFinished(10000);
        }
        said = QString::fromUtf8(run.readAll());
        return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    };
    const auto clearBackups = [&] { QDir(backups).removeRecursively(); };
    // How long one backup takes, so the kills fall anywhere within one.
    std::vector<qint64> times;
    for (int i = 0; i < 3; ++i) {
        clearBackups();
        QElapsedTimer timer;
        timer.start();
        if (!backUp(-1)) {
            out << "proof_backupkill: a backup without a kill failed: " << said << Qt::endl;
            return 1;
        }
        times.push_back(timer.elapsed());
    }
    std::sort(times.begin(), times.end());
    const qint64 span = std::max<qint64>(times[1] * 3 / 2, 20);

    int kills = 0;
    int failed = 0, partsLeft = 0, errors = 0, warnings = 0;
    for (const int wanted = parser.value(u"kills"_s).toInt(); kills < wanted; ++kills) {
        clearBackups();
        backUp(int(QRandomGenerator::global()->bounded(span)));
        if (!backUp(-1))
            ++failed;
        if (hung) {
            ++kills;
            break;
        }
        partsLeft += int(QDir(backups).entryList({u".*"_s}, QDir::Files | QDir::Hidden).size());
        // "Summary of validation errors", then one count per kind found.
        const QStringList findings = gfixFindings(backups + u"/DERNAMOYEDEK.GDB"_s).split(u'\n');
        bool error = false, warning = false;
        for (const QString &line : findings.mid(1))
            (line.contains(u"warnings"_s) ? warning : error) = true;
        errors += error;
        warnings += warning && !error;
    }
    out << "proof_backupkill: " << kills << " kills within " << span << " ms of a " << times[1]
        << " ms backup, " << failed << " backups failed after a kill, " << partsLeft
        << " part copies left, " << errors << " copies with validation errors (" << warnings
        << " with warnings only), " << hung << " hung" << Qt::endl;
    return hung == 0 && failed == 0 && partsLeft == 0 && errors == 0 ? 0 : 1;
}
