/*
 * Paints every glyph once, when the object is constructed, and afterwards only hands out the
 * finished icons. The painters each start from the same transparent canvas and differ in shape and
 * colour. The text lookups compare whole strings with PassageTexts, so a text that differs in any
 * character gets an empty icon.
 */
#include "GridIcons.h"

#include "PassageTexts.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

constexpr int Size = 16;

QPixmap canvas()
{
    // A new pixmap's content is undefined until filled, so without the fill stray pixels could
    // show around a glyph.
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon arrow(const QColor &color, bool pointsIn)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A door frame on one side and an arrow towards it or away from it.
    p.setPen(QPen(Qt::darkGray, 2));
    p.drawLine(13, 2, 13, 14);
    // The arrow pointing in; pointing out is its mirror image.
    const auto x = [pointsIn](qreal v) { return pointsIn ? v : 12 - v; };
    // Seven points trace a shaft (y 6 to 10) and a head (y 3 to 13), both centred on y = 8.
    // Pointing in, the tip at x = 11 stops short of the door at 13; pointing out, 12 - 11 puts the
    // tip at 1 and the tail at 11.
    QPainterPath path;
    path.moveTo(x(1), 6);
    path.lineTo(x(6), 6);
    path.lineTo(x(6), 3);
    path.lineTo(x(11), 8);
    path.lineTo(x(6), 13);
    path.lineTo(x(6), 10);
    path.lineTo(x(1), 10);
    path.closeSubpath();
    // Drops the door's grey pen, which would otherwise outline the arrow.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    return QIcon(pixmap);
}

QIcon check(const QColor &color)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Drawn as one polyline so that the round join applies at the corner. The pen reaches 1.5
    // beyond each point, so the right end stops at 15, inside the 16-pixel canvas.
    p.drawPolyline(QList<QPointF>{{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}});
    return QIcon(pixmap);
}

QIcon cross(const QColor &color)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    // The strokes cross at (8, 8), the middle of the canvas.
    p.drawLine(3, 3, 13, 13);
    p.drawLine(13, 3, 3, 13);
    return QIcon(pixmap);
}

QIcon dot(const QColor &color)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(color);
    // The half-pixel offsets make the outline, 1 wide, cover 2 to 3 and 13 to 14 at the extremes,
    // which keeps it sharp there.
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

} // namespace

GridIcons::GridIcons()
    : m_entry(arrow(QColor(0, 150, 0), true))
    , m_exit(arrow(QColor(0, 90, 200), false))
    , m_entryGranted(check(QColor(0, 150, 0)))
    , m_exitGranted(check(QColor(0, 90, 200)))
    , m_refused(cross(QColor(210, 0, 0)))
    , m_connected(dot(QColor(0, 200, 0)))
    , m_notConnected(dot(QColor(220, 0, 0)))
{
}

QIcon GridIcons::passageKind(const QString &islemTipi) const
{
    if (islemTipi == PassageTexts::entry())
        return m_entry;
    if (islemTipi == PassageTexts::exit())
        return m_exit;
    return QIcon();
}

QIcon GridIcons::verdict(const QString &aciklama) const
{
    if (aciklama == PassageTexts::entryGranted())
        return m_entryGranted;
    if (aciklama == PassageTexts::exitGranted())
        return m_exitGranted;
    if (aciklama == PassageTexts::refused())
        return m_refused;
    return QIcon();
}

QIcon GridIcons::connection(bool connected) const
{
    return connected ? m_connected : m_notConnected;
}
