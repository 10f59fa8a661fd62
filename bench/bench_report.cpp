// What laying out and exporting a long list costs: a month of passages of a 1,000-person
// workplace is some 170,000 rows, grouped by company with a total per company.
//
//   bench_report [--rows N] [--keep FOLDER]
//
// Prints the time of the layout, of a search and of each export; with --keep the files stay in
// FOLDER.

#include "ReportDocument.h"
#include "ReportExport.h"
#include "ReportSearch.h"
#include "TableReport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// The bracketed names in the columns and group header are the keys that passages() puts in each
// row, so a field renamed here must be renamed there too. Grouping by SIRKETI relies on the rows
// arriving with each company's rows together, which passages() sees to.
TableReport passagesByCompany()
{
    TableReport report;
    report.name = u"Şirket Bazında Personel Geçiş Listesi"_s;
    report.landscape = true;
    report.titleLines = {u"ŞİRKET ADINA GÖRE"_s, u"PERSONEL LİSTESİ"_s};
    report.columns = {{u"İşlem Tarihi"_s, u"[TARIH]"_s, 1.2},
                      {u"Ad Soyad"_s, u"[ILGILIKISIAD]"_s, 2.5},
                      {u"Hesap Adı"_s, u"[OGUNADI]"_s, 1.5},
                      {u"İşlem Tipi"_s, u"[ISLEMTIPI]"_s, 1},
                      {u"Giriş Saati"_s, u"[GELISSAAT]"_s, 1},
                      {u"Açıklama"_s, u"[ACIKLAMA]"_s, 2.5}};
    TableReport::Group company;
    company.field = u"SIRKETI"_s;
    company.headerLines = {{u"[SIRKETI]"_s}};
    company.footer = {u"[GROUPCOUNT] Adet İşlem"_s};
    report.groups = {company};
    report.summary = u"[COUNT] Adet İşlem"_s;
    report.pageFooterLeft = u"[LINE] Adet İşlem"_s;
    return report;
}

// Both integer divisions spread the rows evenly and in ascending order. With 170,000 rows, rows 0
// to 16,999 get company 1 and the last gets 169,999 * 10 / 170,000 + 1 = 10; its day offset is 30,
// so the dates run from 1 to 31 March. A count of 0 gives an empty list and never reaches the
// division.
QList<QVariantHash> passages(int count)
{
    QList<QVariantHash> rows;
    rows.reserve(count);
    const QDate first(2026, 3, 1);
    for (int i = 0; i < count; ++i)
        rows.append({{u"SIRKETI"_s, u"Şirket %1"_s.arg(i * 10 / count + 1)},
                     {u"TARIH"_s, first.addDays(i * 31 / count)},
                     {u"ILGILIKISIAD"_s, u"Personel Adı Soyadı %1"_s.arg(i % 1000)},
                     {u"OGUNADI"_s, u"Öğle Yemeği"_s},
                     {u"ISLEMTIPI"_s, u"Giriş"_s},
                     {u"GELISSAAT"_s, QTime(6, 0).addSecs(i % 60000)},
                     {u"ACIKLAMA"_s, u"Giriş İzni Verildi Teşekkürler"_s}});
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"rows"_s, u"Rows of the list."_s, u"N"_s, u"170000"_s});
    parser.addOption({u"keep"_s, u"Keep the files in this folder."_s, u"FOLDER"_s});
    parser.process(app);
    QTextStream out(stdout);

    // Removed with its contents when main returns, on the early returns too, so without --keep no
    // file outlives the run.
    QTemporaryDir temporary;
    const QString folder = parser.isSet(u"keep"_s) ? parser.value(u"keep"_s) : temporary.path();
    QDir().mkpath(folder);
    const QList<QVariantHash> rows = passages(parser.value(u"rows"_s).toInt());

    // Started only after the rows are built, so that making the test data does not count as
    // layout.
    QElapsedTimer timer;
    timer.start();
    qsizetype progressCalls = 0;
    const PreparedReport report
        = passagesByCompany().prepare({u"VELİNDO GIDA A.Ş."_s, QVariant(), QDate(2026, 4, 1)}, rows,
                                      Progress([&progressCalls](const ProgressStep &) {
                                          ++progressCalls;
                                      }));
    out << "layout: " << rows.size() << " rows, " << report.pages.size() << " pages in "
        << timer.elapsed() << " ms (" << progressCalls << " progress calls)\n";
    // Shows each figure as soon as it is known; the stream would otherwise hold it back during the
    // long steps that follow.
    out.flush();

    timer.restart();
    // As text, "soyadı 99" fits the names numbered 99 and 990 to 999 but for the capital S: 11 of
    // the 1,000 names.
    const qsizetype hits = ReportSearch::find(report.pages, u"soyadı 99"_s).size();
    out << "find: " << hits << " hits in " << timer.elapsed() << " ms\n";

    // The calls differ in nothing but the file name, so its suffix is what selects the format. The
    // first failure ends the run with exit code 1.
    for (const QString &suffix : {u"csv"_s, u"html"_s, u"rtf"_s, u"xlsx"_s, u"pdf"_s}) {
        timer.restart();
        QString error;
        const QString file = QDir(folder).filePath(u"liste."_s + suffix);
        if (!ReportExport::writeFile(report, file, &error)) {
            out << suffix << ": " << error << "\n";
            return 1;
        }
        out << suffix << ": " << timer.elapsed() << " ms, " << QFileInfo(file).size() / 1024
            << " KiB\n";
        out.flush();
    }
    {
        timer.restart();
        QFile file(QDir(folder).filePath(u"liste."_s + ReportDocument::suffix));
        if (!file.open(QIODevice::WriteOnly) || !ReportDocument::save(report, file))
            return 1;
        file.close();
        // restart() returns the time so far and begins the next measurement in one call. The file
        // is closed before it, so writing out buffered data counts as saving, and the load starts
        // from zero.
        const qint64 saved = timer.restart();
        if (!file.open(QIODevice::ReadOnly) || !ReportDocument::load(file))
            return 1;
        out << "prepared report: saved in " << saved << " ms, loaded in " << timer.elapsed()
            << " ms, " << file.size() / 1024 << " KiB\n";
    }
    PreparedReport firstPages = report;
    // Cuts a copy, leaving the full report as it was, and does so before the clock restarts.
    firstPages.pages = report.pages.mid(0, 10);
    timer.restart();
    QString error;
    if (!ReportExport::writeFile(firstPages, QDir(folder).filePath(u"sayfa.jpg"_s), &error)) {
        out << "jpg: " << error << "\n";
        return 1;
    }
    out << "jpg: 10 pages in " << timer.elapsed() << " ms\n";
    return 0;
}
