// A person at the turnstile: an identification presented at the emulated terminal, to the
// feedback (the turnstile opened or kept shut) received there, through the real window
// (offscreen), its passage worker and the terminal's notice that a record waits. The window's
// polling timer runs as always (1500 ms); the presentations come at random moments between its
// ticks, as people do. A second pass does the same beside a terminal that sends 10,000 notices a
// second with nothing behind them.
//
//   bench_wake [--passages N] [--rows N] [--old-terminals]
//
// --old-terminals plays terminals that send no notices, as before them: the timer alone.
//
// Prints table rows "| what | measured | goal |" for scripts/bench.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchDialogs.h"
#include "BenchWindow.h"
#include "DataModule.h"
#include "LivePathBench.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

using namespace Qt::StringLiterals;
using namespace LivePathBench;

namespace {
// Turns the window's loop for `ms`.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Turns the window's loop until the terminal took feedback after `sinceNs`; its time in ms, or
// negative after 5 s without.
double feedbackMs(FeedbackTerminal &terminal, qint64 sinceNs)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (terminal.lastFeedbackNs() > sinceNs || terminal.nowNs() - sinceNs > 5'000'000'000)
            loop.quit();
    });
    check.start();
    loop.exec();
    const qint64 at = terminal.lastFeedbackNs();
    return at > sinceNs ? double(at - sinceNs) / 1e6 : -1;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption oldTerminals(u"old-terminals"_s, u"terminals send no notices"_s);
    parser.addOption(oldTerminals);
    const auto [passages, rows] = sizesFrom(app, parser);

    FeedbackTerminal terminal, flooding;
    if (!terminal.start() || !flooding.start())
        return 1;
    if (parser.isSet(oldTerminals)) {
        EmulatorFaults old;
        old.noNotices = true;
        terminal.setFaults(old);
    }
    QTemporaryDir dir(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"DataFolder"_s, dir.path());
    settings.sync();
    {
        QSqlDatabase db = createBenchDatabase(settings.databasePath(), out());
        if (!db.isOpen() || !seed(db, rows) || !addTerminal(db, 1, terminal.port(), u"ZKSOFTWARE"_s)
            || !addTerminal(db, 2, flooding.port(), u"ZKSOFTWARE"_s))
            return 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    DataModule dm(settings);
    BenchDialogs dialogs;
    auto window = signedInBenchWindow(dm, dialogs, out());
    if (!window)
        return 1;
    window->start();
    if (dm.session().terminalFamily != TerminalFamily::ZkTeco) {
        out() << "the terminals were not connected: " << dialogs.last << Qt::endl;
        return 1;
    }
    idle(200);

    int failures = 0;
    int presented = 0;
    const QDateTime base = QDateTime::currentDateTime();
    QRandomGenerator random(20270105);
    int ticks = 0;
    QObject::connect(window.get(), &MainWindow::passageWorkEnded, [&ticks] { ++ticks; });
    // Between 150 and 450 ms apart: every phase of the 1500 ms timer is met.
    const auto pass = [&](int count) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            idle(150 + int(random.bounded(300)));
            PresentRequest request;
            request.user = QString::number(1 + presented * 7 % 2000);
            request.inOut = presented % 3 == 2 ? 1 : 0;
            request.setTime(base.addSecs(-(2 * passages - presented)));
            ++presented;
            const qint64 before = terminal.nowNs();
            if (!terminal.present(request)) {
                ++failures;
                continue;
            }
            const double ms = feedbackMs(terminal, before);
            if (ms < 0)
                ++failures;
            else
                times.push_back(ms);
        }
        return times;
    };
    const std::vector<double> plain = pass(passages);
    EmulatorFaults flood;
    flood.noticeFlood = 10'000;
    flooding.setFaults(flood);
    idle(200);
    ticks = 0;
    QElapsedTimer floodTime;
    floodTime.start();
    const std::vector<double> beside = pass(std::max(1, passages / 2));
    const double ticksPerSecond = ticks * 1000.0 / double(std::max<qint64>(1, floodTime.elapsed()));
    flooding.setFaults({});
    window.reset();

    row(u"Presentation at the emulator to feedback there, window and worker, timer 1500 ms (%1"
        " presentations): p99 (median %2)"_s.arg(plain.size())
            .arg(ms(percentile(plain, 0.5))),
        ms(percentile(plain, 0.99)), u"≤ 50 ms (median ≤ 15 ms)"_s);
    row(u"The same beside a terminal sending 10,000 empty notices a second (%1 presentations,"
        " %2 ticks a second): p99 (median %3)"_s.arg(beside.size())
            .arg(ticksPerSecond, 0, 'f', 1)
            .arg(ms(percentile(beside, 0.5))),
        ms(percentile(beside, 0.99)), u"≤ 50 ms"_s);
    if (failures)
        out() << "failures: " << failures << Qt::endl;
    return failures ? 1 : 0;
}
