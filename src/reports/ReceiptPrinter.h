#pragma once

#include "ReceiptFigures.h"

#include <QDateTime>
#include <QImage>
#include <QString>

class QPrinter;

// Puts the passage receipt on paper, or in a file or image for a preview and for tests.
class ReceiptPrinter
{
public:
    enum class Outcome {
        Printed,
        NoPrinter, // no printer installed: nothing printed, nothing to tell
        Failed,
    };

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
