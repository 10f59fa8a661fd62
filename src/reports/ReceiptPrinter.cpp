/*
 * Turns a passage into a one-page receipt and sends it to an output. printForRow() has ReceiptData
 * read the figures, lays them out with page() and calls the given output. writePdf() and toImage()
 * take ready figures and go through the same page(), so the file and the preview show the same
 * layout.
 */
#include "ReceiptPrinter.h"

#include "PassageReceipt.h"
#include "ReceiptData.h"
#include "ReportRenderer.h"

using namespace Qt::StringLiterals;

ReceiptPrinter::Outcome ReceiptPrinter::printForRow(
    const QSqlDatabase &db, const QString &personCode, const QString &description,
    const QVariant &receiptSwitch, const QString &institutionTitle, const QDateTime &printedAt,
    const Output &output, QString *error)
{
    // read() returns nothing both when no receipt is due and when a query fails; this text
    // separates the two, so it is collected even if the caller passes no `error`.
    QString readError;
    const std::optional<ReceiptFigures> figures = ReceiptData(db).read(personCode, description,
                                                                       receiptSwitch,
                                                                       printedAt.date(),
                                                                       &readError);
    if (!figures) {
        if (readError.isEmpty())
            return Outcome::NotDue;
        if (error)
            *error = readError;
        return Outcome::Failed;
    }
    // The output's outcome and error text pass through unchanged. `output` must hold a function,
    // since calling an empty std::function throws.
    return output(page(institutionTitle, *figures, printedAt), error);
}

ReportPage ReceiptPrinter::page(const QString &institutionTitle, const ReceiptFigures &figures,
                                const QDateTime &printedAt)
{
    return PassageReceipt::page(institutionTitle, figures, printedAt);
}

ReceiptPrinter::Output ReceiptPrinter::pdfOutput(const QString &fileName)
{
    // The name is captured by value because the returned function outlives this call.
    return [fileName](const ReportPage &page, QString *error) {
        QString reason;
        if (ReportRenderer::writePdf({page}, fileName, &reason))
            return Outcome::Printed;
        if (error)
            *error = u"Fiş yazdırılamadı (%1): %2"_s.arg(fileName, reason);
        return Outcome::Failed;
    };
}

bool ReceiptPrinter::writePdf(const QString &fileName, const QString &institutionTitle,
                              const ReceiptFigures &figures, const QDateTime &printedAt,
                              QString *error)
{
    return ReportRenderer::writePdf({page(institutionTitle, figures, printedAt)}, fileName, error);
}

QImage ReceiptPrinter::toImage(const QString &institutionTitle, const ReceiptFigures &figures,
                               const QDateTime &printedAt, int dpi)
{
    return ReportRenderer::toImage(page(institutionTitle, figures, printedAt), dpi);
}
