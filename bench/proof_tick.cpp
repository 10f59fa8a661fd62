// What one polling tick costs the thread that runs it, with eight terminals: all idle; then one
// of them silent (it takes requests and never answers), which may cost one request timeout and
// never more, while it is tried again in the background without holding up the others.
//
//   proof_tick [--ticks N]
//
// Prints one line.

#include "FixedClock.h"
#include "ProofRig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

using namespace ProofRig;

namespace {
struct Times
{
    QList<qint64> ms;
    qint64 median() const
    {
        QList<qint64> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted[sorted.size() / 2];
    }
    qint64 max() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Eight terminals of `kind`: the ZKTeco cycle reads slots 1 to 4, the SmackBio cycle 1 to 6;
// the reconnection keeps all eight. False when a tick waited more than one timeout.
bool measureKind(Kind kind, int ticks, QTextStream &out)
{
    TestDatabase db;
    EmulatorHost emulator;
    QList<EmulatedTerminalConfig> configs;
    const QString family = kind == Kind::SmackBio ? u"smackbio"_s : u"zk"_s;
    for (int k = 1; k <= 8; ++k)
        configs.append({u"t%1"_s.arg(k), family, QHostAddress::LocalHost, 0});
    QList<quint16> ports;
    if (emulator.start(configs, QString())) {
        for (int k = 0; k < 8; ++k)
            ports.append(emulator.port(k));
    }
    if (ports.size() != 8 || !seed(db, kind, ports)) {
        out << "set-up failed " << db.errorText();
        return false;
    }
    FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
    Polling polling;
    QString error;
    const TerminalTimeouts timeouts;
    if (!polling.start(db.settings(), kind, clock, timeouts, &error)) {
        out << error;
        return false;
    }
    // Between ticks the silent terminal's attempts run their course in real time.
    const auto measure = [&](int n, int pauseMs) {
        Times times;
        for (int i = 0; i < n; ++i) {
            QThread::msleep(quint64(pauseMs));
            clock.set(clock.now().addMSecs(1500));
            QElapsedTimer timer;
            timer.start();
            polling.tick();
            times.ms.append(timer.elapsed());
        }
        return times;
    };
    measure(3, 0); // warm
    const Times idle = measure(ticks, 0);

    EmulatorFaults silent;
    silent.delayMs = 3'600'000;
    emulator.setFaults(2, silent); // slot 3, one the cycle reads
    const Times withSilent = measure(ticks, 250);
    const int attempts = polling.reconnector->attempts(2);
    polling.reconnector->waitForAttempts();
    Times after = withSilent;
    after.ms.removeFirst();
    const int waited = int(std::count_if(withSilent.ms.begin(), withSilent.ms.end(),
                                         [&](qint64 ms) { return ms >= timeouts.requestMs; }));
    out << kindName(kind) << ": eight idle terminals median " << idle.median() << " ms, max "
        << idle.max() << " ms; one silent: first tick " << withSilent.ms.first()
        << " ms (request timeout " << timeouts.requestMs << " ms), then median " << after.median()
        << " ms, max " << after.max() << " ms over " << after.ms.size() << " ticks with "
        << attempts << " reconnect attempts; ticks that waited a timeout: " << waited;
    return waited <= 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    const QCommandLineOption ticksOption(u"ticks"_s, u"ticks per measurement"_s, u"N"_s, u"40"_s);
    parser.addOptions({ticksOption});
    parser.process(app);
    const int ticks = qMax(2, parser.value(ticksOption).toInt());
    out << "tick: ";
    const bool zk = measureKind(Kind::Zk, ticks, out);
    out << "; ";
    const bool smackBio = measureKind(Kind::SmackBio, ticks, out);
    out << Qt::endl;
    return zk && smackBio ? 0 : 1;
}
