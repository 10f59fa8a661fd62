// The list of the persons inside now on a big log: 5,000,000 passages over a thousand days,
// each day thousands of passages of `persons` persons, entries and exits by turns. Times the
// read of the whole day (a new day, a change by hand) and the main window's refresh (read,
// model, overstay check) with nothing new and after each new passage.
//
//   bench_insidenow [--rows N] [--days N] [--persons N] [--runs N] [--keep DIR]
//
// The database is made in a temporary folder under /tmp, or kept in DIR and reused.

#include "AppSettings.h"
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "Clock.h"
#include "DataModule.h"
#include "InsideNow.h"
#include "InsideNowLog.h"
#include "InsideNowModel.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);
const QDate firstDay(2023, 1, 1);

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(u"rows"_s, u"passages in the log"_s, u"N"_s, u"5000000"_s);
    const QCommandLineOption daysOption(u"days"_s, u"days they cover"_s, u"N"_s, u"1000"_s);
    const QCommandLineOption personsOption(u"persons"_s, u"persons"_s, u"N"_s, u"1500"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"refreshes timed"_s, u"N"_s, u"50"_s);
    const QCommandLineOption keepOption(u"keep"_s, u"folder to keep the log in"_s, u"DIR"_s);
    parser.addOptions({rowsOption, daysOption, personsOption, runsOption, keepOption});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    const int days = std::max(1, parser.value(daysOption).toInt());
    const int persons = std::max(1, parser.value(personsOption).toInt());
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir temporary(QDir::tempPath() + u"/velindo-bench-XXXXXX"_s);
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(folder);
    const QString path = folder + u"/inside-%1-%2-%3.fdb"_s.arg(rows).arg(days).arg(persons);
    if (!QFileInfo::exists(path)) {
        QSqlDatabase db = createBenchDatabase(path, out);
        QElapsedTimer timer;
        timer.start();
        if (!db.isOpen() || !fillInsideNowLog(db, rows, days, persons, firstDay, out))
            return 1;
        out << u"log of %1 rows made in %2 s"_s.arg(rows).arg(timer.elapsed() / 1000.0) << Qt::endl;
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));

    AppSettings settings(folder + u"/inside.ini"_s);
    settings.setValue(u"DatabasePath"_s, path);
    settings.setValue(u"OverstayMinutes"_s, u"30"_s);
    DataModule dm(settings);
    QString error;
    if (!dm.open(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    const LastDayClock clock(firstDay.addDays(days - 1));
    QList<InsideNow::Visit> visits;
    const auto wholeRead = timeRuns(runs, [&] {
        return InsideNow::read(dm.database(), clock.now(), 30, &visits, &error);
    });
    InsideNowModel model(dm, clock);
    if (!wholeRead || !model.refresh()) {
        out << "read failed: " << error << model.errorText() << Qt::endl;
        return 1;
    }
    const auto nothingNew = timeRuns(runs, [&] { return model.refresh(); });
    // Another passage of the day before each refresh, as after every passage at a desk: an
    // exit, or an entry again, of the persons in turn.
    QSqlQuery add(dm.database());
    int added = 0;
    const auto onePassage = timeRuns(
        runs, [&] { return model.refresh(); },
        [&] {
            const int person = added++ % persons;
            return add.exec(u"INSERT INTO ISLEM (SIRAKOD, TARIH, GIDISTARIHI, ISLEMTIPI, ACIKLAMA,"
                            " ILGILIKISIKOD, ILGILIKISIAD, CIKISSAAT)"
                            " SELECT MAX(SIRAKOD) + 1, '%1', '%1', 'Çıkış',"
                            " 'Çıkış İzni Verildi Teşekkürler', '%2', 'Kişi %2', '16:59:00'"
                            " FROM ISLEM"_s.arg(clock.today().toString(u"yyyy-MM-dd"_s))
                                .arg(person));
        });
    if (!nothingNew || !onePassage) {
        out << "refresh failed: " << model.errorText() << add.lastError().text() << Qt::endl;
        return 1;
    }
    out << u"persons inside on a day of %1 passages in a log of %2 rows: %3 listed"_s
               .arg(rows / days)
               .arg(rows)
               .arg(visits.size())
        << Qt::endl;
    out << u"  whole day read: "_s << wholeRead->text() << Qt::endl;
    out << u"  refresh, nothing new: "_s << nothingNew->text() << Qt::endl;
    out << u"  refresh after a passage: "_s << onePassage->text() << u" (goal 50 ms)"_s << Qt::endl;
    return 0;
}
