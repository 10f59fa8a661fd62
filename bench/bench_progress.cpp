// What the progress strip costs work that holds the window's thread, and how long the window
// goes without its event loop: a job of N steps of W microseconds of work each, reporting every
// step, once with a Progress no one watches and once through a strip in a shown window.
//
//   bench_progress [--steps N] [--work-us W]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "ProgressStrip.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Busy work the compiler cannot drop, for about `us` microseconds.
void work(qint64 us)
{
    QElapsedTimer t;
    t.start();
    volatile quint64 sink = 0;
    while (t.nsecsElapsed() < us * 1000)
        sink = sink + 1;
}

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    const QCommandLineOption stepsOption(u"steps"_s, u"steps of the job"_s, u"N"_s, u"20000"_s);
    const QCommandLineOption workOption(u"work-us"_s, u"work per step"_s, u"W"_s, u"100"_s);
    parser.addOptions({stepsOption, workOption});
    parser.addHelpOption();
    parser.process(app);
    const qint64 steps = std::max(1, parser.value(stepsOption).toInt());
    const qint64 workUs = std::max(0, parser.value(workOption).toInt());

    const auto job = [&](const Progress &progress) {
        for (qint64 i = 1; i <= steps; ++i) {
            work(workUs);
            progress.report(i, steps);
        }
    };
    QElapsedTimer t;
    t.start();
    job(Progress());
    const double bareMs = double(t.nsecsElapsed()) / 1e6;

    QWidget window;
    auto *strip = new ProgressStrip(u"İşlem Durumu"_s, ProgressStrip::Shown::WhileRunning, false,
                                    &window);
    (new QVBoxLayout(&window))->addWidget(strip);
    window.resize(400, 60);
    window.show();
    PaintCounter counter;
    strip->bar()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;

    // A timer due every millisecond, as busy as the window gets: its gaps are the window's.
    qint64 turns = 0;
    qint64 longestGapNs = 0;
    QElapsedTimer sinceTurn;
    QTimer turn;
    turn.setInterval(1);
    turn.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        ++turns;
        longestGapNs = std::max(longestGapNs, sinceTurn.nsecsElapsed());
        sinceTurn.start();
    });
    turn.start();
    sinceTurn.start();
    t.start();
    strip->run(job);
    const double stripMs = double(t.nsecsElapsed()) / 1e6;
    turn.stop();

    out << Qt::fixed << qSetRealNumberPrecision(1);
    out << "job of " << steps << " steps of " << workUs << " us: " << bareMs << " ms unwatched, "
        << stripMs << " ms through the strip (+" << 100.0 * (stripMs - bareMs) / bareMs
        << " %); timer turns " << turns << ", longest gap " << double(longestGapNs) / 1e6
        << " ms, bar painted " << counter.paints << " times" << Qt::endl;
    return 0;
}
