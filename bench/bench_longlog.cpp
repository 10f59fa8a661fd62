// A ZKTeco terminal whose log is full: every record must be recorded once, over as many ticks as
// the read bounds need, with the program's memory bounded by one read and not by the log.
//
//   bench_longlog [--records N] [--per-read N] [--emulator PATH]
//
// The terminal is the terminal-emulator program in a process of its own, so that the memory
// measured is the program's alone.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchPoller.h"
#include "DataModule.h"
#include "EmulatorControl.h"
#include "PassagePoller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);

// On Linux ru_maxrss is in KiB and is a high-water mark that never falls, so the growth between
// two calls shows what the ticks added at their worst moment. RUSAGE_SELF leaves the emulator
// process out.
long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The table text is put into the SQL as it stands, so it may carry a WHERE clause, as the journal
// count at the end does. Returns -1 when the query fails.
qint64 count(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    return q.exec(u"SELECT COUNT(*) FROM "_s + table) && q.next() ? q.value(0).toLongLong() : -1;
}

// Binds the values to the question marks in order. On failure the statement is printed, which
// tells the caller's chained inserts apart.
bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        out << q.lastQuery() << Qt::endl;
        return false;
    }
    return true;
}
} // namespace

// Starts the emulator, loads it with records, makes a database whose one terminal points at the
// emulator's port, then ticks the poller until the passages are in.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption recordsOption(u"records"_s, u"records on the terminal"_s, u"N"_s,
                                           u"100000"_s);
    const QCommandLineOption perReadOption(u"per-read"_s, u"records per read"_s, u"N"_s,
                                           QString::number(TerminalTimeouts().logRecordsPerRead));
    const QCommandLineOption emulatorOption(u"emulator"_s, u"terminal-emulator program"_s,
                                            u"PATH"_s,
                                            QCoreApplication::applicationDirPath()
                                                + u"/../tools/terminal-emulator/terminal-emulator"_s);
    parser.addOptions({recordsOption, perReadOption, emulatorOption});
    parser.addHelpOption();
    parser.process(app);
    const int records = std::max(1, parser.value(recordsOption).toInt());

    QTemporaryDir dir;
    QProcess emulator;
    // Without a state file, which the emulator would rewrite whole at every clearing.
    emulator.start(parser.value(emulatorOption),
                   {u"serve"_s, u"--family"_s, u"zk"_s, u"--listen"_s, u"127.0.0.1:0"_s});
    // The first output doubles as the sign that the emulator is up, and it carries the port.
    if (!emulator.waitForReadyRead(10000)) {
        out << "the emulator did not start: " << emulator.errorString() << Qt::endl;
        return 1;
    }
    // Listening on port 0 lets the system pick a free port, so the real one has to be read from
    // the output: "port 40123" gives 40123.
    const auto listening = QRegularExpression(u"port (\\d+)"_s)
                               .match(QString::fromUtf8(emulator.readAllStandardOutput()));
    const int port = listening.captured(1).toInt();
    EmulatorControl control({1000, 600000});
    // The records belong to user 25, the KARTNO of the one person inserted below.
    if (!control.open(u"127.0.0.1"_s, port)
        || !control.present(
            {{u"user"_s, u"25"_s}, {u"at"_s, u"07.03.2024 09:01:00"_s}, {u"count"_s, records}})) {
        out << control.errorText() << Qt::endl;
        return 1;
    }

    AppSettings settings(dir.filePath(u"velindo.ini"_s));
    settings.setValue(u"DataFolder"_s, dir.path());
    settings.sync();
    {
        // The inner block ends the life of this handle before removeDatabase is called; Qt warns
        // that a connection is still in use when a handle to it remains.
        QSqlDatabase db = createBenchDatabase(settings.databasePath(), out);
        if (!db.isOpen()
            || !exec(db, u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) VALUES (1, 'Velindo')"_s)
            || !exec(db, u"INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI) VALUES (1, 25, 'Ayşe',"
                         " 'Yılmaz')"_s)
            || !exec(db,
                     u"INSERT INTO BAGLANTI (SIRA, CIHAZADI, IPADRES, IPPORT, PORTNO,"
                     " PASSWORD, DURUMU) VALUES (1, 'Turnike 1', '127.0.0.1', ?,"
                     " 'Parmak İzi Okuyucu', 'ZKSOFTWARE', 'Giriş / Çıkış')"_s,
                     {QString::number(port)}))
            return 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    QString error;
    TerminalTimeouts timeouts;
    // Kept at one or more, so that a read can bring something.
    timeouts.logRecordsPerRead = std::max(1, parser.value(perReadOption).toInt());
    BenchPoller live(settings, timeouts);
    if (!live.start(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    DataModule &dm = live.dm;
    PassagePoller &poller = *live.poller;
    const long startKib = peakKib();

    std::vector<double> tickMs;
    qint64 recorded = 0;
    QElapsedTimer total;
    total.start();
    // A tick that adds no passage ends the loop, so even at one record per tick the log needs no
    // more than `records` ticks; the bound allows one to spare.
    while (recorded < records && tickMs.size() < size_t(records) + 1) {
        QElapsedTimer timer;
        timer.start();
        if (!poller.tick())
            break;
        tickMs.push_back(timer.nsecsElapsed() / 1e6);
        // Counted after the tick's own time is taken, so the query is in the total for all ticks
        // but not in the median or the longest.
        const qint64 now = count(dm.database(), u"ISLEM"_s);
        if (now == recorded)
            break; // nothing more came
        recorded = now;
    }
    // Sorted in a copy. The median is the element at size / 2, so of ten ticks it is the sixth
    // shortest.
    std::vector<double> sorted = tickMs;
    std::sort(sorted.begin(), sorted.end());
    out << records << " records on the terminal, " << timeouts.logRecordsPerRead << " per read\n"
        << "  ticks              " << tickMs.size() << "\n"
        << "  passages recorded  " << recorded << "\n"
        << "  left in journal    "
        << count(dm.database(), u"TERMINALKAYIT WHERE KAYDEDILDI IS NULL OR ALINMA IS NULL"_s)
        << "\n"
        << "  tick ms, median    " << (sorted.empty() ? 0 : sorted[sorted.size() / 2]) << "\n"
        << "  tick ms, longest   " << (sorted.empty() ? 0 : sorted.back()) << "\n"
        << "  all ticks, s       " << total.elapsed() / 1000.0 << "\n"
        << "  peak memory, MiB   " << startKib / 1024 << " before the first tick, "
        << peakKib() / 1024 << " after the last" << Qt::endl;
    // Waiting after the kill lets the process end before its QProcess is destroyed.
    emulator.kill();
    emulator.waitForFinished();
    // Equality catches both faults: a lost record leaves the count short, and one recorded twice
    // takes it over.
    return recorded == records ? 0 : 1;
}
