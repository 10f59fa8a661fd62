// The live passage path as the main window runs it: the real window (offscreen) with its passage
// worker, one emulated ZKTeco terminal and seven registry rows whose terminals accept the
// connection and never answer. Measures the start (the window must keep turning while the
// connect-all waits for the dead ones), then per identification presented at the emulator one
// tick asked for by the window: the longest stretch the window's thread did not turn its event
// loop (showing the passage: grid, panel, photo, the persons inside), record to feedback at the
// emulator, and the time from the tick asked for to the passage shown against a bare single-row
// insert and commit prepared once on the same file.
//
//   bench_window [--passages N] [--rows N]
//
// Prints table rows "| what | measured | goal |" for scripts/bench.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchDialogs.h"
#include "BenchWindow.h"
#include "DataModule.h"
#include "Emulator.h"
#include "LivePathBench.h"
#include "LoopWatch.h"
#include "MainWindow.h"
#include "PassageTableModel.h"
#include "PreparedStatements.h"
#include "ProcessMemory.h"
#include "UnitOfWork.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

using namespace LivePathBench;

namespace {
// The process's resident memory now, in MiB.
double rssMiB()
{
    return double(ProcessMemory::rssKiB()) / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto [passages, rows] = sizesFrom(app);

    FeedbackTerminal terminal;
    const bool started = terminal.start();
    const quint16 port = terminal.port();
    QTcpServer silent; // the kernel completes the connection; nobody ever replies
    if (!started || !silent.listen(QHostAddress::LocalHost))
        return 1;

    QTemporaryDir dir(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"DataFolder"_s, dir.path());
    settings.sync();
    {
        QSqlDatabase db = createBenchDatabase(settings.databasePath(), out());
        bool made = db.isOpen() && seed(db, rows);
        // The live terminal first, as the registry's first row decides the family.
        for (int sira = 1; made && sira <= 8; ++sira)
            made = addTerminal(db, sira, sira == 1 ? port : silent.serverPort(),
                               sira <= 4 ? u"ZKSOFTWARE"_s : u"SMACKBIO"_s);
        if (!made)
            return 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    DataModule dm(settings);
    BenchDialogs dialogs;
    auto window = signedInBenchWindow(dm, dialogs, out());
    if (!window)
        return 1;
    window->pollTimer().stop();
    LoopWatch watch;
    QElapsedTimer startTime;
    // The start runs from the event loop, as the window's first show runs it.
    QTimer::singleShot(0, window.get(), [&] {
        window->pollTimer().stop();
        startTime.start();
        window->start();
        window->pollTimer().stop();
        QCoreApplication::exit();
    });
    watch.start();
    QApplication::exec();
    const double startMs = double(startTime.nsecsElapsed()) / 1e6;
    const double startBlockMs = watch.stopMs();
    if (dm.session().terminalFamily != TerminalFamily::ZkTeco) {
        out() << "the live terminal was not connected: " << dialogs.last << Qt::endl;
        return 1;
    }

    const double rssAtStart = rssMiB();
    PreparedStatements bareStatements([&dm] { return dm.database(); });
    std::vector<double> bare, tick, toFeedback, windowBlock;
    int failures = 0;
    int bareNumber = 2000000000;
    const QDateTime base = QDateTime::currentDateTime();
    // Every passage shown, each once: counted as rows come on top, the grid holding a bounded
    // number of them.
    int shown = 0;
    QObject::connect(window->passageModel(), &QAbstractItemModel::rowsInserted,
                     [&shown](const QModelIndex &, int first, int last) {
                         if (first == 0)
                             shown += last - first + 1;
                     });
    QEventLoop waiting;
    QObject::connect(window.get(), &MainWindow::passageWorkEnded, &waiting, &QEventLoop::quit);
    // Two passes: the first times the tick and the feedback with the window's loop left alone,
    // the second watches the loop, whose timer keeps it spinning and would slow the first's.
    int presentedCount = 0;
    const auto presentNext = [&] {
        PresentRequest request;
        request.user = QString::number(1 + presentedCount * 7 % 2000);
        request.inOut = presentedCount % 3 == 2 ? 1 : 0;
        request.setTime(base.addSecs(-(2 * passages - presentedCount)));
        ++presentedCount;
        return terminal.present(request);
    };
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
        for (int i = 0; i < n; ++i) {
            if (!presentNext())
                ++failures;
            const qint64 before = terminal.nowNs();
            window->pollTick();
            waiting.exec();
            const qint64 after = terminal.nowNs();
            const qint64 feedback = terminal.lastFeedbackNs();
            tick.push_back(double(after - before) / 1e6);
            if (feedback > before)
                toFeedback.push_back(double(feedback - before) / 1e6);
            else
                ++failures;
        }
    }
    const double rssHalfway = rssMiB();
    for (int i = 0; i < passages; ++i) {
        if (!presentNext())
            ++failures;
        watch.start();
        window->pollTick();
        waiting.exec();
        windowBlock.push_back(watch.stopMs());
    }
    const double rssAtEnd = rssMiB();
    const int held = window->passageModel()->rowCount();
    window.reset();

    row(u"Window at start, 7 of 8 terminals dead: longest stretch its thread did not turn (start"
        " %1)"_s.arg(ms(startMs)),
        ms(startBlockMs), u"never frozen (≤ 16 ms)"_s);
    // The tick's own ratio is bench_tick's: the worker runs the same poller tick.
    row(u"Window's tick asked to passage shown (%1 passages, %2 rows): mean %3, bare insert+commit"
        " %4"_s.arg(passages)
            .arg(rows)
            .arg(ms(mean(tick)), ms(mean(bare))),
        QString::number(mean(bare) / mean(tick), 'f', 2), u"— (tick alone: bench_tick)"_s);
    row(u"Window's record to feedback at the emulator, p99 (median %1)"_s.arg(
            ms(percentile(toFeedback, 0.5))),
        ms(percentile(toFeedback, 0.99)), u"≤ 20 ms"_s);
    row(u"Window thread's longest block per tick (median %1, p99 %2)"_s
            .arg(ms(percentile(windowBlock, 0.5)), ms(percentile(windowBlock, 0.99))),
        ms(percentile(windowBlock, 1.0)), u"≤ 16 ms"_s);
    row(u"Window's memory over %1 passages: RSS after start %2 MiB, halfway %3 MiB, grid rows"
        " held %4"_s.arg(2 * passages)
            .arg(rssAtStart, 0, 'f', 1)
            .arg(rssHalfway, 0, 'f', 1)
            .arg(held),
        u"%1 MiB"_s.arg(rssAtEnd, 0, 'f', 1),
        u"bounded (rows ≤ %1)"_s.arg(PassageTableModel::kMostRows));
    if (shown < 2 * passages)
        out() << "shown: " << shown << " of " << 2 * passages << Qt::endl;
    if (failures)
        out() << "failures: " << failures << Qt::endl;
    return failures ? 1 : 0;
}
