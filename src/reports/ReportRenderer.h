#pragma once

#include "Progress.h"
#include "ReportPage.h"

#include <QImage>
#include <QList>
#include <QString>

class QPainter;
class QPagedPaintDevice;
class QPaintDevice;
class QIODevice;

// Paints laid-out pages with QPainter on any device: a printer, a PDF writer, an image.
class ReportRenderer
{
public:
    // Paints `page` with its top-left corner at the device's origin; the painter must be
    // untransformed. Sizes follow the device's resolution, so text keeps its point size.
    static void paint(QPainter &painter, const ReportPage &page);

    // The font `item` is painted with on the painter's device: its own, or for a text that
    // shrinks to fit, the largest size down to 4 points at which the text fits its rectangle.
    static QFont fittingFont(QPainter &painter, const ReportItem &item);

    // Paints every page on `device` (a QPrinter or a QPdfWriter), one sheet of the page's size
    // per page, placed from the paper's corner, telling `progress` after each page. On failure
    // returns false and says why in Turkish in `error`.
    static bool paint(QPagedPaintDevice &device, const QList<ReportPage> &pages,
                      QString *error = nullptr, const Progress &progress = {});

    // Writes the pages to a PDF file. On failure returns false and says why in `error`.
    static bool writePdf(const QList<ReportPage> &pages, const QString &fileName,
                         QString *error = nullptr, int dpi = 600);

    // The same into `device`, already open for writing.
    static bool writePdf(const QList<ReportPage> &pages, QIODevice &device,
                         QString *error = nullptr, const Progress &progress = {}, int dpi = 600);

    // The page as a white image at `dpi` dots per inch.
    static QImage toImage(const ReportPage &page, int dpi = 150);
};
