#pragma once

#include "ReportItem.h"

#include <QList>
#include <QSizeF>
#include <QString>

// One laid-out page: its objects with their final texts, in page coordinates (millimetres).
struct ReportPage
{
    QSizeF sizeMm;
    QList<ReportItem> items;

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
