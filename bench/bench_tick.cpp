// The live passage path on the real cycle: one identification presented at an emulated ZKTeco
// terminal, then one polling tick (read, journal, clear, decision, row, feedback), against a bare
// single-row insert and commit prepared once on the same file; and the renewal of the lease on
// the terminals that the passage worker writes before each tick.
//
//   bench_tick [--passages N] [--rows N] [--engine both|classic|super] [--rounds N]
//
// "classic" runs the embedded engine as the program does (Classic mode, so that several processes
// share the file), "super" in Firebird's default mode (one process holds the file alone). The mode
// belongs to a whole process, so "both", the default, runs the two one after the other in
// processes of their own, each on a database of its own, `--rounds` times in turn, and adds the
// ratio of their ticks.
//
// With VELINDO_BENCH_NO_SERIALS=1 the terminal numbers no records, so the journal matches them
// by their values (the path of a terminal without serials) instead of by serial and key.
//
// The pages each kind of work had the engine write are counted beside the times. The seeded
// database of --rows passages is made once in VELINDO_BENCH_DATA (default ~/.cache/velindo-bench)
// and copied for each run.
//
// Prints table rows "| what | measured | goal |" for scripts/bench (those of Classic mode, and the
// tick and page writes of Super mode).

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchPoller.h"
#include "Clock.h"
#include "DataModule.h"
#include "Emulator.h"
#include "FirebirdEnvironment.h"
#include "LivePathBench.h"
#include "PassageLease.h"
#include "PassagePoller.h"
#include "PreparedStatements.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

using namespace LivePathBench;

namespace {

const auto kMeanLine = u"mean tick ms: "_s;
const auto kRatioLine = u"ratio: "_s;

// Pages this connection had the engine write to the database file: with forced writes each one
// is a synchronous write. Counted for the connection, which every part of the bench shares,
// because a Classic engine keeps no figures for the whole database. -1 when the monitoring
// tables cannot be read.
qint64 pageWrites(PreparedStatements &statements)
{
    UnitOfWork uow(statements, UnitOfWork::ReadingOnly{});
    QList<QVariantList> rows;
    if (!uow.fetch(u"SELECT S.MON$PAGE_WRITES FROM MON$IO_STATS S JOIN MON$ATTACHMENTS A"
                   " ON A.MON$STAT_ID = S.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID ="
                   " CURRENT_CONNECTION"_s,
                   {}, 1, &rows)
        || rows.isEmpty())
        return -1;
    return rows.first().value(0).toLongLong();
}

// A copy at `target` of a database seeded with `rows` passages. The seeded file is made once in
// VELINDO_BENCH_DATA (default ~/.cache/velindo-bench) and copied from there while closed:
// seeding a million rows takes minutes, copying the file seconds.
bool seededCopy(const QString &target, int rows)
{
    const QString folder = qEnvironmentVariable("VELINDO_BENCH_DATA",
                                                QDir::homePath() + u"/.cache/velindo-bench"_s)
                           + u"/tick-%1"_s.arg(rows);
    const QString made = folder + u"/DERNAMO.GDB"_s;
    if (!QFile::exists(made)) {
        const QString making = folder + u"/DERNAMO.olusturuluyor"_s;
        QFile::remove(making);
        if (!QDir().mkpath(folder))
            return false;
        {
            QSqlDatabase db = createBenchDatabase(making, out());
            if (!db.isOpen() || !seed(db, rows))
                return false;
            db.close();
        }
        QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
        if (!QFile::rename(making, made))
            return false;
    }
    return QFile::copy(made, target);
}

// One engine's run; `engine` is "classic" or "super".
int measure(int passages, int rows, const QString &engine)
{
    FeedbackTerminal terminal;
    if (!terminal.start())
        return 1;
    if (qEnvironmentVariableIntValue("VELINDO_BENCH_NO_SERIALS") == 1)
        terminal.dropSerials();
    const quint16 port = terminal.port();

    QTemporaryDir dir(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"DataFolder"_s, dir.path());
    settings.sync();
    QString error;
    if (engine == u"classic"_s && !FirebirdEnvironment::prepare(settings.databasePath(), &error)) {
        out() << error << Qt::endl;
        return 1;
    }
    if (!seededCopy(settings.databasePath(), rows)) {
        out() << "the seeded database cannot be made or copied" << Qt::endl;
        return 1;
    }
    {
        QSqlDatabase db = openBenchDatabase(settings.databasePath(), out());
        if (!db.isOpen() || !addTerminal(db, 1, port, u"ZKSOFTWARE"_s))
            return 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    BenchPoller live(settings);
    if (!live.start(&error)) {
        out() << error << Qt::endl;
        return 1;
    }
    DataModule &dm = live.dm;
    const Clock &clock = live.clock;
    PassagePoller &poller = *live.poller;
    PreparedStatements bareStatements([&dm] { return dm.database(); });

    PassageLease lease([&dm] { return dm.database(); }, PassageLease::Role::Service, u"1"_s);
    if (!lease.claim()) {
        out() << lease.errorText() << Qt::endl;
        return 1;
    }
    std::vector<double> bare, tick, toFeedback, renewal;
    // Page writes of each kind of work, counted around its blocks.
    qint64 bareWrites = 0, tickWrites = 0, renewalWrites = 0;
    qint64 writesBefore = pageWrites(bareStatements);
    const auto writesSince = [&] {
        const qint64 now = pageWrites(bareStatements);
        const qint64 delta = now - writesBefore;
        writesBefore = now;
        return delta;
    };
    int failures = 0;
    int bareNumber = 2000000000;
    const QDateTime base = clock.now();
    // Blocks of each kind in turn, so that both see the same state of the disk.
    constexpr int block = 50;
    for (int done = 0; done < passages; done += block) {
        const int n = std::min(block, passages - done);
        for (int i = 0; i < n; ++i) {
            const double insertMs = bareInsertMs(bareStatements, &bareNumber);
            if (insertMs < 0)
                ++failures;
            else
                bare.push_back(insertMs);
        }
        bareWrites += writesSince();
        for (int i = 0; i < n; ++i) {
            QElapsedTimer renewing;
            renewing.start();
            if (!lease.claim())
                ++failures;
            renewal.push_back(double(renewing.nsecsElapsed()) / 1e6);
        }
        renewalWrites += writesSince();
        for (int i = 0; i < n; ++i) {
            PresentRequest request;
            request.user = QString::number(1 + (done + i) * 7 % 2000);
            request.inOut = (done + i) % 3 == 2 ? 1 : 0;
            request.setTime(base.addSecs(-(passages - done - i)));
            const bool presented = terminal.present(request);
            const qint64 before = terminal.nowNs();
            if (!presented || !poller.tick())
                ++failures;
            const qint64 after = terminal.nowNs();
            const qint64 feedback = terminal.lastFeedbackNs();
            tick.push_back(double(after - before) / 1e6);
            if (feedback > before)
                toFeedback.push_back(double(feedback - before) / 1e6);
            else
                ++failures;
        }
        tickWrites += writesSince();
    }
    const double ratio = mean(bare) / mean(tick);
    const QString mode = engine == u"classic"_s ? u"Classic mode (the program's)"_s
                                                : u"Super mode"_s;
    row(u"Tick per passage, %1 (%2 passages, %3 rows): bare insert+commit %4 / tick %5"_s.arg(mode)
            .arg(passages)
            .arg(rows)
            .arg(ms(mean(bare)), ms(mean(tick))),
        QString::number(ratio, 'f', 2), u"≥ 0.7"_s);
    const double n = double(passages);
    row(u"Page writes per passage, %1: bare insert+commit %2 / tick %3 (lease renewal %4)"_s
            .arg(mode)
            .arg(double(bareWrites) / n, 0, 'f', 1)
            .arg(double(tickWrites) / n, 0, 'f', 1)
            .arg(double(renewalWrites) / n, 0, 'f', 1),
        QString::number(double(bareWrites) / double(std::max<qint64>(1, tickWrites)), 'f', 2),
        u"—"_s);
    row(u"Record to feedback at the emulator, p99 (median %1)"_s.arg(
            ms(percentile(toFeedback, 0.5))),
        ms(percentile(toFeedback, 0.99)), u"≤ 20 ms"_s);
    row(u"Lease renewal per tick, one short write: median %1, p99 %2; share of the tick"_s
            .arg(ms(percentile(renewal, 0.5)), ms(percentile(renewal, 0.99))),
        u"%1 %"_s.arg(100.0 * mean(renewal) / mean(tick), 0, 'f', 1), u"one write"_s);
    // The window's own figures, with the tick on the passage worker, are bench_window's.
    row(u"Longest poller tick (on the passage worker's thread, not the window's)"_s,
        ms(percentile(tick, 1.0)), u"—"_s);
    out() << kMeanLine << mean(tick) << Qt::endl;
    if (failures)
        out() << "failures: " << failures << Qt::endl;
    return failures ? 1 : 0;
}

// Both engines, each in a process of its own, `rounds` times in turn (the disk is shared with
// whatever else the machine does); the last Classic run's rows and the ratio of the medians.
int compareEngines(const QString &self, int passages, int rows, int rounds)
{
    std::vector<double> meanMs[2];
    const QString engines[2] = {u"super"_s, u"classic"_s};
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.start(self, {u"--engine"_s, engines[k], u"--passages"_s, QString::number(passages),
                             u"--rows"_s, QString::number(rows)});
            if (!run.waitForFinished(-1) || run.exitCode() != 0) {
                out() << engines[k] << ": " << run.readAllStandardOutput() << Qt::endl;
                return 1;
            }
            const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n');
            for (const QString &line : lines) {
                if (line.startsWith(kMeanLine))
                    meanMs[k].push_back(line.mid(kMeanLine.size()).toDouble());
                else if (!line.isEmpty())
                    out() << (round == rounds - 1 && (k == 1 || line.contains(u"Super mode"_s))
                                  ? line
                                  : engines[k] + u": "_s + line)
                          << Qt::endl;
            }
        }
    }
    const double super = percentile(meanMs[0], 0.5);
    const double classic = percentile(meanMs[1], 0.5);
    row(u"Tick, Classic mode (the program's) / Super mode, median of %1 runs each: %2 / %3"_s
            .arg(rounds)
            .arg(ms(classic), ms(super)),
        QString::number(classic / super, 'f', 2), u"—"_s);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption engineOption(u"engine"_s, u"both, classic or super"_s, u"MODE"_s,
                                          u"both"_s);
    const QCommandLineOption roundsOption(u"rounds"_s, u"runs of each engine with both"_s, u"N"_s,
                                          u"3"_s);
    parser.addOptions({engineOption, roundsOption});
    const auto [passages, rows] = sizesFrom(app, parser);
    const QString engine = parser.value(engineOption);
    if (engine == u"both"_s)
        return compareEngines(QCoreApplication::applicationFilePath(), passages, rows,
                              std::max(1, parser.value(roundsOption).toInt()));
    if (engine != u"classic"_s && engine != u"super"_s) {
        out() << "--engine: both, classic or super" << Qt::endl;
        return 1;
    }
    return measure(passages, rows, engine);
}
