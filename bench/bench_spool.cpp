// What keeping SmackBio records in the spool file costs before they reach the journal, beside
// journaling the same records straight away as a ZKTeco read does.
//
//   bench_spool [--records N] [--rounds N]
//
// Each round takes N records (one terminal's log at one tick) into the journal both ways.

#include "Clock.h"
#include "BenchDatabase.h"
#include "DeliveredSpool.h"
#include "Identification.h"
#include "TerminalJournal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);

// Makes record i one second after record i - 1, starting at 09:00:00: record 3661 is user 1161 at
// 10:01:01. The hour stays between 9 and 18, and the sequence repeats after 36000 records, where
// both the time and the user number start over.
Identification record(int i)
{
    Identification id;
    id.family = TerminalFamily::SmackBio;
    id.slot = 1;
    id.userNumber = QString::number(1000 + i % 500);
    id.year = 2024;
    id.month = 3;
    id.day = 7;
    id.hour = 9 + i / 3600 % 10;
    id.minute = i / 60 % 60;
    id.second = i % 60;
    return id;
}

// Takes the values by copy because sorting reorders them. An even count gives the upper of the two
// middle values, so four values yield the third; an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption recordsOption(u"records"_s, u"records per round"_s, u"N"_s, u"20"_s);
    const QCommandLineOption roundsOption(u"rounds"_s, u"rounds"_s, u"N"_s, u"200"_s);
    parser.addOptions({recordsOption, roundsOption});
    parser.addHelpOption();
    parser.process(app);
    // toInt() gives 0 for text that is not a number, so the lower bound of 1 covers that as well
    // as zero and negative values.
    const int records = std::max(1, parser.value(recordsOption).toInt());
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    QTemporaryDir folder;
    const QString path = folder.filePath(u"DERNAMO.GDB"_s);
    QSqlDatabase db = createBenchDatabase(path, out);
    if (!db.isOpen())
        return 1;
    Clock clock;
    TerminalJournal journal(db, clock);
    DeliveredSpool spool(folder.filePath(u"Yedek/bekleyen-kayitlar.txt"_s));
    // The same records serve every round and both ways, so the two figures differ by the path
    // taken and not by the data.
    QList<Identification> read;
    for (int i = 0; i < records; ++i)
        read.append(record(i));

    std::vector<double> spooled, direct, appendOnly;
    QSqlQuery empty(db);
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const Identification &id : std::as_const(read))
            spool.append(id);
        // The timer keeps running after this reading, so the value is the append part of the
        // spooled time below and not a separate run.
        appendOnly.push_back(timer.nsecsElapsed() / 1e6);
        // Takes the records from the spool file into the journal, completing the first way.
        if (!journal.journalDelivered(spool)) {
            out << journal.errorText() << Qt::endl;
            return 1;
        }
        spooled.push_back(timer.nsecsElapsed() / 1e6);
        // Emptied between the timer readings, so the deletion is not counted. The next way brings
        // the same records again and must find the table as the first one did.
        empty.exec(u"DELETE FROM TERMINALKAYIT"_s);

        timer.restart();
        // The direct way is staging plus the confirmation that the terminal was cleared; the
        // second call runs only if the first succeeds. Family and terminal number must be the same
        // in both calls.
        if (!journal.stageRead(TerminalFamily::ZkTeco, 1, read)
            || !journal.markCleared(TerminalFamily::ZkTeco, 1)) {
            out << journal.errorText() << Qt::endl;
            return 1;
        }
        direct.push_back(timer.nsecsElapsed() / 1e6);
        empty.exec(u"DELETE FROM TERMINALKAYIT"_s);
    }
    // Medians keep a few slow disk writes from dominating the figures.
    out << records << " records per round, " << rounds << " rounds, median ms per round:\n"
        << "  spool file only           " << median(appendOnly) << "\n"
        << "  spool and journal         " << median(spooled) << "\n"
        << "  journal and confirmation  " << median(direct) << " (ZKTeco read)" << Qt::endl;
    return 0;
}
