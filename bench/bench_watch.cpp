// A desk watching another process record the passages: the real window (offscreen) on a local
// file shared in Classic mode, the lease on the terminals held by a holder on a connection of its
// own that renews it as a service does. Measures, per passage committed by a writer connection
// (numbered largest plus 1, as the program numbers them), the time from just before the commit
// to the row on top of the watching window's grid; then the CPU the watching window costs at
// idle, measured with getrusage in a window process of its own over 30 s while the holder goes on
// renewing.
//
//   bench_watch [--passages N] [--rows N] [--idle-seconds N]
//
// Prints table rows "| what | measured | goal |" for scripts/bench.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchDialogs.h"
#include "DataModule.h"
#include "FirebirdEnvironment.h"
#include "LivePathBench.h"
#include "LoopWatch.h"
#include "MainWindow.h"
#include "MainWindowWiring.h"
#include "PassageLease.h"
#include "PassageTableModel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace LivePathBench;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it held.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QEventLoop turn;
        QTimer::singleShot(1, &turn, &QEventLoop::quit);
        turn.exec();
    }
    return true;
}

// Runs the event loop for `ms`, asleep while nothing happens.
void runFor(int ms)
{
    QEventLoop idle;
    QTimer::singleShot(ms, &idle, &QEventLoop::quit);
    idle.exec();
}

// The window of this desk, signed in, on `settings`' database, once it watches the holder.
std::unique_ptr<MainWindow> watchingWindow(DataModule &dm, BenchDialogs &dialogs)
{
    QString error;
    if (!dm.open(&error)) {
        out() << error << Qt::endl;
        return nullptr;
    }
    auto window = MainWindowWiring::create(dm, dialogs, [&dm](QWidget *) {
        dm.session().loginAccepted = true;
        dm.session().activeInstitutionCode = u"1"_s;
    });
    if (!window->start())
        return nullptr;
    auto *holder = window->statusBar()->findChild<QLabel *>(u"terminalHolderLabel"_s);
    if (!runUntil([holder] { return holder->text().startsWith(u"Turnikeler: servis"_s); }, 20000)) {
        out() << "the window does not see the holder: " << holder->text() << Qt::endl;
        return nullptr;
    }
    return window;
}

// The idle part, in a process of its own: the window watches for `seconds`; prints the share of
// one core it used.
int idleWindow(const QString &settingsFile, int seconds)
{
    AppSettings settings(settingsFile);
    QString error;
    if (!FirebirdEnvironment::prepare(settings.databasePath(), &error)) {
        out() << error << Qt::endl;
        return 1;
    }
    DataModule dm(settings);
    BenchDialogs dialogs;
    const auto window = watchingWindow(dm, dialogs);
    if (!window)
        return 1;
    // The start's own work settles first.
    runFor(3000);
    QElapsedTimer wall;
    wall.start();
    const double before = cpuSeconds();
    runFor(seconds * 1000);
    const double used = cpuSeconds() - before;
    out() << "idle-cpu " << used << ' ' << double(wall.elapsed()) / 1000.0 << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption idleOption(u"idle-seconds"_s, u"idle measurement"_s, u"N"_s, u"30"_s);
    const QCommandLineOption childOption(u"idle-window"_s, u"(internal)"_s, u"SETTINGS"_s);
    parser.addOptions({idleOption, childOption});
    const Sizes sizes = sizesFrom(app, parser);
    const int idleSeconds = std::max(1, parser.value(idleOption).toInt());
    if (parser.isSet(childOption))
        return idleWindow(parser.value(childOption), idleSeconds);

    QTemporaryDir dir(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"DataFolder"_s, dir.path());
    settings.sync();
    QString error;
    if (!FirebirdEnvironment::prepare(settings.databasePath(), &error)) {
        out() << error << Qt::endl;
        return 1;
    }
    {
        QSqlDatabase db = createBenchDatabase(settings.databasePath(), out());
        if (!db.isOpen() || !seed(db, sizes.rows))
            return 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    // The holder: a service's lease, renewed every tick as the service does.
    QSqlDatabase holderDb = openBenchDatabase(settings.databasePath(), out(), u"holder"_s);
    QSqlDatabase writer = openBenchDatabase(settings.databasePath(), out(), u"writer"_s);
    if (!holderDb.isOpen() || !writer.isOpen())
        return 1;
    PassageLease lease([] { return QSqlDatabase::database(u"holder"_s, false); },
                       PassageLease::Role::Service, u"1"_s);
    if (!lease.claim()) {
        out() << "the holder could not take the lease: " << lease.errorText() << Qt::endl;
        return 1;
    }
    QTimer renewal;
    QObject::connect(&renewal, &QTimer::timeout, [&lease] { lease.claim(); });
    renewal.start(1500);

    DataModule dm(settings);
    BenchDialogs dialogs;
    const auto window = watchingWindow(dm, dialogs);
    if (!window)
        return 1;
    runFor(2000);

    PassageTableModel &model = *window->passageModel();
    // One passage committed by the writer; the time from just before its commit to its row on
    // top of the grid, negative when it did not come within 5 s. With `loop`, the window
    // thread's longest stretch without turning its event loop from the commit on.
    const auto commitOne = [&](LoopWatch *loop, double *blockMs) -> double {
        // Passages come at random moments, as people do.
        runFor(20 + int(QRandomGenerator::global()->bounded(180)));
        if (!writer.transaction())
            return -1;
        qint64 sirakod = 0;
        {
            // Prepared inside the transaction, as the program's units of work do.
            QSqlQuery insert(writer);
            QSqlQuery number(writer);
            if (!insert.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD,"
                             " OGUNADI, GIDISTARIHI, GELISSAAT) VALUES ((SELECT COALESCE(MAX("
                             "SIRAKOD), 0) + 1 FROM ISLEM), CURRENT_DATE, 'Giriş', '7', 'Sabah',"
                             " CURRENT_DATE, CURRENT_TIME)"_s)
                || !number.exec(u"SELECT MAX(SIRAKOD) FROM ISLEM"_s) || !number.next()) {
                out() << insert.lastError().text() << number.lastError().text() << Qt::endl;
                return -1;
            }
            sirakod = number.value(0).toLongLong();
        }
        QElapsedTimer since;
        since.start();
        if (!writer.commit())
            return -1;
        if (loop)
            loop->start();
        const bool shown = runUntil(
            [&] {
                return model.rowCount() > 0
                       && model.value(0, PassageTableModel::Sirakod).toLongLong() == sirakod;
            },
            5000);
        const double ms = double(since.nsecsElapsed()) / 1e6;
        if (loop)
            *blockMs = loop->stopMs();
        return shown ? ms : -1;
    };
    std::vector<double> visible, windowBlock;
    int missed = 0;
    for (int i = 0; i < sizes.passages; ++i) {
        const double ms = commitOne(nullptr, nullptr);
        if (ms >= 0)
            visible.push_back(ms);
        else
            ++missed;
    }
    // A second pass watches the window's loop, whose timer keeps it spinning and would slow the
    // first's figures.
    LoopWatch loop;
    for (int i = 0; i < std::min(100, sizes.passages); ++i) {
        double blockMs = 0;
        if (commitOne(&loop, &blockMs) < 0)
            ++missed;
        windowBlock.push_back(blockMs);
    }

    // The idle window is another process; this one goes on renewing the lease meanwhile.
    QProcess idle;
    idle.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    idle.start(QCoreApplication::applicationFilePath(),
               {u"--idle-window"_s, settings.fileName(), u"--idle-seconds"_s,
                QString::number(idleSeconds)});
    runUntil([&idle] { return idle.state() == QProcess::NotRunning; }, (idleSeconds + 60) * 1000);
    const QStringList idleWords = QString::fromUtf8(idle.readAllStandardOutput())
                                      .split(u'\n')
                                      .filter(u"idle-cpu "_s)
                                      .value(0)
                                      .split(u' ');
    const double idleCpu = idleWords.size() == 3 ? idleWords.at(1).toDouble() : -1;
    const double idleWall = idleWords.size() == 3 ? idleWords.at(2).toDouble() : 0;

    out() << "watching window, Classic mode, " << sizes.rows << " passages in the log, "
          << visible.size() << " of " << sizes.passages << " shown in the first pass, " << missed
          << " in both passes not within 5 s" << Qt::endl;
    row(u"commit at the holder → row on top of a watching window, median"_s,
        ms(percentile(visible, 0.5)), u"≤ 100 ms"_s);
    row(u"commit at the holder → row on top of a watching window, p99"_s,
        ms(percentile(visible, 0.99)), u"≤ 1000 ms"_s);
    row(u"commit at the holder → row on top of a watching window, slowest"_s,
        ms(percentile(visible, 1.0)), u"—"_s);
    row(u"window thread's longest block while a watched passage is shown (median of passages)"_s,
        u"%1 (%2)"_s.arg(ms(percentile(windowBlock, 1.0)), ms(percentile(windowBlock, 0.5))),
        u"≤ 16 ms"_s);
    row(u"watching window at idle, CPU over %1 s"_s.arg(idleWall, 0, 'f', 1),
        idleCpu < 0 ? u"failed"_s
                    : u"%1 % of a core"_s.arg(100.0 * idleCpu / std::max(idleWall, 1.0), 0, 'f', 2),
        u"≤ 1 %"_s);
    renewal.stop();
    lease.release();
    holderDb.close();
    writer.close();
    return missed == 0 && idleCpu >= 0 ? 0 : 1;
}
