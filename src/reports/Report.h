#pragma once

#include "ReportBand.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>

// A report template: the paper and the bands. Group headers nest in the order they appear.
struct Report
{
    // Width and height as printed: a landscape A4 page is 297 x 210.
    QSizeF pageSizeMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};
    QList<ReportBand> bands;
};
