/*
 * Draws laid-out pages, measured in millimetres, on a Qt paint device. The painter overload of
 * paint draws one page and is shared by paged devices and images; the device overload adds paper
 * setup, page breaks and progress around it, and both writePdf overloads use that. The scale is
 * read from the device's resolution, so the resolution has to be set before painting starts.
 */
#include "ReportRenderer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Device pixels per millimetre.
qreal scaleOf(const QPaintDevice &device)
{
    // An inch is 25.4 mm, so 150 dpi gives about 5.9 pixels per millimetre. The horizontal
    // resolution serves both axes.
    return device.logicalDpiX() / 25.4;
}

QRectF toDevice(const QRectF &mm, qreal scale)
{
    return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
}

QPen penOf(const ReportItem &item, qreal scale)
{
    QPen pen(Qt::black);
    // Thin lines are held at one pixel: 0.2 mm at 96 dpi would be about 0.76.
    pen.setWidthF(std::max<qreal>(1.0, item.lineWidthMm * scale));
    // A flat cap ends a line exactly at its end points; Qt's default square cap would run half a
    // pen width past them.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Draws the chosen sides one by one, so that a cell can have, say, just a bottom rule.
void paintFrame(QPainter &painter, const QRectF &r, Qt::Edges edges)
{
    if (edges & Qt::TopEdge)
        painter.drawLine(r.topLeft(), r.topRight());
    if (edges & Qt::BottomEdge)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (edges & Qt::LeftEdge)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (edges & Qt::RightEdge)
        painter.drawLine(r.topRight(), r.bottomRight());
}

// Keeps text off its frame.
constexpr qreal textInsetMm = 0.5;

// Narrows the rectangle at the left and right but keeps its full height. fittingFont measures
// against this same rectangle, so text that fits there also fits when drawn.
QRectF textRect(const ReportItem &item, qreal scale)
{
    const qreal inset = textInsetMm * scale;
    return toDevice(item.rect, scale).adjusted(inset, 0, -inset, 0);
}

void paintItem(QPainter &painter, const ReportItem &item, qreal scale)
{
    const QRectF r = toDevice(item.rect, scale);
    switch (item.kind) {
    case ReportItem::Kind::Line:
        painter.setPen(penOf(item, scale));
        // The line is the rectangle's diagonal; a rectangle of zero height gives a horizontal
        // rule, one of zero width a vertical rule.
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ReportItem::Kind::Image: {
        if (item.image.isNull())
            break;
        QSizeF size = item.image.size();
        // The picture fills the box as far as its proportions allow and is centred: 200 x 100 in a
        // box of 40 x 40 becomes 40 x 20.
        size.scale(r.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(r.center());
        painter.drawImage(target, item.image);
        break;
    }
    case ReportItem::Kind::Text: {
        if (item.frame) {
            painter.setPen(penOf(item, scale));
            paintFrame(painter, r, item.frame);
        }
        painter.setPen(Qt::black);
        painter.setFont(ReportRenderer::fittingFont(painter, item));
        painter.drawText(textRect(item, scale), item.flags, item.text);
        break;
    }
    }
}

} // namespace

// Measures with the painter itself, so the painter must be active on the target device; its own
// font is put back before returning.
QFont ReportRenderer::fittingFont(QPainter &painter, const ReportItem &item)
{
    QFont font = item.font;
    if (!item.shrinkToFit || item.text.isEmpty())
        return font;
    const QRectF room = textRect(item, scaleOf(*painter.device()));
    const QFont before = painter.font();
    // Shrinks by 8 percent a step, 10 pt going to 9.2 and then about 8.5, until width and height
    // both fit. At 4 pt the loop stops even if the text is still too large. A font sized in pixels
    // reports -1 points and so stays as it is.
    for (;;) {
        painter.setFont(font);
        const QRectF needed = painter.boundingRect(room, item.flags, item.text);
        if ((needed.width() <= room.width() && needed.height() <= room.height())
            || font.pointSizeF() <= 4)
            break;
        font.setPointSizeF(std::max<qreal>(4, font.pointSizeF() * 0.92));
    }
    painter.setFont(before);
    return font;
}

void ReportRenderer::paint(QPainter &painter, const ReportPage &page)
{
    const qreal scale = scaleOf(*painter.device());
    // The caller's pen, font and hints come back with the restore below.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const ReportItem &item : page.items)
        paintItem(painter, item, scale);
    painter.restore();
}

bool ReportRenderer::paint(QPagedPaintDevice &device, const QList<ReportPage> &pages,
                           QString *error, const Progress &progress)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (pages.isEmpty())
        return fail(u"Yazdırılacak sayfa yok."_s);
    auto layoutFor = [](const ReportPage &page) {
        // The paper is given upright and the orientation turns it, so that a landscape A4 page
        // is still known to the printer as A4.
        const qreal w = page.sizeMm.width();
        // A page of 297 x 210 mm gives a paper size of 210 x 297 and Landscape.
        const qreal h = page.sizeMm.height();
        const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter,
                             QString(), QPageSize::FuzzyOrientationMatch);
        QPageLayout layout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(), QPageLayout::Millimeter);
        // Pages place their objects from the paper's corner, not from the printable area.
        layout.setMode(QPageLayout::FullPageMode);
        return layout;
    };
    // The first page opens when the painter begins, so its layout has to be set before that.
    device.setPageLayout(layoutFor(pages.first()));

    QPainter painter;
    if (!painter.begin(&device))
        return fail(u"Sayfa çizimi başlatılamadı."_s);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // A new layout takes effect with the next page, so it goes in before newPage; pages of
            // one report may therefore differ in size.
            device.setPageLayout(layoutFor(pages.at(i)));
            if (!device.newPage()) {
                painter.end();
                return fail(u"%1. sayfa açılamadı."_s.arg(i + 1));
            }
        }
        paint(painter, pages.at(i));
        progress.report(i + 1, pages.size());
    }
    // Ending the painter completes the document, so a failure here still counts as a failed print.
    if (!painter.end())
        return fail(u"Sayfalar tamamlanamadı."_s);
    return true;
}

bool ReportRenderer::writePdf(const QList<ReportPage> &pages, const QString &fileName,
                              QString *error, int dpi)
{
    // The file is opened when painting begins, so a path that cannot be written comes back as
    // paint's failure to start, with the file name added below.
    QPdfWriter writer(fileName);
    writer.setResolution(dpi);
    writer.setCreator(u"Velindo Tuvalet Takip Programı"_s);
    QString reason;
    if (!paint(writer, pages, &reason)) {
        if (error)
            *error = u"\"%1\" dosyası yazılamadı: %2"_s.arg(QFileInfo(fileName).fileName(), reason);
        return false;
    }
    return true;
}

// Passes the reason on without a file name, as the device may not be a file; ReportExport adds the
// name in its own message.
bool ReportRenderer::writePdf(const QList<ReportPage> &pages, QIODevice &device, QString *error,
                              const Progress &progress, int dpi)
{
    QPdfWriter writer(&device);
    writer.setResolution(dpi);
    writer.setCreator(u"Velindo Tuvalet Takip Programı"_s);
    return paint(writer, pages, error, progress);
}

QImage ReportRenderer::toImage(const ReportPage &page, int dpi)
{
    // A4 at 150 dpi comes to 1240 x 1754 pixels.
    const QSize size(int(std::lround(page.sizeMm.width() / 25.4 * dpi)),
                     int(std::lround(page.sizeMm.height() / 25.4 * dpi)));
    QImage image(size, QImage::Format_RGB32);
    // scaleOf reads the image's resolution from these values; without them the millimetres would
    // be scaled by a default resolution and not fill the image as meant.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // A new QImage holds uninitialised pixels, so the paper has to be painted white first.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, page);
    return image;
}
