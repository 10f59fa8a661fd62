// Passage rate against bare insert-and-commit, on a database that already holds a million
// passages and two thousand people.
//
//   bench_passage [--rows N] [--people N] [--passages N] [--keep DIR]
//
// The database is made under /tmp (or in DIR, and kept there for the next run).

#include "BackupLine.h"
#include "BenchDatabase.h"
#include "Clock.h"
#include "DatabaseCreator.h"
#include "Identification.h"
#include "PassageDecision.h"
#include "PassageProfile.h"
#include "PassageRecorder.h"
#include "RegistryRow.h"
#include "TerminalJournal.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Fills a database through server-side blocks, or takes a kept copy, then measures three ways of
// writing a passage: a bare insert, PassageDecision::judge with a commit, and the journal followed
// by PassageRecorder. They run in alternating blocks on one connection, and each collects its
// times in a Timing from which the rates and percentiles are printed. identificationOf makes the
// input from a running number, so every run judges the same sequence. A failed write is counted
// and doesn't stop the run, but makes the exit status 1.
QTextStream out(stdout);

// fill() writes this date as a literal in its SQL, so the two must be changed together.
const QDate kFirstDay(2023, 1, 1);
constexpr int kDays = 500;

// Prints only the first 120 characters of a failed statement, since the blocks of fill() are long.
bool run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        out << "failed: " << sql.left(120) << "\n  " << q.lastError().text() << Qt::endl;
        return false;
    }
    return true;
}

// People, their allowances and the passage log, built inside the server in big transactions.
bool fill(QSqlDatabase &db, int people, int rows)
{
    // The only meal covers the whole day, so each hour identificationOf makes falls within it.
    if (!run(db, u"INSERT INTO OGUNTANIM (SIRA, OGUNADI, BASLAMA, BITIS, TUTAR, TUTAR1, TUTAR2,"
                 " TUTAR3) VALUES (1, 'Sabah', '00:00:00', '23:59:59', 1, 2, 3, 4)"_s))
        return false;
    // One EXECUTE BLOCK loops inside the server and saves a round trip for each row. SIRA, UYENO
    // and KARTNO are all the same number, 1 to `people`, which is the range identificationOf draws
    // its users from. Each tenth person also gets KONTOR 'True' and a KONTORHAKKI row: 200 of
    // 2000.
    const QString people_sql = uR"(EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN
        WHILE (i <= %1) DO BEGIN
          INSERT INTO KART (SIRA, UYENO, KARTNO, ADI, SOYADI, CEPTEL, GRUBU, SIRKETI, DEPARTMANI,
                            BOLUMU, KONTOR, TETIK)
          VALUES (:i, :i, :i, 'Ad' || :i, 'Soyad', '0555', 'Grup', 'Şirket', 'Departman', 'Bölüm',
                  IIF(MOD(:i, 10) = 0, 'True', NULL), 'False');
          INSERT INTO HAKEDIS (KARTID, BASTAR, BITTAR, OGUNADI, MIKTAR, BASSAAT, BITSAAT)
          VALUES (:i, '2023-01-01', '2030-12-31', 'Sabah', 1000, '00:00:00', '23:59:59');
          IF (MOD(:i, 10) = 0) THEN
            INSERT INTO KONTORHAKKI (TARIH, KONTOR, KARTID, TARIHB)
            VALUES ('2023-01-01', 100, :i, '2030-12-31');
          i = i + 1;
        END END)"_s.arg(people);
    db.transaction();
    if (!run(db, people_sql))
        return false;
    db.commit();
    const int chunk = 100000;
    // Each turn is one transaction of at most 100,000 rows, the last one shorter: 250,000 rows end
    // with 200,001 to 250,000.
    for (int from = 1; from <= rows; from += chunk) {
        const int to = std::min(rows, from + chunk - 1);
        // The day and the person both follow from the row number. With 2000 people, row 2001 falls
        // on 2 January 2023 and belongs to person 2. A million rows make 2000 passages a day and
        // 500 for each person.
        const QString sql = uR"(EXECUTE BLOCK AS DECLARE i INTEGER = %1; DECLARE d DATE; BEGIN
            WHILE (i <= %2) DO BEGIN
              d = DATEADD(MOD(i, %4) DAY TO DATE '2023-01-01');
              INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIKOD, ACIKLAMA,
                                 ILGILIKISIAD, TUR1, BANKAAD, GIDISTARIHI, EVRAKTURU, GELISSAAT,
                                 OGUNADI, PARMAKIZINO, FIYAT)
              VALUES (:i, :d, 'Giriş', 'Tuvalet Giriş', MOD(:i, %3) + 1,
                      'Giriş İzni Verildi Teşekkürler', 'Ad Soyad', 'Turnike 1', 'Sabah', :d,
                      'Geldi', '09:00:00', 'Sabah', MOD(:i, %3) + 1, 1);
              i = i + 1;
            END END)"_s.arg(from)
                                .arg(to)
                                .arg(people)
                                .arg(kDays);
        db.transaction();
        if (!run(db, sql))
            return false;
        db.commit();
        out << "  " << to << " passages" << Qt::endl;
    }
    return true;
}

// The name keeps the filling connection and the measured one apart.
QSqlDatabase openDatabase(const QString &name, const QString &path)
{
    return openBenchDatabase(path, out, name);
}

// The times of one kind of work. add() doesn't touch totalMs: the caller raises it, because a
// group of records is timed once but added record by record.
struct Timing
{
    std::vector<double> ms;
    double totalMs = 0;
    void add(double value) { ms.push_back(value); }
    // Values per second of measured time: 500 values in 250 ms give 2000. It is 0 when nothing was
    // timed.
    double rate() const { return totalMs > 0 ? 1000.0 * double(ms.size()) / totalMs : 0; }
    // `p` runs from 0 to 1. The values are sorted in place, so their order of measuring is lost,
    // and the index is cut down to a whole number: of 10,000 values, 0.99 takes index 9899.
    double percentile(double p)
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[size_t(p * double(ms.size() - 1))];
    }
};

Identification identificationOf(int n, int people)
{
    Identification id;
    id.family = TerminalFamily::ZkTeco;
    id.slot = 1 + n % 4;
    // The multiplication scatters neighbouring numbers over the people, while the remainder keeps
    // them within 1 to `people`. With 2000 people, n = 1 gives user 1920 and n = 2 gives 1839.
    id.userNumber = QString::number(1 + (n * 7919) % people);
    id.inOut = n % 3 == 2 ? 1 : 0;
    // The last day the filled log covers, 14 May 2024, which also lies within the allowances of
    // fill().
    const QDate day = kFirstDay.addDays(kDays - 1);
    id.year = day.year();
    id.month = day.month();
    id.day = day.day();
    // The time is n seconds after 08:00, starting again after ten hours: n = 3725 gives 09:02:05.
    id.hour = 8 + (n / 3600) % 10;
    id.minute = (n / 60) % 60;
    id.second = n % 60;
    id.verifyMode = 1;
    return id;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(u"rows"_s, u"passages already recorded"_s, u"N"_s,
                                        u"1000000"_s);
    const QCommandLineOption peopleOption(u"people"_s, u"people"_s, u"N"_s, u"2000"_s);
    const QCommandLineOption passagesOption(u"passages"_s, u"identifications to judge"_s, u"N"_s,
                                            u"10000"_s);
    const QCommandLineOption keepOption(u"keep"_s, u"folder of a database to make once and reuse"_s,
                                        u"DIR"_s);
    parser.addOptions({rowsOption, peopleOption, passagesOption, keepOption});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    // At least 1, because the number is a divisor both in the SQL and in identificationOf.
    const int people = std::max(1, parser.value(peopleOption).toInt());
    const int passages = parser.value(passagesOption).toInt();

    QTemporaryDir temporary(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(folder);
    const QString path = folder + u"/DERNAMO.GDB"_s;
    const QString copy = folder + u"/DERNAMO-filled.GDB"_s;
    QString error;

    // A kept database is filled once; each run works on a fresh copy of it.
    if (!QFileInfo::exists(copy)) {
        // Only the copy, made after the filling, marks a finished database. A file left here by a
        // run that broke off is thrown away and filled anew.
        QFile::remove(path);
        if (!DatabaseCreator::create(path, u"SYSDBA"_s, u"rivepolta"_s, &error)) {
            out << error << Qt::endl;
            return 1;
        }
        QSqlDatabase db = openDatabase(u"fill"_s, path);
        if (!db.isOpen())
            return 1;
        out << "Filling " << path << ": " << people << " people, " << rows << " passages"
            << Qt::endl;
        QElapsedTimer fillTimer;
        fillTimer.start();
        if (!fill(db, people, rows))
            return 1;
        // Recomputes the index's selectivity after the mass insert, since Firebird's optimiser
        // chooses plans by that figure and doesn't update it with each row.
        run(db, u"SET STATISTICS INDEX ISLEM_KISI_TARIH"_s);
        // Closed before the file is copied, so the copy is not taken from a database this
        // connection still writes to.
        db.close();
        out << "  filled in " << fillTimer.elapsed() / 1000 << " s" << Qt::endl;
        if (parser.isSet(keepOption))
            QFile::copy(path, copy);
    } else {
        // QFile::copy doesn't overwrite an existing file, so the one the last run worked on has to
        // go first.
        QFile::remove(path);
        QFile::copy(copy, path);
    }

    QSqlDatabase db = openDatabase(u"bench"_s, path);
    if (!db.isOpen())
        return 1;

    Clock clock;
    PassageDecision decision(clock, BackupLine(folder + u"/Yedek/yedek.txt"_s));
    TerminalJournal journal(db, clock);
    // Works with the same `decision` object as the direct passages, so the difference between the
    // two rates comes from the journal and the recorder.
    PassageRecorder recorder(decision, journal);
    RegistryRow terminal;
    terminal.cihazAdi = u"Turnike"_s;
    terminal.durumu = u"Giriş / Çıkış"_s;
    const QList<RegistryRow> registry{terminal};

    Timing bare, passage, journaled, queries;
    // The bare rows count down from here, far above the numbers 1 to `rows` that fill() gave out.
    int bareNumber = 2000000000;
    int failures = 0;
    // Blocks of each kind in turn, so that both rates see the same state of the disk.
    const int block = 500;
    for (int done = 0; done < passages; done += block) {
        // The last block may be shorter: 1200 passages run as 500, 500 and 200.
        const int n = std::min(block, passages - done);
        QElapsedTimer t;
        for (int i = 0; i < n; ++i) {
            // The time covers the making of the UnitOfWork, the insert and the commit, the same
            // span as for the judged passages below.
            t.start();
            UnitOfWork uow(db);
            const bool inserted = uow.exec(
                u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIKOD,"
                " ACIKLAMA, ILGILIKISIAD, TUR1, BANKAAD, GIDISTARIHI, EVRAKTURU, GELISSAAT,"
                " OGUNADI, PARMAKIZINO, FIYAT) VALUES (?, ?, 'Giriş', 'Tuvalet Giriş', '0',"
                " 'x', 'x', 'x', 'x', ?, 'Geldi', ?, 'x', '0', 0)"_s,
                {bareNumber--, kFirstDay, kFirstDay, QTime(9, 0)});
            if (!inserted || !uow.commit())
                ++failures;
            const double ms = double(t.nsecsElapsed()) / 1e6;
            bare.add(ms);
            bare.totalMs += ms;
        }
        for (int i = 0; i < n; ++i) {
            // Made before the timer starts, so that building the test input isn't counted.
            const Identification id = identificationOf(done + i, people);
            t.start();
            UnitOfWork uow(db);
            const auto outcome = decision.judge(uow, id, terminal, PassageProfile::zkSlot(id.slot));
            // Taken between the judging and the commit, to show how much of a passage is spent
            // before the commit.
            const double judged = double(t.nsecsElapsed()) / 1e6;
            // The commit is reached only when the outcome is Recorded; any other status counts as
            // a failure and leaves the unit uncommitted.
            if (outcome.status != PassageDecision::Status::Recorded || !uow.commit())
                ++failures;
            const double ms = double(t.nsecsElapsed()) / 1e6;
            queries.add(judged);
            queries.totalMs += judged;
            passage.add(ms);
            passage.totalMs += ms;
        }
        // The whole road of a tick: ten records journaled, confirmed and recorded.
        for (int i = 0; i < n; i += 10) {
            QList<Identification> read;
            // Numbers shifted by `passages`, so this road doesn't repeat the identifications
            // judged directly: with 10,000 they are 10,000 to 19,999.
            for (int j = i; j < std::min(n, i + 10); ++j)
                read.append(identificationOf(passages + done + j, people));
            t.start();
            // The order is that of a real read: the records are staged in the journal, the
            // terminal's log is marked as cleared, and only then are the pending records recorded.
            // A step that fails keeps the later ones from running.
            bool ok = journal.stageRead(TerminalFamily::ZkTeco, 1, read)
                      && journal.markCleared(TerminalFamily::ZkTeco, 1)
                      && recorder.recordPending(registry, nullptr, &error);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (!ok)
                ++failures;
            // Each record gets an equal share of its group's time, while the total takes the group
            // once. Ten records in 8 ms are added as ten times 0.8 ms and make 1250 a second.
            for (qsizetype j = 0; j < read.size(); ++j)
                journaled.add(ms / double(read.size()));
            journaled.totalMs += ms;
        }
    }

    out << Qt::fixed << qSetRealNumberPrecision(1);
    out << "Database: " << rows << " passages, " << people << " people; " << passages
        << " identifications" << Qt::endl;
    out << "Bare insert and commit:      " << bare.rate() << " rows/s" << Qt::endl;
    out << "Passage decision and commit: " << passage.rate() << " passages/s ("
        << 100.0 * passage.rate() / bare.rate() << " % of bare; goal at least 50 %)" << Qt::endl;
    out << "  of which before the commit: " << queries.percentile(0.5) << " ms median" << Qt::endl;
    out << "Journaled, ten per read:     " << journaled.rate() << " passages/s" << Qt::endl;
    out << qSetRealNumberPrecision(2);
    out << "Record to feedback: median " << passage.percentile(0.5) << " ms, 99th percentile "
        << passage.percentile(0.99) << " ms" << Qt::endl;
    if (failures)
        out << "Failures: " << failures << Qt::endl;
    return failures ? 1 : 0;
}
