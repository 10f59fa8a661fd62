// What the terminal health page costs: a clock read and a "Saati Eşitle" against the emulator,
// and one read of a terminal that stays silent (bounded by the request timeout).
#include "Clock.h"
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "RegistryRow.h"
#include "TerminalHealth.h"
#include "TerminalSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Times repeated clock reads, then repeated clock settings, and last one of each against a
// terminal that no longer answers in time. The silent part comes last because its fault setting
// would slow the loops before it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The single optional argument is the number of repetitions, used for both loops.
    const int reads = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    QTextStream out(stdout);
    EmulatorHost emulator;
    // Port 0 lets the system choose a free port; emulator.port() tells which one when connecting.
    if (!emulator.start({{u"zk"_s, u"zk"_s, QHostAddress::LocalHost, 0}}, QString()))
        return 1;
    Clock clock;
    TerminalSet terminals([](int) { return std::make_unique<NetworkZkTerminal>(); },
                          [](int) { return std::make_unique<NetworkSmackBioTerminal>(); });
    if (!terminals.zk(1)->ConnectNetwork(u"127.0.0.1"_s, emulator.port()))
        return 1;
    TerminalHealthStats stats(clock);
    TerminalHealth health(terminals, stats, clock);
    health.setClockReadsAllowed(true);
    RegistryRow row;
    // Must equal the number under which the terminal was connected above, since the row is what
    // the health calls are given.
    row.sira = 1;
    row.password = u"ZKSOFTWARE"_s;
    QString error;

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < reads; ++i) {
        if (!health.measureDrift(row, &error))
            return 1;
    }
    // Nanoseconds over 1e3 give microseconds, then divided by the repetitions: 500 ms for 1000
    // reads is 500 us each.
    out << "clock read: " << double(timer.nsecsElapsed()) / 1e3 / reads << " us each over " << reads
        << " reads\n";
    timer.restart();
    for (int i = 0; i < reads; ++i) {
        if (!health.setClock(row, &error))
            return 1;
    }
    out << "Saati Eşitle (set and read again): " << double(timer.nsecsElapsed()) / 1e3 / reads
        << " us each\n";

    EmulatorFaults faults;
    // A reply held back for a minute looks like silence to the caller, whose own timeout ends the
    // wait first.
    faults.delayMs = 60'000;
    emulator.setFaults(0, faults);
    timer.restart();
    // The result is not tested, as failure is the expected outcome; the error text is printed with
    // the time.
    health.measureDrift(row, &error);
    out << "silent terminal: " << timer.elapsed() << " ms (" << error << ")\n";
    timer.restart();
    // Still against the silent terminal, to show what a setting costs right after a failed read.
    health.setClock(row, &error);
    out << "then Saati Eşitle: " << timer.elapsed() << " ms\n";
    return 0;
}
