// The soak: eight terminals played by the emulator program, polled every 1500 ms as the main
// window does, a passage presented every few seconds; the process's memory and open handles
// are sampled and must stay flat. The full proof is an hour (--minutes 60, by hand).
//
//   proof_soak [--minutes M] [--passage-ms MS]
//
// Prints one line: passages presented and recorded, RSS and handles at the start (after the
// first minute's warm-up, or the first tenth of a shorter run) and at the end.

#include "EmulatorControl.h"
#include "ProofRig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <vector>

using namespace ProofRig;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    const QCommandLineOption minutesOption(u"minutes"_s, u"length of the run"_s, u"M"_s, u"2"_s);
    const QCommandLineOption passageOption(u"passage-ms"_s, u"time between passages"_s, u"MS"_s,
                                           u"3000"_s);
    parser.addOptions({minutesOption, passageOption});
    parser.process(app);
    const double minutes = parser.value(minutesOption).toDouble();
    const int passageMs = qMax(100, parser.value(passageOption).toInt());

    // The terminals in a process of their own, so that only the program's side is measured.
    QProcess emulator;
    QStringList arguments{u"serve"_s, u"--family"_s, u"zk"_s};
    for (int k = 0; k < 8; ++k)
        arguments << u"--listen"_s << u"127.0.0.1:0"_s;
    emulator.start(QCoreApplication::applicationDirPath()
                       + u"/../tools/terminal-emulator/terminal-emulator"_s,
                   arguments);
    QList<quint16> ports;
    while (ports.size() < 8 && emulator.waitForReadyRead(10000)) {
        while (emulator.canReadLine()) {
            // "listening 127.0.0.1:0 port N zk"
            const QStringList words = QString::fromUtf8(emulator.readLine()).split(u' ');
            if (words.size() >= 4 && words[0] == u"listening"_s)
                ports.append(quint16(words[3].toUInt()));
        }
    }
    TestDatabase db;
    if (ports.size() != 8 || !seed(db, Kind::Zk, ports)) {
        out << "soak: set-up failed " << db.errorText() << Qt::endl;
        return 1;
    }
    // The cycle reads slots 1 to 4; 5 to 8 are kept connected.
    std::vector<std::unique_ptr<EmulatorControl>> controls;
    for (int k = 0; k < 4; ++k) {
        controls.push_back(std::make_unique<EmulatorControl>());
        if (!controls.back()->open(u"127.0.0.1"_s, ports[k])) {
            out << "soak: " << controls.back()->errorText() << Qt::endl;
            return 1;
        }
    }
    Clock clock;
    Polling polling;
    QString error;
    if (!polling.start(db.settings(), Kind::Zk, clock, TerminalTimeouts(), &error)) {
        out << "soak: " << error << Qt::endl;
        return 1;
    }

    const qint64 runMs = qint64(minutes * 60'000);
    const qint64 warmMs = qMin<qint64>(60'000, runMs / 10);
    QRandomGenerator random(1);
    int presented = 0;
    qint64 startRss = -1, startHandles = -1, maxRss = 0;
    QElapsedTimer clockOfRun;
    clockOfRun.start();
    qint64 nextPassage = 0;
    while (clockOfRun.elapsed() < runMs) {
        const QDeadlineTimer nextTick(PassagePoller::kIntervalMs);
        polling.tick();
        while (nextPassage <= clockOfRun.elapsed()) {
            // Person 25 to 34, now; entries and exits.
            QJsonObject present{{u"user"_s, QString::number(25 + random.bounded(10))},
                                {u"inout"_s, int(random.bounded(2))}};
            if (controls[random.bounded(4)]->present(present))
                ++presented;
            nextPassage += passageMs;
        }
        if (startRss < 0 && clockOfRun.elapsed() >= warmMs) {
            startRss = rssKiB();
            startHandles = openHandles();
        }
        maxRss = qMax(maxRss, rssKiB());
        QThread::msleep(quint64(qMax<qint64>(0, nextTick.remainingTime())));
    }
    // What the terminals still hold is read by the last ticks.
    for (int i = 0; i < 3; ++i)
        polling.tick();
    const int recorded = db.scalar(u"SELECT COUNT(*) FROM ISLEM"_s).toInt();
    const qint64 endRss = rssKiB();
    const int endHandles = openHandles();
    emulator.kill();
    emulator.waitForFinished();
    out << "soak: " << minutes << " min, 8 terminals, presented " << presented << ", recorded "
        << recorded << ", RSS start " << startRss / 1024.0 << " MiB end " << endRss / 1024.0
        << " MiB (max " << maxRss / 1024.0 << "), open handles start " << startHandles << " end "
        << endHandles << Qt::endl;
    return recorded == presented ? 0 : 1;
}
