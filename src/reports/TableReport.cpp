/*
 * Turns a table declared by columns, groups, titles and sums into bands placed in millimetres, and
 * lays rows out on them. `report()` builds the bands from the declaration alone, leaving
 * placeholders such as "[LINE]" in the texts. `prepare()` collects the heading's values, calls
 * `report()` and hands both to ReportLayout together with the rows. Beside the pages it keeps the
 * heading and column heads as plain strings, which the RTF and XLSX exports write out.
 */
#include "TableReport.h"

#include "DisplayFormats.h"
#include "ReportFormat.h"

using namespace Qt::StringLiterals;

namespace {

using Type = ReportBand::Type;

// Lengths here are millimetres. The margin comes off both sides, so A4 portrait leaves 210 - 20 =
// 190 for the bands and landscape 277.
constexpr qreal margin = 10;
constexpr qreal lineNumberWidth = 12;
constexpr qreal logoWidth = 30;
constexpr qreal dateWidth = 40;
constexpr qreal titleLineHeight = 6;
constexpr qreal rowHeight = 6;
constexpr qreal headLineHeight = 7;

// Shared by the printed head in `report()` and the exported one in `prepare()`, so that the two
// stay the same.
const QString lineNumberHead = u"Sıra"_s;

QFont fontOf(qreal points, bool bold = false)
{
    QFont font;
    // DejaVu carries every Turkish letter on every machine the program runs on.
    font.setFamilies({u"DejaVu Sans"_s, u"Arial"_s, u"sans-serif"_s});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

ReportItem text(const QString &name, const QRectF &rect, const QString &content, const QFont &font,
                int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportItem item;
    item.name = name;
    item.rect = rect;
    item.text = content;
    item.font = font;
    item.flags = flags;
    // Names and places run long; a cell prints them smaller rather than cut them.
    item.shrinkToFit = true;
    return item;
}

ReportItem rule(qreal y, qreal width)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    item.rect = QRectF(0, y, width, 0);
    item.lineWidthMm = 0.3;
    return item;
}

ReportBand band(Type type, qreal height, const QList<ReportItem> &items,
                const QString &groupField = QString())
{
    ReportBand b;
    b.type = type;
    b.heightMm = height;
    b.items = items;
    b.groupField = groupField;
    return b;
}

// Cells spread evenly across `width` at height `y`.
QList<ReportItem> spread(const QString &name, const QStringList &cells, qreal y, qreal width,
                         qreal height, const QFont &font, int flags)
{
    QList<ReportItem> items;
    // An empty list skips the division by zero and gives no items. Two cells on a 190 mm line get
    // 95 mm each, however long their texts are.
    const qreal cellWidth = cells.isEmpty() ? width : width / cells.size();
    for (qsizetype i = 0; i < cells.size(); ++i)
        items.append(
            text(name, QRectF(i * cellWidth, y, cellWidth, height), cells.at(i), font, flags));
    return items;
}

} // namespace

Report TableReport::report() const
{
    Report out;
    out.pageSizeMm = landscape ? QSizeF(297, 210) : QSizeF(210, 297);
    out.marginsMm = QMarginsF(margin, margin, margin, margin);
    const qreal width = out.pageSizeMm.width() - 2 * margin;

    // Heading: the logo at the left, the institution and the titles centred, the date at the
    // right.
    const qreal middle = width - 2 * std::max(logoWidth, dateWidth);
    QList<ReportItem> heading;
    ReportItem logo;
    logo.kind = ReportItem::Kind::Image;
    logo.name = u"logo"_s;
    logo.field = u"LOGO"_s;
    logo.rect = QRectF(0, 0, logoWidth, 20);
    heading.append(logo);
    // The wider of logo and date is reserved on both sides, which keeps the titles centred on the
    // page: 190 - 2 * 40 = 110 mm, from x = 40 to 150, where the date begins.
    heading.append(text(u"institutionTitle"_s, QRectF(dateWidth, 0, middle, 8), u"[UNVANI]"_s,
                        fontOf(13, true), Qt::AlignCenter));
    for (qsizetype i = 0; i < titleLines.size(); ++i)
        heading.append(text(u"titleLine"_s,
                            QRectF(dateWidth, 8 + i * titleLineHeight, middle, titleLineHeight),
                            titleLines.at(i), fontOf(11, true), Qt::AlignCenter));
    if (showPrintDate)
        heading.append(text(u"printDate"_s, QRectF(width - dateWidth, 0, dateWidth, 6),
                            u"Tarih : [TARIH]"_s, fontOf(9), Qt::AlignRight | Qt::AlignVCenter));
    // With no or one title line the minimum of 22 holds, which puts the rule at 21, below the 20
    // mm logo. Two title lines need 8 + 12 + 3 = 23, and each further one adds 6.
    const qreal headingHeight = std::max<qreal>(22, 8 + titleLines.size() * titleLineHeight + 3);
    heading.append(rule(headingHeight - 1, width));
    out.bands.append(
        band(headingOnEveryPage ? Type::PageHeader : Type::ReportTitle, headingHeight, heading));

    // Columns: "Sıra" and then the declared ones by their weights.
    qreal weights = 0;
    for (const Column &column : columns)
        weights += column.weight;
    QList<ReportItem> heads;
    QList<ReportItem> cells;
    heads.append(text(u"columnHead"_s, QRectF(0, 0, lineNumberWidth, headLineHeight),
                      lineNumberHead, fontOf(8, true)));
    cells.append(text(u"cell"_s, QRectF(0, 0, lineNumberWidth, rowHeight), u"[LINE]"_s, fontOf(8)));
    qreal x = lineNumberWidth;
    for (const Column &column : columns) {
        // Weights are relative: on a 190 mm line, weights 1 and 3 share the 178 mm after the line
        // number as 44.5 and 133.5. A total of zero gives zero widths instead of a division by
        // zero.
        const qreal w = weights > 0 ? (width - lineNumberWidth) * column.weight / weights : 0;
        heads.append(text(u"columnHead"_s, QRectF(x, 0, w, headLineHeight), column.head,
                          fontOf(8, true), column.flags));
        cells.append(
            text(u"cell"_s, QRectF(x, 0, w, rowHeight), column.text, fontOf(8), column.flags));
        x += w;
    }
    for (ReportItem &head : heads)
        head.frame = Qt::TopEdge | Qt::BottomEdge;

    bool headsInGroups = false;
    for (const Group &group : groups) {
        QList<ReportItem> items;
        qreal y = 0;
        for (qsizetype i = 0; i < group.headerLines.size(); ++i) {
            QList<ReportItem> line = spread(u"groupHeader"_s, group.headerLines.at(i), y, width,
                                            headLineHeight, fontOf(9, true),
                                            Qt::AlignLeft | Qt::AlignVCenter);
            // The frame is one box around all the header lines together, so a cell gets only the
            // edges that lie on its outside. With a single line of three cells, the middle one has
            // top and bottom, and the outer ones also their left or right edge.
            if (group.framed) {
                for (qsizetype c = 0; c < line.size(); ++c) {
                    Qt::Edges edges;
                    if (i == 0)
                        edges |= Qt::TopEdge;
                    if (i == group.headerLines.size() - 1)
                        edges |= Qt::BottomEdge;
                    if (c == 0)
                        edges |= Qt::LeftEdge;
                    if (c == line.size() - 1)
                        edges |= Qt::RightEdge;
                    line[c].frame = edges;
                }
            }
            items.append(line);
            y += headLineHeight;
        }
        if (group.columnHeadsInHeader) {
            headsInGroups = true;
            y += 1;
            // Each head is a copy, because `heads` must keep its place at y = 0 for the next group
            // that shows them.
            for (ReportItem head : std::as_const(heads)) {
                head.rect.translate(0, y);
                head.inLine = false;
                items.append(head);
            }
            y += headLineHeight;
        }
        // One header line with column heads takes 7 + 1 + 7 = 15 mm; the extra 1 mm keeps the next
        // band off it.
        out.bands.append(band(Type::GroupHeader, y + 1, items, group.field));
    }
    // One group that carries the column heads is enough to leave out their own band, so that they
    // don't appear twice.
    if (!headsInGroups)
        out.bands.append(band(Type::ColumnHeader, headLineHeight, heads));

    out.bands.append(band(Type::Detail, rowHeight, cells));

    // `groups` runs from the outermost inwards, but footers close from the inside out, hence the
    // backward walk. A group without footer cells adds no band, and its `sums` then have no
    // effect.
    for (auto it = groups.crbegin(); it != groups.crend(); ++it) {
        if (it->footer.isEmpty())
            continue;
        ReportBand footer = band(Type::GroupFooter, headLineHeight + 2,
                                 spread(u"groupFooter"_s, it->footer, 0, width, headLineHeight,
                                        fontOf(9, true), Qt::AlignRight | Qt::AlignVCenter),
                                 it->field);
        footer.sumFields = it->sums;
        out.bands.append(footer);
    }

    if (!summary.isEmpty()) {
        ReportBand band;
        band.type = Type::Summary;
        band.heightMm = headLineHeight + 2;
        band.items = {rule(0, width), text(u"summary"_s, QRectF(0, 1, width, headLineHeight),
                                           summary, fontOf(9, true))};
        band.sumFields = summarySums;
        out.bands.append(band);
    }

    QList<ReportItem> footer{rule(0, width)};
    if (!pageFooterLeft.isEmpty())
        footer.append(
            text(u"pageFooterLeft"_s, QRectF(0, 1, width / 2, 6), pageFooterLeft, fontOf(8)));
    footer.append(text(u"pageNumber"_s, QRectF(width / 2, 1, width / 2, 6),
                       pageCaption + u"[PAGE]"_s, fontOf(8), Qt::AlignRight | Qt::AlignVCenter));
    out.bands.append(band(Type::PageFooter, 8, footer));
    return out;
}

PreparedReport TableReport::prepare(const ReportHeading &heading, const QList<QVariantHash> &rows,
                                    const Progress &progress) const
{
    // These keys must match the names `report()` uses in its heading: "[UNVANI]", "[TARIH]" and
    // the logo's field LOGO.
    const QVariantHash values{{u"UNVANI"_s, heading.institutionTitle},
                              {u"LOGO"_s, heading.logo},
                              {u"TARIH"_s, heading.printDate}};
    PreparedReport prepared;
    prepared.name = name;
    prepared.heading.append(heading.institutionTitle);
    prepared.heading.append(titleLines);
    if (showPrintDate)
        prepared.heading.append(u"Tarih : "_s + DisplayFormats::date(heading.printDate));
    // Same order as the cells of the detail band, with the line number first.
    prepared.columnHeads.append(lineNumberHead);
    for (const Column &column : columns)
        prepared.columnHeads.append(column.head);
    prepared.rowCount = rows.size();
    prepared.pages = ReportLayout::layout(report(), values, rows, progress);
    return prepared;
}
