// How fast the main window's passage grid opens on a big passage log.
//
//   mainwindow_grid [FOLDER] [ROWS] [make]
//
// Makes FOLDER/DERNAMO.GDB with ROWS passages (default 1,000,000) unless it already exists, then
// times the first page, the following pages, a refresh that brings one new passage on top, the
// main window's work when the current row moves (details, photo, texts, allowance figures) and,
// for comparison, what reading the whole log would cost.
#include "AppSettings.h"
#include "DataModule.h"
#include "DatabaseCreator.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "MainWindowSeams.h"
#include "PassageTableModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shared by the helpers and main. Lines end with Qt::endl, which flushes, so progress shows at
// once during a long fill.
QTextStream out(stdout);

// Takes its list by value, so sorting leaves the caller's order alone. Of 7 values it returns the
// one at index 3, the true middle; of 20 it returns index 10, the upper of the two middle ones,
// not their mean. The list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The list must not be empty: max_element would then return end(), which may not be dereferenced.
double longest(const QList<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

// Linux gives ru_maxrss in KiB, hence the division. It is the high-water mark of the whole process
// and never falls, so where it is called decides what it covers.
long peakMib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A row of the table scripts/bench prints.
void tableRow(const QString &what, const QString &measured, const QString &goal)
{
    out << "| " << what << " | " << measured << " | " << goal << " |" << Qt::endl;
}

// Stops at the first chunk that fails and returns false; the chunks before it are already
// committed and stay.
bool fill(const QSqlDatabase &db, int rows)
{
    // The log's indexes are built once at the end, which is many times faster than keeping
    // them up to date row by row.
    const QStringList indexes{u"ISLEM_TARIH"_s, u"ISLEM_SIRAKOD"_s, u"ISLEM_KISI_TARIH"_s,
                              u"ISLEM_KISI_GIDIS"_s, u"ISLEM_KISI_GIDIS_SAAT"_s};
    for (const QString &index : indexes)
        QSqlQuery(db).exec(u"ALTER INDEX %1 INACTIVE"_s.arg(index));
    // A scope guard, so the indexes are switched on again after a failed chunk too. It runs before
    // fill returns, so the time main prints for making the log includes the rebuild.
    const auto rebuild = qScopeGuard([&] {
        for (const QString &index : indexes)
            QSqlQuery(db).exec(u"ALTER INDEX %1 ACTIVE"_s.arg(index));
    });
    // Big transactions of 100,000 rows each, made inside the engine.
    constexpr int chunk = 100000;
    // Both ends of a chunk are inclusive. With 250,000 rows the chunks are 1 to 100,000, 100,001
    // to 200,000 and 200,001 to 250,000; with 0 rows the loop does not run.
    for (int from = 1; from <= rows; from += chunk) {
        const int to = std::min(rows, from + chunk - 1);
        // transaction() and commit() are not const, so they are called on a copy of the handle,
        // which shares the same connection.
        QSqlDatabase(db).transaction();
        QSqlQuery q(db);
        // Row 1001 is dated 101 days before 2026-01-01, is a 'Çıkış' (odd) and belongs to person
        // 2. As 500 is even, a person's rows all have the same type. GIDISTARIHI is the day of
        // making, not the spread-out TARIH, which gives each person many rows on one day. The text
        // goes straight to exec(), since prepare() would take :i for a placeholder to bind.
        const QString sql
            = u"EXECUTE BLOCK AS DECLARE i INTEGER = %1; BEGIN WHILE (i <= %2) DO BEGIN "
              "INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIKOD, "
              "ILGILIKISIAD, SIRKETI, DEPARTMAN, BOLUMADI, BANKAAD, TUR1, GIDISTARIHI, GELISSAAT, "
              "ACIKLAMA, PARMAKIZINO, KONU) VALUES (:i, DATEADD(-MOD(:i, 900) DAY TO DATE "
              "'2026-01-01'), IIF(MOD(:i, 2) = 0, 'Giriş', 'Çıkış'), 'Tuvalet Giriş', "
              "MOD(:i, 500) + 1, 'Personel ' || (MOD(:i, 500) + 1), 'Şirket', 'Üretim', "
              "'Montaj', 'Vardiya', 'Cihaz 1', CURRENT_DATE, CURRENT_TIME, "
              "'Giriş İzni Verildi Teşekkürler', MOD(:i, 500) + 1, 'Tuvalet Hakkı Var'); "
              "i = i + 1; END END"_s.arg(from)
                  .arg(to);
        if (!q.exec(sql)) {
            out << "fill failed: " << q.lastError().text() << Qt::endl;
            return false;
        }
        // Releases the statement before the commit, which an active query can hinder.
        q.finish();
        QSqlDatabase(db).commit();
        out << "  " << to << " rows" << Qt::endl;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is made, because that is when Qt picks its platform plugin. A
    // value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Deleted with everything in it when main returns, so a log meant for later runs needs a
    // FOLDER argument. Declared before the DataModule, it is destroyed after it.
    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args.at(1) : temporary.path();
    // Text that is not a number becomes 0. With an existing database this number only labels the
    // results and picks the goal, so pass the same ROWS as when the log was made.
    const int rows = args.size() > 2 ? args.at(2).toInt() : 1000000;
    QDir().mkpath(folder);

    AppSettings settings(folder + u"/velindo.ini"_s);
    settings.setValue(u"DataFolder"_s, folder);
    settings.sync();
    const QString path = settings.databasePath();
    // Asked before anything is created, since it decides both the creating and the filling. An
    // existing log is used as it stands, not topped up to ROWS.
    const bool fresh = !QFileInfo::exists(path);
    QString error;
    if (fresh
        && !DatabaseCreator::create(path, settings.serverUser(), settings.serverPassword(),
                                    &error)) {
        out << error << Qt::endl;
        return 1;
    }
    DataModule dm(settings);
    if (!dm.open(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    if (fresh) {
        out << "making " << rows << " passages in " << path << Qt::endl;
        QElapsedTimer t;
        t.start();
        if (!fill(dm.database(), rows))
            return 1;
        out << "  made in " << t.elapsed() / 1000.0 << " s" << Qt::endl;
    }
    // "make" only makes the log, so that a later run's peak memory is the window's alone.
    if (args.size() > 3 && args.at(3) == u"make"_s)
        return 0;
    {
        QSqlQuery count(dm.database());
        count.exec(u"SELECT COUNT(*) FROM ISLEM"_s);
        count.next();
        out << "ISLEM rows: " << count.value(0).toLongLong() << Qt::endl;
    }

    QList<double> opens, pages, refreshes;
    // Each round uses a new model, so reload() starts from nothing every time. Each round also
    // leaves one more passage in the log.
    for (int round = 0; round < 7; ++round) {
        PassageTableModel model(dm);
        QElapsedTimer t;
        t.start();
        model.reload();
        opens << t.nsecsElapsed() / 1e6;
        if (!model.errorText().isEmpty()) {
            out << model.errorText() << Qt::endl;
            return 1;
        }
        // The window's current row is on top, as after a passage: paging down keeps it.
        model.setKeptRow(0);
        t.restart();
        for (int i = 0; i < 10; ++i)
            model.fetchMore(QModelIndex());
        // The mean of ten calls, so a round adds one value per page in milliseconds.
        pages << t.nsecsElapsed() / 1e6 / 10;

        // The top row's number plus one puts the new passage above all rows the model has shown.
        const int newest = model.value(0, PassageTableModel::Sirakod).toInt();
        QSqlQuery insert(dm.database());
        insert.prepare(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI) VALUES (?, CURRENT_DATE, "
                       "'Giriş')"_s);
        insert.addBindValue(newest + 1);
        insert.exec();
        // Restarted after the insert, so only the refresh is timed.
        t.restart();
        const int added = model.fetchNewer();
        refreshes << t.nsecsElapsed() / 1e6;
        // Also catches an insert that failed, which would show here as 0 rows added.
        if (added != 1) {
            out << "refresh added " << added << " rows instead of 1" << Qt::endl;
            return 1;
        }
    }
    out << "first page of " << PassageTableModel::PageSize << " rows (grid open): " << median(opens)
        << " ms median of 7" << Qt::endl;
    out << "each further page: " << median(pages) << " ms" << Qt::endl;
    out << "refresh with one new passage on top: " << median(refreshes) << " ms" << Qt::endl;

    {
        // The main window itself, signed in without a screen, its current row walked down.
        if (!QSqlQuery(dm.database())
                 .exec(u"UPDATE OR INSERT INTO KOOPERATIF (BLGLKODU, UNVANI) "
                       "VALUES (1, 'Velindo') MATCHING (BLGLKODU)"_s)) {
            out << "institution row could not be written" << Qt::endl;
            return 1;
        }
        // Stands in for the user so that nothing waits for a click: messages are printed,
        // questions get No, text input is cancelled and endProgram() does not end the run.
        struct : Dialogs
        {
            void message(Icon, const QString &, const QString &text) override
            {
                out << text << Qt::endl;
            }
            bool askYesNo(Icon, const QString &, const QString &, Preferred) override
            {
                return false;
            }
            std::optional<QString> inputText(const QString &, const QString &, bool,
                                             const QString &) override
            {
                return std::nullopt;
            }
            void endProgram() override {}
        } dialogs;
        MainWindowSeams seams;
        // Replaces the sign-in. The code must match the BLGLKODU of the institution row written
        // above.
        seams.signIn = [&dm](QWidget *) {
            dm.session().loginAccepted = 1;
            dm.session().activeInstitutionCode = u"1"_s;
        };
        QElapsedTimer t;
        t.start();
        MainWindow window(dm, dialogs, seams);
        window.start();
        out << "main window made and started: " << t.elapsed() << " ms" << Qt::endl;
        // Found by object name, so a rename in the window must be repeated here; findChild would
        // otherwise return null.
        auto *grid = window.findChild<QTableView *>(u"passageGrid"_s);
        constexpr int moves = 100;
        t.restart();
        // Starts at 1 and moves on each time, because setting the index that is already current
        // would signal no change.
        for (int row = 1; row <= moves; ++row)
            grid->setCurrentIndex(window.passageModel()->index(row, 0));
        out << "current row moved: " << t.nsecsElapsed() / 1e6 / moves << " ms per row" << Qt::endl;

        // A passage recorded as the poller's signal brings it: an exit of a person with
        // thousands of rows on the log's day, the window refreshed on top.
        QSqlQuery day(dm.database());
        // Read from the log instead of taking today's date, because the log may have been made on
        // an earlier day.
        day.exec(u"SELECT FIRST 1 GIDISTARIHI FROM ISLEM WHERE SIRAKOD = 1"_s);
        day.next();
        const QDate logDay = day.value(0).toDate();
        QSqlQuery many(dm.database());
        many.prepare(u"SELECT COUNT(*) FROM ISLEM WHERE ILGILIKISIKOD = '1' AND GIDISTARIHI = ?"_s);
        many.addBindValue(logDay);
        many.exec();
        many.next();
        // Counted before the loop below adds its 20. In a new log of 1,000,000 rows made within
        // one day, person 1 has every 500th row, so 2,000.
        const qint64 sameDay = many.value(0).toLongLong();
        QList<double> windowRefreshes;
        for (int i = 0; i < 20; ++i) {
            QSqlQuery insert(dm.database());
            insert.prepare(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIKOD,"
                           " ILGILIKISIAD, GIDISTARIHI, DONUSTARIHI, CIKISSAAT, ACIKLAMA) VALUES"
                           " ((SELECT MAX(SIRAKOD) + 1 FROM ISLEM), ?, 'Çıkış', '1', 'Personel 1',"
                           " ?, ?, '10:00:00', 'Çıkış İzni Verildi Teşekkürler')"_s);
            insert.addBindValue(logDay);
            insert.addBindValue(logDay);
            insert.addBindValue(logDay);
            if (!insert.exec()) {
                out << insert.lastError().text() << Qt::endl;
                return 1;
            }
            t.restart();
            // Called directly, in place of the poller's signal, so the time covers the window's
            // own work and not the insert.
            window.passageRecorded();
            windowRefreshes << t.nsecsElapsed() / 1e6;
        }
        const QString size = QLocale(QLocale::English).toString(qlonglong(rows));
        tableRow(u"Grid refresh after one passage, %1 rows (only what is new), median of 7"_s.arg(
                     size),
                 QString::number(median(refreshes), 'f', 2) + u" ms"_s, u"≤ 10 ms"_s);
        tableRow(u"Window refresh after one passage (grid, details, photo, panel), %1 rows, an"
                 " exit of a person with %2 rows that day: median / longest of 20"_s.arg(size)
                     .arg(sameDay),
                 QString::number(median(windowRefreshes), 'f', 2) + u" / "_s
                     + QString::number(longest(windowRefreshes), 'f', 2) + u" ms"_s,
                 u"≤ 10 ms"_s);
        // The peak is read here, before the whole log is read below, so that reading cannot raise
        // the figure.
        tableRow(u"Main window at %1 rows: first page / peak memory"_s.arg(size),
                 QString::number(median(opens), 'f', 1) + u" ms / "_s + QString::number(peakMib())
                     + u" MB"_s,
                 rows > 10000000 ? u"≤ 1 s / ≤ 150 MB"_s : u"219 ms / 66 MB today: keep"_s);
    }

    // For comparison only: what a grid that reads the whole log before it shows would wait.
    QElapsedTimer t;
    t.start();
    QSqlQuery all(dm.database());
    // Keeps Qt from caching the rows already passed, which would otherwise pile up in memory over
    // the whole log.
    all.setForwardOnly(true);
    all.exec(u"SELECT SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIAD FROM ISLEM ORDER BY SIRAKOD DESC"_s);
    qint64 n = 0;
    while (all.next())
        ++n;
    out << "reading all " << n << " rows (not what the grid does): " << t.elapsed() << " ms"
        << Qt::endl;
    return 0;
}
