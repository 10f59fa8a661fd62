/*
 * Lays report pages out in one column and paints them with the search hits on top. New pages or a
 * new zoom go through updateSize(), which recomputes the page tops; pageRect() and itemRect()
 * build on these, so painting and scrolling to a hit agree on positions. New hits change no sizes
 * and just ask for a repaint.
 */
#include "ReportPagesView.h"

#include "ReportRenderer.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int gap = 12;
}

ReportPagesView::ReportPagesView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void ReportPagesView::setPages(const QList<ReportPage> &pages)
{
    m_pages = pages;
    // Hits refer to pages and items by index, so those of the old pages would mark wrong places.
    // The caller sets new ones afterwards.
    m_hits.clear();
    m_current = -1;
    updateSize();
}

void ReportPagesView::setZoom(qreal zoom)
{
    m_zoom = zoom;
    updateSize();
}

void ReportPagesView::setHits(const QList<ReportSearch::Hit> &hits, qsizetype current)
{
    m_hits = hits;
    m_current = current;
    update();
}

qreal ReportPagesView::pixelsPerMm() const
{
    // An inch has 25.4 mm: at 96 dpi and zoom 1.25 this gives about 4.72, so a page 210 mm wide
    // takes 992 pixels.
    return logicalDpiX() / 25.4 * m_zoom;
}

QRect ReportPagesView::pageRect(qsizetype page) const
{
    // An index out of range gives a null rectangle, which itemRect() passes on.
    if (page < 0 || page >= m_pages.size())
        return QRect();
    const QSizeF mm = m_pages.at(page).sizeMm;
    const qreal px = pixelsPerMm();
    const int w = int(std::lround(mm.width() * px));
    return QRect((width() - w) / 2, m_pageTops.at(page), w, int(std::lround(mm.height() * px)));
}

QRect ReportPagesView::itemRect(qsizetype page, qsizetype item) const
{
    const QRect sheet = pageRect(page);
    if (sheet.isNull() || item < 0 || item >= m_pages.at(page).items.size())
        return QRect();
    const QRectF mm = m_pages.at(page).items.at(item).rect;
    const qreal px = pixelsPerMm();
    // A flat item such as a line still gets a mark 2 pixels high, and the result is rounded
    // outwards to cover the whole item.
    return QRectF(sheet.left() + mm.x() * px, sheet.top() + mm.y() * px, mm.width() * px,
                  std::max<qreal>(mm.height() * px, 2))
        .toAlignedRect();
}

QSize ReportPagesView::sizeHint() const
{
    qreal widest = 0;
    for (const ReportPage &page : m_pages)
        widest = std::max(widest, page.sizeMm.width());
    // Uses the tops filled by updateSize(). Two pages of 1000 pixels start at 12 and 1024, so the
    // height is 1024 + 1000 + 12 = 2036.
    const int height = m_pageTops.isEmpty()
                           ? gap
                           : m_pageTops.last()
                                 + int(std::lround(m_pages.last().sizeMm.height() * pixelsPerMm()))
                                 + gap;
    return QSize(int(std::lround(widest * pixelsPerMm())) + 2 * gap, height);
}

void ReportPagesView::updateSize()
{
    m_pageTops.clear();
    int y = gap;
    for (const ReportPage &page : std::as_const(m_pages)) {
        m_pageTops.append(y);
        y += int(std::lround(page.sizeMm.height() * pixelsPerMm())) + gap;
    }
    // The scroll area centres the pages; the view is as large as they are, also when it shrinks.
    setMinimumSize(sizeHint());
    resize(sizeHint());
    update();
}

void ReportPagesView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (qsizetype p = 0; p < m_pages.size(); ++p) {
        const QRect sheet = pageRect(p);
        // Only the pages in sight are drawn, so that a long report scrolls smoothly.
        if (!sheet.intersects(event->rect()))
            continue;
        painter.fillRect(sheet, Qt::white);
        // The shift and scale hold for one page; the next page and the hits are placed in widget
        // coordinates again.
        painter.save();
        painter.translate(sheet.topLeft());
        painter.scale(m_zoom, m_zoom);
        ReportRenderer::paint(painter, m_pages.at(p));
        painter.restore();
    }
    // Hits come after the pages and are translucent, so the text stays readable. A hit without a
    // matching item has a null rectangle, which intersects nothing and is skipped.
    for (qsizetype h = 0; h < m_hits.size(); ++h) {
        const ReportSearch::Hit &hit = m_hits.at(h);
        const QRect r = itemRect(hit.page, hit.item);
        if (!r.intersects(event->rect()))
            continue;
        const QColor colour = h == m_current ? QColor(255, 140, 0, 110) : QColor(255, 230, 0, 90);
        painter.fillRect(r, colour);
    }
}
