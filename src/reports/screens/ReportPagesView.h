#pragma once

#include "ReportPage.h"
#include "ReportSearch.h"

#include <QList>
#include <QWidget>

// The pages of a report one under the other at a zoom, with the hits of a search marked.
class ReportPagesView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPagesView(QWidget *parent = nullptr);

    void setPages(const QList<ReportPage> &pages);
    void setZoom(qreal zoom);
    qreal zoom() const { return m_zoom; }
    // Marks `hits`; `current` (an index into them, or -1) stands out.
    void setHits(const QList<ReportSearch::Hit> &hits, qsizetype current);
    // Where an object of a page is drawn, in this widget's coordinates.
    QRect itemRect(qsizetype page, qsizetype item) const;
    QRect pageRect(qsizetype page) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal pixelsPerMm() const;
    void updateSize();

    QList<ReportPage> m_pages;
    QList<int> m_pageTops;
    QList<ReportSearch::Hit> m_hits;
    qsizetype m_current = -1;
    qreal m_zoom = 1;
};
