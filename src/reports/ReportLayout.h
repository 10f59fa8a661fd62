#pragma once

#include "Progress.h"
#include "Report.h"
#include "ReportPage.h"

#include <QList>
#include <QVariantHash>

// Lays a report out into pages. `values` are the report's own values (the institution title, the
// print date); each row of `rows` feeds one detail band. A text's "[NAME]" takes the row's value
// first, then the report's. The layout adds to the report's values PAGE (page number), LINE
// (number of the row, counted from 1; in footers the rows printed so far) and COUNT (all rows).
//
// A group footer also gets its group's sums and GROUPCOUNT (the group's rows), the summary the
// sums over all rows (see ReportBand::sumFields).
//
// Pages fill from the top: page header, then (first page only) the report title, then the column
// header, then group headers, details and group footers in row order, then the summary; a band
// that does not fit above the page footer goes to a new page. Bands have fixed heights, so the
// layout needs no fonts and gives the same pages on every device.
class ReportLayout
{
public:
    // Told now and then how many rows are laid out.

    static QList<ReportPage> layout(const Report &report, const QVariantHash &values,
                                    const QList<QVariantHash> &rows = {},
                                    const Progress &progress = {});

    // `text` with every "[NAME]" that has a value replaced by the value's text (one pass: a value
    // that itself holds brackets is printed as it is).
    static QString expand(const QString &text, const QVariantHash &first,
                          const QVariantHash &second = {});
};
