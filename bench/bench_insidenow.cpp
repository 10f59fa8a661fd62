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

class LastDayClock : public Clock
{
public:
    explicit LastDayClock(QDate day)
        : m_day(day)
    {
    }
    QDate today() const override { return m_day; }
    QDateTime now() const override { return QDateTime(m_day, QTime(17, 0)); }

private:
    QDate m_day;
};

// Person P's K-th passage of a day is an entry when K is even, at 07:00 plus 10 minutes per
// turn; the last person of each three keeps an entry open at the day's end.
bool fill(QSqlDatabase &db, int rows, int days, int persons)
{
    UnitOfWork unit(db);
    const QString block = uR"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
DECLARE D INTEGER;
DECLARE J INTEGER;
DECLARE P INTEGER;
DECLARE K INTEGER;
BEGIN
  WHILE (I < %1) DO BEGIN
    D = I / (%1 / %2);
    J = MOD(I, %1 / %2);
    P = MOD(J, %3);
    K = J / %3;
    INSERT INTO ISLEM (SIRAKOD, TARIH, GIDISTARIHI, ISLEMTIPI, ACIKLAMA, ILGILIKISIKOD,
        ILGILIKISIAD, DEPARTMAN, TUR1, GELISSAAT, CIKISSAAT)
      VALUES (:I + 1, DATEADD(:D DAY TO DATE '%4'), DATEADD(:D DAY TO DATE '%4'),
        IIF(MOD(:K, 2) = 0, 'Giriş', 'Çıkış'),
        IIF(MOD(:K, 2) = 0, 'Giriş İzni Verildi Teşekkürler', 'Çıkış İzni Verildi Teşekkürler'),
        :P, 'Kişi ' || :P, 'Departman ' || MOD(:P, 7), 'Kat ' || MOD(:P, 4),
        IIF(MOD(:K, 2) = 0, DATEADD(:K * 10 MINUTE TO TIME '07:00:00'), NULL),
        IIF(MOD(:K, 2) = 1, DATEADD(:K * 10 MINUTE TO TIME '07:00:00'), NULL));
    I = I + 1;
  END
END)"_s.arg(rows)
                              .arg(days)
                              .arg(persons)
                              .arg(firstDay.toString(u"yyyy-MM-dd"_s));
    QSqlQuery query(unit.database());
    if (!query.exec(block) || !unit.commit()) {
        out << "fill failed: " << query.lastError().text() << unit.errorText() << Qt::endl;
        return false;
    }
    return true;
}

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
        if (!db.isOpen() || !fill(db, rows, days, persons))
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
