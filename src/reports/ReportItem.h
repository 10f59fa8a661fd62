#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

// One object of a report: a text, a line or an image. In a band its rectangle is relative to the
// band's top-left corner; in a laid-out page it is in page coordinates. Millimetres throughout.
struct ReportItem
{
    enum class Kind { Text, Line, Image };

    Kind kind = Kind::Text;
    // A name to find the object by (tests, the preview's search); not printed.
    QString name;
    QRectF rect;
    // For a text: the text, where "[NAME]" stands for the value called NAME. Replaced by the
    // value when the band is laid out; a name without a value is left as written.
    QString text;
    // For an image: the name of the value that holds it (a QImage or encoded image bytes).
    QString field;
    QFont font;
    // Qt::Alignment flags, optionally with Qt::TextWordWrap.
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
    // A text that does not fit its rectangle is printed smaller until it does, rather than cut.
    bool shrinkToFit = false;
    // Sides of the rectangle drawn around a text.
    Qt::Edges frame;
    // Width of lines and frames.
    qreal lineWidthMm = 0.2;
    // For an image, set by the layout from `field`.
    QImage image;
    // Part of its band's line in the data exports. Column heads repeated inside a group header
    // are not: the exports carry the heads once.
    bool inLine = true;
};
