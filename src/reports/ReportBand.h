#pragma once

#include "ReportItem.h"

#include <QList>
#include <QString>

// A horizontal strip of a report that the layout places as a whole.
struct ReportBand
{
    enum class Type {
        ReportTitle, // once, at the top of the first page
        PageHeader,  // at the top of every page
        GroupHeader, // before each run of rows with the same value of `groupField`
        Detail,      // once per row
        GroupFooter, // after each such run of the group header with the same `groupField`
        Summary,     // once, after the last row
        PageFooter,  // at the bottom of every page
    };

    Type type = Type::Detail;
    qreal heightMm = 0;
    QList<ReportItem> items;
    // For a group header: the name of the value whose change starts a new group; for a group
    // footer: the same name, saying which group it closes.
    QString groupField;
};
