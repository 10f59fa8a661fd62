#pragma once

#include "ReportItem.h"
#include "ReportLine.h"

#include <QList>
#include <QSizeF>
#include <QString>

// One laid-out page: its objects with their final texts, in page coordinates (millimetres).
struct ReportPage
{
    QSizeF sizeMm;
    QList<ReportItem> items;
    // The group headers, details, group footers and summary placed on this page, in print order.
    QList<ReportLine> lines;

    // The first object called `name`, or null.
    const ReportItem *find(const QString &name) const
    {
        for (const ReportItem &item : items) {
            if (item.name == name)
                return &item;
        }
        return nullptr;
    }
};
