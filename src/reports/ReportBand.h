#pragma once

#include "ReportItem.h"

#include <QList>
#include <QString>

// A horizontal strip of a report that the layout places as a whole.
struct ReportBand
{
    enum class Type {
        ReportTitle,  // once, at the top of the first page (below the page header)
        PageHeader,   // at the top of every page
        ColumnHeader, // on every page below the page header and, on the first, the report title
        GroupHeader,  // before each run of rows with the same value of `groupField`
        Detail,       // once per row
        GroupFooter,  // after each such run of the group header with the same `groupField`
        Summary,      // once, after the last row
        PageFooter,   // at the bottom of every page
    };

    Type type = Type::Detail;
    qreal heightMm = 0;
    QList<ReportItem> items;
    // For a group header: the name of the value whose change starts a new group; for a group
    // footer: the same name, saying which group it closes.
    QString groupField;
    // For a group footer or the summary: values summed over the group's rows (the summary's: all
    // rows), offered to the band's texts as "[SUM:NAME]". Times of day add up as durations and
    // print as hours:minutes:seconds, also past 24 hours; anything else adds up as a number.
    QStringList sumFields;
};
