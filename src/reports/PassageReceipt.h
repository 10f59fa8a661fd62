#pragma once

#include "ReceiptFigures.h"
#include "Report.h"
#include "ReportPage.h"

#include <QDateTime>
#include <QFont>
#include <QString>
#include <QVariantHash>

// The small receipt printed after a granted entry: the institution, the time of printing, the
// person, what was loaded, spent and is left, and a friendly line.
class PassageReceipt
{
public:
    // Names of the receipt's value objects, for whoever looks them up on the page.
    static inline const QString loadedItem = QStringLiteral("loadedValue");
    static inline const QString spentItem = QStringLiteral("spentValue");
    static inline const QString balanceItem = QStringLiteral("balanceValue");

    // The template: one page, one band.
    static Report report();
    // The values the template's fields take.
    static QVariantHash values(const QString &institutionTitle, const ReceiptFigures &figures,
                               const QDateTime &printedAt);
    // The laid-out page.
    static ReportPage page(const QString &institutionTitle, const ReceiptFigures &figures,
                           const QDateTime &printedAt);

    // Cambria, or the platform's serif face where Cambria is not installed.
    static QFont font(qreal pointSize, bool bold = false);
};
