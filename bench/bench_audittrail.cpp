// The audit trail's cost: "Satır Sil" with its audit row against a bare delete, on a large
// passage log, and "Değişiklik Kaydı Listesi" reading one day and a hundred days of a large trail.
//
//   bench_audittrail [--passages N] [--entries N] [--deletes N] [--runs N]
//
// Run it with QT_QPA_PLATFORM=offscreen where there is no display: the layout measures text.

#include "AppSettings.h"
#include "AuditTrail.h"
#include "AuditTrailList.h"
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "DataModule.h"
#include "MainWindowData.h"
#include "UnitOfWork.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{u"passages"_s, u"Passages in the log."_s, u"N"_s, u"1000000"_s},
         {u"entries"_s, u"Rows in the audit trail, over 100 days."_s, u"N"_s, u"200000"_s},
         {u"deletes"_s, u"Deletes timed of each kind."_s, u"N"_s, u"200"_s},
         {u"runs"_s, u"Runs of each list timed."_s, u"N"_s, u"5"_s}});
    parser.process(app);
    const int passages = parser.value(u"passages"_s).toInt();
    const int entries = parser.value(u"entries"_s).toInt();
    const int deletes = parser.value(u"deletes"_s).toInt();
    const int runs = parser.value(u"runs"_s).toInt();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"DERNAMO.GDB"_s);
    QSqlDatabase db = createBenchDatabase(path, out);
    if (!db.isOpen())
        return 1;
    // Inside a transaction of its own: left to commit by itself, the block's rows never showed.
    db.transaction();
    QSqlQuery fill(db);
    fill.exec(u"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN I = I + 1; "
              "INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI, ISLEMAD, ILGILIKISIAD, KONU) VALUES "
              "(:I, '2026-03-05', 'Giriş', 'Parmak İzi', 'Ali Yılmaz', 'Geçiş Hakkı Var'); END "
              "END"_s.arg(passages));
    fill.finish();
    if (!db.commit()) {
        out << db.lastError().text() << Qt::endl;
        return 1;
    }
    // Each entry keeps a passage row as "Satır Sil" writes it, every column of ISLEM.
    QString before;
    {
        UnitOfWork work(db);
        const auto row = AuditTrail::readRows(work, u"ISLEM"_s, u"SIRAKOD = 1"_s, {});
        before = row ? AuditTrail::rowsText(*row) : QString();
    }
    db.transaction();
    QSqlQuery entry(db);
    entry.prepare(u"INSERT INTO DEGISIKLIKKAYDI (KAYITNO, KULLANICI, ZAMAN, EYLEM, KONU, ONCEKI)"
                  " VALUES (?, 'ayse', ?, 'Satır Sil', 'SIRAKOD = 1', ?)"_s);
    for (int i = 1; i <= entries; ++i) {
        entry.addBindValue(i);
        // Numbered in time order, as the trail is written.
        const qint64 second = qint64(i - 1) * 100 * 86400 / entries;
        entry.addBindValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(second));
        entry.addBindValue(before);
        if (!entry.exec()) {
            out << entry.lastError().text() << Qt::endl;
            return 1;
        }
    }
    entry.finish();
    db.commit();

    QTemporaryDir settingsDir;
    AppSettings settings(settingsDir.filePath(u"velindo.ini"_s));
    settings.setValue(u"DatabasePath"_s, path);
    DataModule dm(settings);
    QString error;
    if (!dm.open(&error)) {
        out << error << Qt::endl;
        return 1;
    }
    dm.session().userLogin = u"ayse"_s;
    MainWindowData data(dm);
    // Taken in turns, so neither kind alone pays for the fill's aftermath (garbage collection).
    QElapsedTimer timer;
    qint64 auditedNs = 0;
    qint64 bareNs = 0;
    for (int i = 1; i <= deletes; ++i) {
        timer.restart();
        if (!data.deletePassage(2 * i, &error)) {
            out << error << Qt::endl;
            return 1;
        }
        auditedNs += timer.nsecsElapsed();
        timer.restart();
        UnitOfWork work(dm.database());
        if (!work.exec(u"DELETE FROM ISLEM WHERE SIRAKOD = ?"_s, {2 * i + 1}) || !work.commit())
            return 1;
        bareNs += timer.nsecsElapsed();
    }
    const double audited = double(auditedNs) / 1e6 / deletes;
    const double bare = double(bareNs) / 1e6 / deletes;
    out << u"\"Satır Sil\" among %1 passages: %2 ms with its audit row, %3 ms bare"_s.arg(passages)
               .arg(audited, 0, 'f', 2)
               .arg(bare, 0, 'f', 2)
        << Qt::endl;

    // The list as its screen makes it: the rows read, then laid out into pages.
    const ReportHeading heading{u"VELİNDO GIDA A.Ş."_s, QVariant(), QDate(2026, 4, 11)};
    for (int days : {1, 100}) {
        const QDate from(2026, 1, 1);
        const QDate to = from.addDays(days - 1);
        std::optional<QList<QVariantHash>> rows;
        const auto read = timeRuns(runs, [&] {
            rows = AuditTrailList::rows(dm.database(), from, to, &error);
            return rows.has_value();
        });
        if (!read) {
            out << error << Qt::endl;
            return 1;
        }
        qsizetype pages = 0;
        const auto layout = timeRuns(runs, [&] {
            pages = AuditTrailList::layout(from, to).prepare(heading, *rows).pages.size();
            return true;
        });
        out << u"list of %1 day(s) of a %2-row trail, %3 rows, %4 pages: read %5, layout %6"_s
                   .arg(days)
                   .arg(entries + deletes)
                   .arg(rows->size())
                   .arg(pages)
                   .arg(read->text(), layout->text())
            << Qt::endl;
    }
    return 0;
}
