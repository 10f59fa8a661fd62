#include "ReceiptPrinter.h"

#include "PassageReceipt.h"
#include "ReceiptData.h"
#include "ReportRenderer.h"

#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

ReceiptPrinter::Outcome ReceiptPrinter::printForRow(const QSqlDatabase &db,
                                                    const QString &personCode,
                                                    const QString &description,
                                                    const QVariant &receiptSwitch,
                                                    const QString &institutionTitle,
                                                    const QDateTime &printedAt, QString *error,
                                                    QPrinter *printer)
{
    QString readError;
    const std::optional<ReceiptFigures> figures = ReceiptData(db).read(
        personCode, description, receiptSwitch, printedAt.date(), &readError);
    if (!figures) {
        if (readError.isEmpty())
            return Outcome::NotDue;
        if (error)
            *error = readError;
        return Outcome::Failed;
    }
    if (printer)
        return printOn(*printer, institutionTitle, *figures, printedAt, error);
    return print(institutionTitle, *figures, printedAt, error);
}

ReceiptPrinter::Outcome ReceiptPrinter::print(const QString &institutionTitle,
                                              const ReceiptFigures &figures,
                                              const QDateTime &printedAt, QString *error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return Outcome::NoPrinter;
    QPrinter printer(info, QPrinter::HighResolution);
    return printOn(printer, institutionTitle, figures, printedAt, error);
}

ReceiptPrinter::Outcome ReceiptPrinter::printOn(QPrinter &printer,
                                                const QString &institutionTitle,
                                                const ReceiptFigures &figures,
                                                const QDateTime &printedAt, QString *error)
{
    printer.setCopyCount(1);
    printer.setDocName(u"Geçiş Fişi"_s);
    QString reason;
    if (!ReportRenderer::paint(printer, {PassageReceipt::page(institutionTitle, figures, printedAt)},
                               &reason)
        || printer.printerState() == QPrinter::Error) {
        if (reason.isEmpty())
            reason = u"Yazıcı hata bildirdi."_s;
        if (error) {
            const QString name = printer.printerName().isEmpty() ? printer.outputFileName()
                                                                 : printer.printerName();
            *error = u"Fiş yazdırılamadı (%1): %2"_s.arg(name, reason);
        }
        return Outcome::Failed;
    }
    return Outcome::Printed;
}

bool ReceiptPrinter::writePdf(const QString &fileName, const QString &institutionTitle,
                              const ReceiptFigures &figures, const QDateTime &printedAt,
                              QString *error)
{
    return ReportRenderer::writePdf({PassageReceipt::page(institutionTitle, figures, printedAt)},
                                    fileName, error);
}

QImage ReceiptPrinter::toImage(const QString &institutionTitle, const ReceiptFigures &figures,
                               const QDateTime &printedAt, int dpi)
{
    return ReportRenderer::toImage(PassageReceipt::page(institutionTitle, figures, printedAt), dpi);
}
