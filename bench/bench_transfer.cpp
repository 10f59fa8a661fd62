// A terminal-to-terminal transfer of a full ZKTeco terminal: how long the copy takes and how
// often the screen is given the progress (each time it lets its window answer).
//
//   bench_transfer [--users N] [--fingers N]
//
// Both terminals are emulated in-process, on loopback addresses of their own at port 4370.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchDialogs.h"
#include "EmulatorHost.h"
#include "NetworkSmackBioTerminal.h"
#include "NetworkZkTerminal.h"
#include "TerminalTransfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    const QCommandLineOption users(u"users"_s, u"users on the source"_s, u"n"_s, u"3000"_s);
    const QCommandLineOption fingers(u"fingers"_s, u"templates per user"_s, u"n"_s, u"2"_s);
    parser.addOptions({users, fingers});
    parser.process(app);
    const int userCount = parser.value(users).toInt();
    // Fingers are numbered from 0, so the cap of 10 keeps them within 0 to 9. With 0 the inner
    // loop below is skipped and each user gets just the first enrol call.
    const int fingerCount = qBound(0, parser.value(fingers).toInt(), 10);

    QTemporaryDir dir;
    QSqlDatabase db = createBenchDatabase(dir.filePath(u"bench.fdb"_s), out);
    if (!db.isOpen())
        return 1;
    AppSettings settings(dir.filePath(u"settings.ini"_s));
    EmulatorHost emulator;
    // Both terminals listen on the same port, so each needs an address of its own. The order
    // matters throughout: index 0 is the source and index 1 the destination, here, in the emulator
    // calls and in the registry rows.
    const QStringList addresses{u"127.41.0.1"_s, u"127.41.0.2"_s};
    QList<EmulatedTerminalConfig> terminals;
    for (const QString &address : addresses)
        terminals.append({address, u"zk"_s, QHostAddress(address), 4370});
    QString error;
    if (!emulator.start(terminals, QString(), &error)) {
        out << error << Qt::endl;
        return 1;
    }
    // Each user is enrolled once without a finger being set, then once per finger with the same
    // name and card. The defaults make 3 calls for each of 3,000 users, 9,000 in all, before any
    // clock runs.
    for (int u = 1; u <= userCount; ++u) {
        EnrolRequest r;
        r.user = QString::number(u);
        r.name = u"Kişi %1"_s.arg(u);
        r.card = QString::number(100000 + u);
        emulator.enrol(0, r);
        for (int f = 0; f < fingerCount; ++f) {
            r.finger = f;
            emulator.enrol(0, r);
        }
    }
    QList<RegistryRow> rows(2);
    for (int i = 0; i < 2; ++i) {
        rows[i].sira = rows[i].makineNo = i + 1;
        rows[i].ipAdres = addresses.at(i);
        rows[i].password = u"ZKSOFTWARE"_s;
    }
    BenchDialogs dialogs;
    qint64 reports = 0;
    QElapsedTimer sinceReport;
    qint64 longestGapMs = 0;
    // restart() gives the milliseconds since the previous report and starts the next gap, so the
    // longest one is kept without storing them all. It needs a running timer, hence
    // sinceReport.start() just before the transfer; the first gap counts from there.
    const Progress progress([&](const ProgressStep &) {
        ++reports;
        longestGapMs = qMax(longestGapMs, sinceReport.restart());
    });
    DeviceWork work{db, settings, dialogs, {}, progress};
    NetworkZkTerminal from, to;
    NetworkSmackBioTerminal unused1, unused2;
    QElapsedTimer timer;
    timer.start();
    sinceReport.start();
    // The argument takes four terminals. Both ends are ZKTeco here, so the last two objects only
    // fill their places.
    TerminalTransfer::run(work, u"35723572"_s, &rows[0], &rows[1], QString(),
                          {from, to, unused1, unused2});
    // Read before the output is put together, so that listing the destination's users is not part
    // of the time.
    const qint64 ms = timer.elapsed();
    out << "users " << userCount << ", templates " << userCount * fingerCount << ": " << ms
        << " ms, " << reports << " progress reports, longest gap " << longestGapMs << " ms; "
        << emulator.userLines(1).size() << " users on the destination" << Qt::endl;
    // Success is judged by what arrived: the destination must hold as many users as were enrolled
    // on the source. The templates are not counted.
    return emulator.userLines(1).size() == userCount ? 0 : 1;
}
