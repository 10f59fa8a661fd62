// The passage reports on a year's log: one month's report (the balance refresh and the list) and
// the daily entry/exit list of every person, and on a small log the refresh written row by row
// against the one that sums each person once.
//
//   bench_passagereport [--rows N] [--persons N] [--small-rows N] [--small-persons N]
//                       [--keep DIR] [--without-running-sums]
//
// The databases are made in a temporary folder under /tmp, or kept in DIR and reused; the
// reports run on a fresh copy of the big log each time.

#include "BenchDatabase.h"
#include "Clock.h"
#include "PassageBalance.h"
#include "PassageReport.h"
#include "PassageSums.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The bench helpers that take a stream are handed this one too, so progress, errors and results
// come out in the order they happen.
QTextStream out(stdout);
// Day 0 of the log. The rows fall on days 0 to 364, and the report ranges below are counted from
// this date too, so they always land inside the log.
const QDate firstDay(2025, 1, 1);

// Holds the reports at 16:00 on 20 July 2025, day 200 of the log, which is also the day the daily
// list asks for. What the reports take from the clock therefore does not shift with the day the
// bench is run.
class FixedClock : public Clock
{
public:
    QDate today() const override { return firstDay.addDays(200); }
    QDateTime now() const override { return QDateTime(today(), QTime(16, 0)); }
};

// `rows` passages of `persons` persons spread evenly over 365 days, entries and exits by turns,
// made inside the database so that two million rows take seconds, not minutes.
bool fill(QSqlDatabase &db, int rows, int persons)
{
    UnitOfWork unit(db);
    const QString block = uR"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
DECLARE P INTEGER;
DECLARE K INTEGER;
BEGIN
  WHILE (I < %1) DO BEGIN
    P = MOD(I, %2);
    K = I / %2;
    INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ACIKLAMA, ILGILIKISIKOD, ILGILIKISIAD, ADI,
        SOYADI, PARMAKIZINO, SIRKETI, DEPARTMAN, BOLUMADI, GRUBU, BANKAAD, GELISSAAT, CIKISSAAT,
        FIYAT)
      VALUES (:I, DATEADD(:I * 365 / %1 DAY TO DATE '%3'),
        IIF(MOD(:K, 2) = 0, 'Giriş', 'Çıkış'),
        IIF(MOD(:K, 2) = 0, 'Giriş İzni Verildi Teşekkürler', 'Çıkış Yapıldı'),
        :P, 'Kişi ' || :P, 'Kişi', :P, 1000 + :P, 'Şirket ' || MOD(:P, 5),
        'Departman ' || MOD(:P, 7), 'Bölüm ' || MOD(:P, 3), 'Grup ' || MOD(:P, 4), 'Sabah',
        IIF(MOD(:K, 2) = 0, DATEADD(MOD(:K, 40) * 15 MINUTE TO TIME '07:00:00'), NULL),
        IIF(MOD(:K, 2) = 1, DATEADD(MOD(:K, 40) * 15 + 5 MINUTE TO TIME '07:00:00'), NULL), 1);
    I = I + 1;
  END
  P = 0;
  WHILE (P < %2) DO BEGIN
    INSERT INTO KART (SIRA, KARTNO, ADI, SOYADI, SIRKETI, DEPARTMANI, GRUBU)
      VALUES (:P, 1000 + :P, 'Kişi', :P, 'Şirket ' || MOD(:P, 5), 'Departman ' || MOD(:P, 7),
        'Grup ' || MOD(:P, 4));
    INSERT INTO PARAYUKLEME (SIRA, KARTID, FIYATI) VALUES (:P, :P, 500);
    P = P + 1;
  END
END)"_s.arg(rows)
                              .arg(persons)
                              .arg(firstDay.toString(u"yyyy-MM-dd"_s));
    // The text goes straight to exec(), because prepare() would take :I, :P and :K for bind
    // placeholders, while here they are variables of the block.
    QSqlQuery query(unit.database());
    if (!query.exec(block)
        || !unit.exec(u"INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) "
                      "VALUES (1, 'VELİNDO')"_s)
        || !unit.commit()) {
        out << "fill failed: " << query.lastError().text() << unit.errorText() << Qt::endl;
        return false;
    }
    return true;
}

// Opens the log at `path`, making and filling it first when the file is missing. `rows` and
// `persons` matter only in that second case; an existing file is taken as it is. A failure to
// create or fill gives an invalid database, so callers test isOpen() before using the result.
QSqlDatabase logOf(const QString &path, int rows, int persons, const QString &connection)
{
    const bool exists = QFileInfo::exists(path);
    QSqlDatabase db = exists ? openBenchDatabase(path, out, connection) : QSqlDatabase();
    if (!exists) {
        QString error;
        if (!DatabaseCreator::create(path, u"SYSDBA"_s, u"rivepolta"_s, &error)) {
            out << error << Qt::endl;
            return {};
        }
        db = openBenchDatabase(path, out, connection);
        // Started after the empty database has been created and opened, so the printed time is
        // that of the filling alone.
        QElapsedTimer timer;
        timer.start();
        if (!db.isOpen() || !fill(db, rows, persons))
            return {};
        out << u"log of %1 rows made in %2 s"_s.arg(rows).arg(timer.elapsed() / 1000.0) << Qt::endl;
    }
    return db;
}

// The refresh as the screen of old wrote it: two sums over the whole log for every row.
bool refreshRowByRow(QSqlDatabase db, QDate from, QDate to)
{
    UnitOfWork unit(db);
    QSqlQuery rows = unit.prepare(u"SELECT SIRAKOD, ILGILIKISIKOD FROM ISLEM "
                                  "WHERE TARIH BETWEEN ? AND ?"_s);
    rows.addBindValue(from);
    rows.addBindValue(to);
    // Neither sum is limited to the reported dates: a balance covers the person's whole log,
    // whatever month is refreshed. Both statements are prepared once and executed again for each
    // row.
    QSqlQuery spent = unit.prepare(u"SELECT SUM(FIYAT) FROM ISLEM WHERE ILGILIKISIKOD = ?"_s);
    QSqlQuery loaded = unit.prepare(u"SELECT SUM(FIYATI) FROM PARAYUKLEME WHERE KARTID = ?"_s);
    QSqlQuery write = unit.prepare(u"UPDATE ISLEM SET HARCANAN = ?, YUKLENEN = ?, KALAN = ? "
                                   "WHERE SIRAKOD = ?"_s);
    if (!unit.exec(rows))
        return false;
    // The keys are read to the end before the first UPDATE, so the loop does not change ISLEM
    // while still fetching from it.
    QList<QPair<int, QString>> all;
    while (rows.next())
        all.append({rows.value(0).toInt(), rows.value(1).toString()});
    for (const auto &[sirakod, code] : all) {
        // ISLEM holds the person's code as text, but KARTID is bound as a number, hence the
        // toInt() for the second sum. Binding starts again at the first placeholder after each
        // exec().
        spent.addBindValue(code);
        loaded.addBindValue(code.toInt());
        if (!unit.exec(spent) || !unit.exec(loaded))
            return false;
        const double h = spent.next() ? spent.value(0).toDouble() : 0;
        const double y = loaded.next() ? loaded.value(0).toDouble() : 0;
        spent.finish();
        loaded.finish();
        write.addBindValue(h);
        write.addBindValue(y);
        // What is left is loaded minus spent. On the small log of 20,000 rows and 100 persons,
        // each has 200 passages at 1 and a load of 500, so 300 remains.
        write.addBindValue(y - h);
        write.addBindValue(sirakod);
        if (!unit.exec(write))
            return false;
    }
    return unit.commit();
}

// Gives the wall time of `run` in seconds, or -1 when it returns false. A real time cannot be
// negative, so callers test for a value below 0.
double seconds(const std::function<bool()> &run)
{
    QElapsedTimer timer;
    timer.start();
    if (!run())
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the report's layout measures text
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(u"rows"_s, u"rows of the big log"_s, u"N"_s, u"2000000"_s);
    const QCommandLineOption personsOption(u"persons"_s, u"persons"_s, u"N"_s, u"1000"_s);
    const QCommandLineOption smallOption(u"small-rows"_s, u"rows of the small log"_s, u"N"_s,
                                         u"20000"_s);
    const QCommandLineOption smallPersonsOption(u"small-persons"_s, u"persons of the small log"_s,
                                                u"N"_s, u"100"_s);
    const QCommandLineOption keepOption(u"keep"_s, u"folder to keep the logs in"_s, u"DIR"_s);
    const QCommandLineOption withoutSumsOption(u"without-running-sums"_s,
                                               u"report as a database without RunningSums does"_s);
    parser.addOptions({rowsOption, personsOption, smallOption, smallPersonsOption, keepOption,
                       withoutSumsOption});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    // toInt() gives 0 for text that is not a number, and fill() divides by the number of persons,
    // so 1 is the least allowed.
    const int persons = std::max(1, parser.value(personsOption).toInt());
    const int smallRows = parser.value(smallOption).toInt();
    const int smallPersons = std::max(1, parser.value(smallPersonsOption).toInt());

    QTemporaryDir temporary(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(folder);
    const FixedClock clock;

    {
        // Each run reports on a fresh copy of the log, whose balance columns are still empty, so
        // that the first report rewrites every row of its month as it would on a real log.
        const QString pristine = folder + u"/report-%1.fdb"_s.arg(rows);
        if (!QFileInfo::exists(pristine)) {
            if (!logOf(pristine, rows, persons, u"fill"_s).isOpen())
                return 1;
            // The handle returned by logOf() was a temporary that is gone by now, so the
            // connection can be dropped, and the file is closed before it is copied.
            QSqlDatabase::removeDatabase(u"fill"_s);
        }
        const QString copy = folder + u"/report-%1-run.fdb"_s.arg(rows);
        // QFile::copy() does not overwrite, so the copy left by an earlier run in a kept folder
        // has to go first.
        QFile::remove(copy);
        if (!QFile::copy(pristine, copy)) {
            out << "cannot copy " << pristine << Qt::endl;
            return 1;
        }
        QSqlDatabase big = logOf(copy, rows, persons, u"big"_s);
        if (!big.isOpen() || !upgradeBenchDatabase(big, out))
            return 1;
        const bool withSums = !parser.isSet(withoutSumsOption);
        if (withSums) {
            // A log made before the running sums gets them once; the reports below read them.
            const double fillTime = seconds([&] { return PassageSums::fillWhenSafe(big); });
            out << u"running sums filled from the log of %1 rows once: %2 s"_s.arg(rows)
                       .arg(fillTime, 0, 'f', 2)
                << Qt::endl;
        } else {
            // As the program leaves a database with RunningSums off: no trigger, the log read.
            QString error;
            if (!PassageSums::switchOff(big, &error)) {
                out << "cannot drop the trigger: " << error << Qt::endl;
                return 1;
            }
            out << "without running sums (RunningSums off)" << Qt::endl;
        }
        PassageReportFilter month;
        month.kind = 2;
        // Days 180 to 209, 30 June to 29 July 2025 with both ends included. On two million rows
        // that is about 164,000 passages to refresh.
        month.from = firstDay.addDays(180);
        month.to = month.from.addDays(29);
        qsizetype listed = 0;
        QString error;
        const double monthTime = seconds([&] {
            const auto list = PassageReport::rows(big, month, clock, &error);
            listed = list ? list->size() : 0;
            return list.has_value();
        });
        const double againTime = seconds(
            [&] { return PassageReport::rows(big, month, clock, &error).has_value(); });
        // The refresh alone, for the same month, with its commit inside the measured time. Taken
        // after two reports, it also finds balances that are already written.
        const double refreshTime = seconds([&] {
            UnitOfWork unit(big);
            return PassageBalance::refresh(unit, month.from, month.to) && unit.commit();
        });
        PassageReportFilter daily;
        daily.kind = PassageReport::DailyKind;
        daily.from = firstDay.addDays(200);
        qsizetype dailyRows = 0;
        const double dailyTime = seconds([&] {
            const auto list = PassageReport::rows(big, daily, clock, &error);
            dailyRows = list ? list->size() : 0;
            return list.has_value();
        });
        // An empty result from the report makes seconds() return -1, and `error` then holds the
        // text to print.
        if (monthTime < 0 || dailyTime < 0) {
            out << "report failed: " << error << Qt::endl;
            return 1;
        }
        out << u"month report (refresh and list, %1 rows listed) on %2 rows: %3 s (goal 5 s)"_s
                   .arg(listed)
                   .arg(rows)
                   .arg(monthTime, 0, 'f', 2)
            << Qt::endl;
        out << u"  the same month again (nothing to rewrite): %1 s, of which the refresh %2 s"_s
                   .arg(againTime, 0, 'f', 2)
                   .arg(refreshTime, 0, 'f', 2)
            << Qt::endl;
        out << u"daily entry/exit list (%1 rows) of %2 persons: %3 s (goal 1 s)"_s.arg(dailyRows)
                   .arg(persons)
                   .arg(dailyTime, 0, 'f', 2)
            << Qt::endl;
    }
    // The block above exists to end the life of `big`: a connection may only be removed once no
    // handle to it is left.
    QSqlDatabase::removeDatabase(u"big"_s);

    // The name carries both counts, so a kept folder gets a separate small log for each pair of
    // sizes.
    const QString smallLog = folder + u"/report-%1-%2.fdb"_s.arg(smallRows).arg(smallPersons);
    if (!QFileInfo::exists(smallLog)) {
        if (!logOf(smallLog, smallRows, smallPersons, u"fill-small"_s).isOpen())
            return 1;
        QSqlDatabase::removeDatabase(u"fill-small"_s);
    }
    const QDate from = firstDay.addDays(180);
    const QDate to = from.addDays(29);
    // Each refresh runs on a fresh copy of the log, so that both write every row and neither
    // collects the old record versions the other left.
    const auto timedOnCopy = [&](const QString &name, const std::function<bool(QSqlDatabase)> &run) {
        const QString copy = folder + u"/report-small-%1.fdb"_s.arg(name);
        QFile::remove(copy);
        if (!QFile::copy(smallLog, copy))
            return -1.0;
        double time = -1;
        {
            // The running sums are filled before the clock starts, so neither refresh is charged
            // for them. The inner block lets `db` go before the connection is removed, and a step
            // that fails leaves `time` at -1.
            QSqlDatabase db = logOf(copy, smallRows, smallPersons, name);
            if (db.isOpen() && upgradeBenchDatabase(db, out) && PassageSums::fillWhenSafe(db))
                time = seconds([&] { return run(db); });
        }
        QSqlDatabase::removeDatabase(name);
        return time;
    };
    const double byRow = timedOnCopy(u"by-row"_s, [&](QSqlDatabase db) {
        return refreshRowByRow(db, from, to);
    });
    const double byPerson = timedOnCopy(u"by-person"_s, [&](QSqlDatabase db) {
        UnitOfWork unit(db);
        return PassageBalance::refresh(unit, from, to) && unit.commit();
    });
    // Also guards the division below, since -1 would make the ratio meaningless.
    if (byRow < 0 || byPerson < 0) {
        out << "refresh failed" << Qt::endl;
        return 1;
    }
    // arg() fills the lowest number still open, not the leftmost, so %5 receives the fifth value
    // although it stands second in the text.
    out << u"month refresh on %1 rows of %5 persons: row by row %2 s, by person %3 s, %4 times faster"_s
               .arg(smallRows)
               .arg(byRow, 0, 'f', 3)
               .arg(byPerson, 0, 'f', 3)
               .arg(byRow / byPerson, 0, 'f', 1)
               .arg(smallPersons)
        << Qt::endl;
    return 0;
}
