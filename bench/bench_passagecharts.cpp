// The passage charts on a long log: today's passages per hour and one month's per department,
// each read the way the charts screen reads them, and the plans Firebird chose for both.
//
//   bench_passagecharts [--rows N] [--days N] [--runs N] [--keep DIR]
//
// The log holds N passages spread evenly over the N days up to the bench's "today"; it is made
// in a temporary folder under /tmp, or kept in DIR and reused.

#include "BenchDatabase.h"
#include "PassageCharts.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Makes or reopens a log of passages, times the month's count straight from ISLEM, then upgrades
// the database, fills the running sums and times the PassageCharts reads. It next adds passages to
// the month, times the first read after them apart from the later ones, and deletes them again.
// medianMs does the repeated timing through a callback that returns false on failure. The plans
// come last, from a separate isql process, once the bench's own connection is gone.
QTextStream out(stdout);
// Fixed, so that a kept log stays usable on a later day. printPlans has this day and the month
// before it written out in its SQL, so they must change together.
const QDate today(2026, 12, 21);

bool fill(QSqlDatabase &db, int rows, int days)
{
    UnitOfWork unit(db);
    const QString block = uR"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
BEGIN
  WHILE (I < %1) DO BEGIN
    INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD, DEPARTMAN, GELISSAAT, CIKISSAAT)
      VALUES (:I, DATEADD(-(%2 - 1) + CAST(:I AS BIGINT) * %2 / %1 DAY TO DATE '%3'),
        IIF(MOD(:I, 2) = 0, 'Giriş', 'Çıkış'), MOD(:I, 1000),
        'Departman ' || MOD(:I, 12),
        IIF(MOD(:I, 2) = 0, DATEADD(MOD(:I, 960) MINUTE TO TIME '06:00:00'), NULL),
        IIF(MOD(:I, 2) = 1, DATEADD(MOD(:I, 960) MINUTE TO TIME '06:00:00'), NULL));
    I = I + 1;
  END
END)"_s.arg(rows)
                              .arg(days)
                              .arg(today.toString(u"yyyy-MM-dd"_s));
    // Runs on the unit's own connection, so that the unit's commit covers the block.
    QSqlQuery query(unit.database());
    if (!query.exec(block) || !unit.commit()) {
        out << "fill failed: " << query.lastError().text() << unit.errorText() << Qt::endl;
        return false;
    }
    return true;
}

// The median of `runs` runs of `read`, in milliseconds; `range`, when given, hears the fastest
// and the slowest.
double medianMs(int runs, const std::function<bool()> &read, QString *range = nullptr)
{
    // Gives -1 as soon as one run fails. `runs` must be at least 1, as the first, last and middle
    // values are taken without a check for an empty list.
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!read())
            return -1;
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    if (range)
        *range = u"%1-%2"_s.arg(times.first(), 0, 'f', 2).arg(times.last(), 0, 'f', 2);
    // The middle value for an odd number of runs, index 10 of 21; for an even number, the upper of
    // the two middle ones.
    return times.at(times.size() / 2);
}

// PLANONLY makes isql prepare each statement and show its plan without running it, so this costs
// little even on a big log. If the program can't be started, the text printed is empty.
void printPlans(const QString &path)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(u"isql-fb"_s, {u"-user"_s, u"SYSDBA"_s, u"-password"_s, u"rivepolta"_s, path});
    isql.write("SET PLANONLY ON;\n"
               "SELECT EXTRACT(HOUR FROM COALESCE(GELISSAAT, CIKISSAAT)), COUNT(*) FROM ISLEM"
               " WHERE TARIH = DATE '2026-12-21' GROUP BY 1;\n"
               "SELECT NULLIF(TRIM(DEPARTMAN), '') D, COUNT(*) FROM ISLEM WHERE TARIH >="
               " DATE '2026-11-01' AND TARIH < DATE '2026-12-01' GROUP BY 1 ORDER BY 1 NULLS"
               " LAST;\n");
    // The end of its input is what makes isql finish; with the channel left open it would wait for
    // more until the 30 seconds ran out.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000))
        isql.kill();
    out << QString::fromUtf8(isql.readAll()).trimmed() << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(u"rows"_s, u"passages in the log"_s, u"N"_s, u"5000000"_s);
    const QCommandLineOption daysOption(u"days"_s, u"days the log spans"_s, u"N"_s, u"730"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"runs of each read"_s, u"N"_s, u"21"_s);
    const QCommandLineOption keepOption(u"keep"_s, u"folder to keep the log in"_s, u"DIR"_s);
    parser.addOptions({rowsOption, daysOption, runsOption, keepOption});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    const int days = std::max(1, parser.value(daysOption).toInt());
    // medianMs relies on at least one run.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir temporary(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(folder);
    // The sizes are part of the name, so a kept log is reused only for the same --rows and --days,
    // for instance charts-5000000-730.fdb.
    const QString path = folder + u"/charts-%1-%2.fdb"_s.arg(rows).arg(days);
    {
        const bool exists = QFileInfo::exists(path);
        QSqlDatabase db = exists ? openBenchDatabase(path, out) : createBenchDatabase(path, out);
        if (!db.isOpen())
            return 1;
        if (!exists) {
            QElapsedTimer timer;
            timer.start();
            if (!fill(db, rows, days))
                return 1;
            out << u"log of %1 rows over %2 days made in %3 s"_s.arg(rows).arg(days).arg(
                timer.elapsed() / 1000.0)
                << Qt::endl;
        }
        // 21 November 2026, a day within the month to be read. The month itself runs from
        // monthStart, 1 November, up to but not including 1 December.
        const QDate lastMonth = today.addMonths(-1);
        const QDate monthStart(lastMonth.year(), lastMonth.month(), 1);
        // The month as the log itself counts it, the way the chart read it before the sums.
        const double logMs = medianMs(std::min(runs, 5), [&] {
            QSqlQuery query(db);
            // Tells Qt that the rows are read once from first to last, so that it need not keep
            // them for going back.
            query.setForwardOnly(true);
            query.prepare(u"SELECT NULLIF(TRIM(DEPARTMAN), '') D, COUNT(*) FROM ISLEM"
                          u" WHERE TARIH >= ? AND TARIH < ? GROUP BY 1 ORDER BY 1 NULLS LAST"_s);
            query.addBindValue(monthStart);
            query.addBindValue(monthStart.addMonths(1));
            if (!query.exec())
                return false;
            // Fetching every row is part of the read, since a server may still be producing rows
            // after exec() returns.
            while (query.next()) {
            }
            return true;
        });
        out << u"per department, a month, from the log: median %1 ms"_s.arg(logMs, 0, 'f', 2)
            << Qt::endl;
        // The upgrade and the filling of the sums come in this order and before the first
        // PassageCharts read, so neither is counted in a chart's time.
        if (!upgradeBenchDatabase(db, out))
            return 1;
        QElapsedTimer fillTimer;
        fillTimer.start();
        if (!PassageSums::fillWhenSafe(db)) {
            out << "the running sums could not be filled" << Qt::endl;
            return 1;
        }
        out << u"running sums ready (filled from the log when new) in %1 s"_s.arg(
            fillTimer.elapsed() / 1000.0)
            << Qt::endl;

        QString error;
        int todayRows = 0;
        const double hourMs = medianMs(runs, [&] {
            const QList<int> hours = PassageCharts::perHour(db, today, &error);
            // Set back in each run, so the number reported is that of one read and not the sum of
            // them all.
            todayRows = 0;
            for (int n : hours)
                todayRows += n;
            return error.isEmpty();
        });
        int monthRows = 0;
        QString departmentRange;
        const double departmentMs = medianMs(
            runs,
            [&] {
                const auto counts = PassageCharts::perDepartment(db, lastMonth, &error);
                monthRows = 0;
                for (const auto &c : counts)
                    monthRows += c.passages;
                return error.isEmpty();
            },
            &departmentRange);
        // A day of new passages in the month waits unfolded: the first read folds it.
        const int newRows = 5000;
        QSqlQuery add(db);
        // The new rows take SIRAKOD -1 to -5000. The filled rows start at 0, so they can't
        // collide, and the DELETE below finds exactly these by their sign. MOD 28 keeps the dates
        // within the month whatever its length, at about 179 rows a day.
        if (!add.exec(uR"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
BEGIN
  WHILE (I < %1) DO BEGIN
    INSERT INTO ISLEM (SIRAKOD, TARIH, ILGILIKISIKOD, DEPARTMAN, GELISSAAT)
      VALUES (-1 - :I, DATEADD(MOD(:I, 28) DAY TO DATE '%2'), MOD(:I, 1000),
        'Departman ' || MOD(:I, 12), TIME '12:00:00');
    I = I + 1;
  END
END)"_s.arg(newRows)
                          .arg(monthStart.toString(u"yyyy-MM-dd"_s)))) {
            out << add.lastError().text() << Qt::endl;
            return 1;
        }
        // Timed once and by hand: only the first read after the insert does the folding, and a
        // median over many runs would hide it.
        QElapsedTimer foldTimer;
        foldTimer.start();
        PassageCharts::perDepartment(db, lastMonth, &error);
        const double foldMs = foldTimer.nsecsElapsed() / 1e6;
        QString foldedRange;
        // The same read again with the folding done, to compare with the median before the insert.
        const double foldedMs = medianMs(
            runs,
            [&] {
                PassageCharts::perDepartment(db, lastMonth, &error);
                return error.isEmpty();
            },
            &foldedRange);
        // Taken out again, so that a kept log stays as it was made.
        if (!add.exec(u"DELETE FROM ISLEM WHERE SIRAKOD < 0"_s)) {
            out << add.lastError().text() << Qt::endl;
            return 1;
        }
        // One more read after the delete, outside the timings, before the connection is closed and
        // a kept log is left for the next run.
        PassageCharts::perDepartment(db, lastMonth, &error);
        if (!error.isEmpty()) {
            out << error << Qt::endl;
            return 1;
        }
        out << u"per hour, today (%1 passages): median %2 ms of %3 runs"_s.arg(todayRows)
                   .arg(hourMs, 0, 'f', 2)
                   .arg(runs)
            << Qt::endl;
        // The arguments fill the places by number and not by position in the text, so the range,
        // given last, goes to %4, which stands before %3.
        out << u"per department, a month (%1 passages): median %2 ms (%4) of %3 runs (goal 50 ms)"_s
                   .arg(monthRows)
                   .arg(departmentMs, 0, 'f', 2)
                   .arg(runs)
                   .arg(departmentRange)
            << Qt::endl;
        out << u"  after %1 new passages: the first read, which folds them, %2 ms; then median "
               "%3 ms (%4)"_s.arg(newRows)
                   .arg(foldMs, 0, 'f', 2)
                   .arg(foldedMs, 0, 'f', 2)
                   .arg(foldedRange)
            << Qt::endl;
        db.close();
    }
    // Called after the block because `db` and the queries on it must be gone before Qt can drop
    // the connection.
    QSqlDatabase::removeDatabase(QLatin1StringView(QSqlDatabase::defaultConnection));
    printPlans(path);
    return 0;
}
