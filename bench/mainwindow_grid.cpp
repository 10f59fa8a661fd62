// How fast the main window's passage grid opens on a big passage log.
//
//   mainwindow_grid [FOLDER] [ROWS]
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
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

bool fill(const QSqlDatabase &db, int rows)
{
    // Big transactions of 100,000 rows each, made inside the engine.
    constexpr int chunk = 100000;
    for (int from = 1; from <= rows; from += chunk) {
        const int to = std::min(rows, from + chunk - 1);
        QSqlDatabase(db).transaction();
        QSqlQuery q(db);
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
        q.finish();
        QSqlDatabase(db).commit();
        out << "  " << to << " rows" << Qt::endl;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args.at(1) : temporary.path();
    const int rows = args.size() > 2 ? args.at(2).toInt() : 1000000;
    QDir().mkpath(folder);

    AppSettings settings(folder + u"/velindo.ini"_s);
    settings.setValue(u"DataFolder"_s, folder);
    settings.sync();
    const QString path = settings.databasePath();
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
    {
        QSqlQuery count(dm.database());
        count.exec(u"SELECT COUNT(*) FROM ISLEM"_s);
        count.next();
        out << "ISLEM rows: " << count.value(0).toLongLong() << Qt::endl;
    }

    QList<double> opens, pages, refreshes;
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
        t.restart();
        for (int i = 0; i < 10; ++i)
            model.fetchMore(QModelIndex());
        pages << t.nsecsElapsed() / 1e6 / 10;

        const int newest = model.value(0, PassageTableModel::Sirakod).toInt();
        QSqlQuery insert(dm.database());
        insert.prepare(u"INSERT INTO ISLEM (SIRAKOD, TARIH, ISLEMTIPI) VALUES (?, CURRENT_DATE, "
                       "'Giriş')"_s);
        insert.addBindValue(newest + 1);
        insert.exec();
        t.restart();
        const int added = model.fetchNewer();
        refreshes << t.nsecsElapsed() / 1e6;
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
        struct : Dialogs
        {
            void message(Icon, const QString &, const QString &text) override
            {
                out << text << Qt::endl;
            }
            bool askYesNo(Icon, const QString &, const QString &) override { return false; }
            std::optional<QString> inputText(const QString &, const QString &, bool,
                                             const QString &) override
            {
                return std::nullopt;
            }
            void endProgram() override {}
        } dialogs;
        MainWindowSeams seams;
        seams.signIn = [&dm](QWidget *) {
            dm.session().loginAccepted = 1;
            dm.session().activeInstitutionCode = u"1"_s;
        };
        QElapsedTimer t;
        t.start();
        MainWindow window(dm, dialogs, seams);
        window.start();
        out << "main window made and started: " << t.elapsed() << " ms" << Qt::endl;
        auto *grid = window.findChild<QTableView *>(u"passageGrid"_s);
        constexpr int moves = 100;
        t.restart();
        for (int row = 1; row <= moves; ++row)
            grid->setCurrentIndex(window.passageModel()->index(row, 0));
        out << "current row moved: " << t.nsecsElapsed() / 1e6 / moves << " ms per row" << Qt::endl;
    }

    // For comparison only: what a grid that reads the whole log before it shows would wait.
    QElapsedTimer t;
    t.start();
    QSqlQuery all(dm.database());
    all.setForwardOnly(true);
    all.exec(u"SELECT SIRAKOD, TARIH, ISLEMTIPI, ILGILIKISIAD FROM ISLEM ORDER BY SIRAKOD DESC"_s);
    qint64 n = 0;
    while (all.next())
        ++n;
    out << "reading all " << n << " rows (not what the grid does): " << t.elapsed() << " ms"
        << Qt::endl;
    return 0;
}
