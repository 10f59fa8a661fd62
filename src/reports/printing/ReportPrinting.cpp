/*
 * Sends a prepared report to a printer. `printWithDialog` lets the user set up a QPrinter and
 * passes it to `printOn`, which cuts the page list to the chosen range and has ReportRenderer
 * paint what is left.
 */
#include "ReportPrinting.h"

#include "ReportRenderer.h"

#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace ReportPrinting {

Outcome printWithDialog(const PreparedReport &report, QWidget *parent, QString *error,
                        const Progress &progress)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, int(report.pages.size()));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(u"Yazdır"_s);
    dialog.setMinMax(1, int(report.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return Outcome::Cancelled;
    return printOn(printer, report, error, progress);
}

Outcome printOn(QPrinter &printer, const PreparedReport &report, QString *error,
                const Progress &progress)
{
    QList<ReportPage> pages = report.pages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // Page numbers count from 1 and are forced into the report: with 10 pages, 3 to 20 becomes
        // 3 to 10, taken as `mid(2, 8)`.
        const qsizetype from = std::clamp<qsizetype>(printer.fromPage(), 1, pages.size());
        const qsizetype to = std::clamp<qsizetype>(printer.toPage(), from, pages.size());
        pages = pages.mid(from - 1, to - from + 1);
    }
    printer.setDocName(report.name.isEmpty() ? u"Rapor"_s : report.name);
    QString reason;
    // The printer can be in an error state even after painting reports success; `reason` may then
    // be empty, and a general message stands in.
    if (!ReportRenderer::paint(printer, pages, &reason, progress)
        || printer.printerState() == QPrinter::Error) {
        if (error) {
            *error = u"Rapor yazdırılamadı: %1"_s.arg(reason.isEmpty() ? u"Yazıcı hata bildirdi."_s
                                                                       : reason);
        }
        return Outcome::Failed;
    }
    return Outcome::Printed;
}

} // namespace ReportPrinting
