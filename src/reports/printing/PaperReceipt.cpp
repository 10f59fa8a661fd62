/*
 * Prints a receipt page through ReportRenderer and reports how it went. print() finds the default
 * printer and passes it to printOn(), which does the printing and words the error; output() wraps
 * the two as a callback.
 */
#include "PaperReceipt.h"

#include "ReportRenderer.h"

#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace PaperReceipt {

ReceiptPrinter::Outcome print(const ReportPage &page, QString *error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return ReceiptPrinter::Outcome::NoPrinter;
    QPrinter printer(info, QPrinter::HighResolution);
    return printOn(printer, page, error);
}

ReceiptPrinter::Outcome printOn(QPrinter &printer, const ReportPage &page, QString *error)
{
    // Overrides any copy count already set on the caller's printer.
    printer.setCopyCount(1);
    printer.setDocName(u"Geçiş Fişi"_s);
    QString reason;
    // Painting may succeed while the printer reports an error; `reason` is then empty and gets a
    // general text.
    if (!ReportRenderer::paint(printer, {page}, &reason)
        || printer.printerState() == QPrinter::Error) {
        if (reason.isEmpty())
            reason = u"Yazıcı hata bildirdi."_s;
        if (error) {
            const QString name = printer.printerName().isEmpty() ? printer.outputFileName()
                                                                 : printer.printerName();
            *error = u"Fiş yazdırılamadı (%1): %2"_s.arg(name, reason);
        }
        return ReceiptPrinter::Outcome::Failed;
    }
    return ReceiptPrinter::Outcome::Printed;
}

ReceiptPrinter::Output output(QPrinter *printer)
{
    // The pointer is captured, not the printer, so a given printer must outlive the returned
    // callback.
    return [printer](const ReportPage &page, QString *error) {
        return printer ? printOn(*printer, page, error) : print(page, error);
    };
}

} // namespace PaperReceipt
