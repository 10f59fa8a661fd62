#pragma once

#include "ReceiptFigures.h"

#include <QDateTime>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QPrinter;

// Puts the passage receipt on paper, or in a file or image for a preview and for tests.
class ReceiptPrinter
{
public:
    enum class Outcome {
        Printed,
        NotDue,    // no receipt for this passage
        NoPrinter, // no printer installed: nothing printed, nothing to tell
        Failed,
    };

    // The receipt step of a polling cycle for a saved ISLEM row (its ILGILIKISIKOD and ACIKLAMA):
    // when a receipt is due, reads its figures for `printedAt`'s day and prints it on `printer`,
    // or on the default printer when that is null. On Failed, `error` holds a Turkish message.
    static Outcome printForRow(const QSqlDatabase &db, const QString &personCode,
                               const QString &description, const QVariant &receiptSwitch,
                               const QString &institutionTitle, const QDateTime &printedAt,
                               QString *error = nullptr, QPrinter *printer = nullptr);

    // Prints one copy on the default printer, with no dialog. On Failed, `error` holds a Turkish
    // message for the caller to show.
    static Outcome print(const QString &institutionTitle, const ReceiptFigures &figures,
                         const QDateTime &printedAt, QString *error = nullptr);
    // The same on a printer the caller has set up.
    static Outcome printOn(QPrinter &printer, const QString &institutionTitle,
                           const ReceiptFigures &figures, const QDateTime &printedAt,
                           QString *error = nullptr);

    static bool writePdf(const QString &fileName, const QString &institutionTitle,
                         const ReceiptFigures &figures, const QDateTime &printedAt,
                         QString *error = nullptr);
    static QImage toImage(const QString &institutionTitle, const ReceiptFigures &figures,
                          const QDateTime &printedAt, int dpi = 203);
};
