#pragma once

#include "ReceiptFigures.h"
#include "ReportPage.h"

#include <QDateTime>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

// Makes the passage receipt and hands it to an output: paper (see PaperReceipt), a PDF file or
// an image for a preview and for tests.
class ReceiptPrinter
{
public:
    enum class Outcome {
        Printed,
        NotDue,    // no receipt for this passage
        NoPrinter, // no printer installed: nothing printed, nothing to tell
        Failed,
    };

    // Where a laid-out receipt goes. On Failed it puts a Turkish message into `error`.
    using Output = std::function<Outcome(const ReportPage &page, QString *error)>;

    // The receipt step of a polling cycle for a saved ISLEM row (its ILGILIKISIKOD and ACIKLAMA):
    // when a receipt is due, reads its figures for `printedAt`'s day and hands it to `output`.
    // On Failed, `error` holds a Turkish message.
    static Outcome printForRow(const QSqlDatabase &db, const QString &personCode,
                               const QString &description, const QVariant &receiptSwitch,
                               const QString &institutionTitle, const QDateTime &printedAt,
                               const Output &output, QString *error = nullptr);

    static ReportPage page(const QString &institutionTitle, const ReceiptFigures &figures,
                           const QDateTime &printedAt);
    // An output that writes each receipt to the PDF file `fileName`.
    static Output pdfOutput(const QString &fileName);

    static bool writePdf(const QString &fileName, const QString &institutionTitle,
                         const ReceiptFigures &figures, const QDateTime &printedAt,
                         QString *error = nullptr);
    static QImage toImage(const QString &institutionTitle, const ReceiptFigures &figures,
                          const QDateTime &printedAt, int dpi = 203);
};
