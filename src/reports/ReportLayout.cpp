#include "ReportLayout.h"

#include "ComparedText.h"
#include "ReportFormat.h"
#include "ReportSums.h"

using namespace Qt::StringLiterals;

namespace {

using Type = ReportBand::Type;

QImage imageOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QImage)
        return value.value<QImage>();
    if (value.metaType().id() == QMetaType::QByteArray)
        return QImage::fromData(value.toByteArray());
    return QImage();
}

class Builder
{
public:
    Builder(const Report &report, const QVariantHash &values, qsizetype rowCount)
        : m_report(report)
        , m_values(values)
    {
        // Set after the copy, so these replace caller's values of the same name. LINE starts at 0
        // for bands printed before the first row.
        m_values.insert(u"COUNT"_s, qlonglong(rowCount));
        m_values.insert(u"LINE"_s, qlonglong(0));
        for (const ReportBand &band : report.bands) {
            if (band.type == Type::PageHeader)
                m_pageHeader = &band;
            else if (band.type == Type::PageFooter)
                m_pageFooter = &band;
            else if (band.type == Type::ColumnHeader)
                m_columnHeader = &band;
            else if (band.type == Type::ReportTitle)
                m_titles.append(&band);
        }
    }

    // Places `band` with `row`'s values, on a new page when it does not fit on this one. A
    // detail band brings its row's `line` number, counted only once the row has its page, so
    // that a page footer counts the rows above it.
    void place(const ReportBand &band, const QVariantHash &row, qsizetype line = -1,
               const QVariantHash &extra = {})
    {
        makeRoom(band.heightMm);
        if (line >= 0)
            m_values.insert(u"LINE"_s, qlonglong(line));
        // The page footer may print the values of the last row above it.
        if (!row.isEmpty())
            m_lastRow = row;
        if (extra.isEmpty()) {
            put(band, row, m_y);
        } else {
            // Extra values win over row values of the same name. They go into a copy, so
            // m_lastRow, and with it the page footer, keeps the row without them.
            QVariantHash values = row;
            values.insert(extra);
            put(band, values, m_y);
        }
        m_y += band.heightMm;
    }

    // Goes on to a new page unless `height` fits above the page footer. A band taller than a
    // whole page is placed on its fresh page anyway (and clipped by the paper), rather than
    // opening empty pages for ever.
    void makeRoom(qreal height)
    {
        if (m_pages.isEmpty())
            startPage();
        // A band ending exactly at the bottom still fits: with the bottom at 280, a band of 8 mm
        // fits at 272 but not at 273. The second test is false on a page that holds only its top
        // bands.
        if (m_y + height > bodyBottom() && m_y > m_bodyTop) {
            finishPage();
            startPage();
        }
    }

    QList<ReportPage> finish()
    {
        // A report that placed nothing still gets one page, with its header and footer.
        if (m_pages.isEmpty())
            startPage();
        finishPage();
        return m_pages;
    }

private:
    qreal bodyBottom() const
    {
        return m_report.pageSizeMm.height() - m_report.marginsMm.bottom()
               - (m_pageFooter ? m_pageFooter->heightMm : 0);
    }

    void startPage()
    {
        ReportPage page;
        page.sizeMm = m_report.pageSizeMm;
        // The page joins the list first: put() writes to the last page, and the list's size is
        // then the new page's number, counted from 1.
        m_pages.append(page);
        m_values.insert(u"PAGE"_s, qlonglong(m_pages.size()));
        m_y = m_report.marginsMm.top();
        if (m_pageHeader)
            putAtTop(*m_pageHeader);
        if (m_pages.size() == 1) {
            for (const ReportBand *title : std::as_const(m_titles))
                putAtTop(*title);
        }
        if (m_columnHeader)
            putAtTop(*m_columnHeader);
        m_bodyTop = m_y;
    }

    void putAtTop(const ReportBand &band)
    {
        put(band, {}, m_y);
        m_y += band.heightMm;
    }

    void finishPage()
    {
        // The footer has a fixed place below the body, however full the page is. It must be drawn
        // before startPage() appends the next page, since put() writes to the last one.
        if (m_pageFooter)
            put(*m_pageFooter, m_lastRow, bodyBottom());
    }

    void put(const ReportBand &band, const QVariantHash &row, qreal top)
    {
        ReportPage &page = m_pages.last();
        const std::optional<ReportLine::Kind> lineKind = lineKindOf(band.type);
        // A band printed on several rows (a framed block of two lines) gives the exports one line
        // per row, in the order its items stand.
        QList<ReportLine> lines;
        qreal rowTop = 0;
        const QPointF offset(m_report.marginsMm.left(), top);
        for (const ReportItem &source : band.items) {
            ReportItem item = source;
            item.rect.translate(offset);
            if (item.kind == ReportItem::Kind::Text) {
                item.text = ReportLayout::expand(item.text, row, m_values);
                if (lineKind && item.inLine) {
                    if (lines.isEmpty() || source.rect.top() != rowTop)
                        lines.append({*lineKind, {}});
                    rowTop = source.rect.top();
                    lines.last().cells.append(item.text);
                }
            } else if (item.kind == ReportItem::Kind::Image && !item.field.isEmpty()) {
                item.image = row.contains(item.field) ? imageOf(row.value(item.field))
                                                      : reportImage(item.field);
            }
            page.items.append(item);
        }
        if (lineKind && lines.isEmpty())
            lines.append({*lineKind, {}});
        page.lines.append(lines);
    }

    static std::optional<ReportLine::Kind> lineKindOf(Type type)
    {
        switch (type) {
        case Type::GroupHeader:
            return ReportLine::Kind::GroupHeader;
        case Type::Detail:
            return ReportLine::Kind::Detail;
        case Type::GroupFooter:
            return ReportLine::Kind::GroupFooter;
        case Type::Summary:
            return ReportLine::Kind::Summary;
        default:
            return std::nullopt;
        }
    }

    // A report's own image (the logo on every page) is decoded once.
    QImage reportImage(const QString &field)
    {
        auto it = m_images.find(field);
        if (it == m_images.end())
            it = m_images.insert(field, imageOf(m_values.value(field)));
        return it.value();
    }

    const Report &m_report;
    QVariantHash m_values;
    QHash<QString, QImage> m_images;
    QVariantHash m_lastRow;
    const ReportBand *m_pageHeader = nullptr;
    const ReportBand *m_pageFooter = nullptr;
    const ReportBand *m_columnHeader = nullptr;
    QList<const ReportBand *> m_titles;
    QList<ReportPage> m_pages;
    qreal m_y = 0;
    qreal m_bodyTop = 0;
};

} // namespace

// Scans once from left to right. In "Sayfa [PAGE]" with PAGE 3, the bracket opens at 6 and closes
// at 11, giving "Sayfa 3". A name counts as having a value when its key exists, so a null value
// prints as nothing instead of leaving the brackets.
QString ReportLayout::expand(const QString &text, const QVariantHash &first,
                             const QVariantHash &second)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        out += QStringView(text).mid(pos, open - pos);
        if (first.contains(name))
            out += ReportFormat::valueText(first.value(name));
        else if (second.contains(name))
            out += ReportFormat::valueText(second.value(name));
        else
            out += QStringView(text).mid(open, close - open + 1);
        pos = close + 1;
    }
    return out;
}

QList<ReportPage> ReportLayout::layout(const Report &report, const QVariantHash &values,
                                       const QList<QVariantHash> &rows, const Progress &progress)
{
    QList<const ReportBand *> groupHeaders;
    QList<const ReportBand *> groupFooters;
    const ReportBand *detail = nullptr;
    for (const ReportBand &band : report.bands) {
        switch (band.type) {
        case Type::GroupHeader:
            groupHeaders.append(&band);
            break;
        case Type::GroupFooter:
            groupFooters.append(&band);
            break;
        case Type::Detail:
            detail = &band;
            break;
        default:
            break;
        }
    }
    // Per group level: its footer (or none), the sums the footer asks for and the rows so far.
    struct Level
    {
        const ReportBand *footer = nullptr;
        ReportSums sums;
        qsizetype count = 0;
    };
    QList<Level> levels;
    for (const ReportBand *header : std::as_const(groupHeaders)) {
        Level level;
        for (const ReportBand *footer : std::as_const(groupFooters)) {
            if (footer->groupField == header->groupField) {
                level.footer = footer;
                level.sums = ReportSums(footer->sumFields);
                break;
            }
        }
        levels.append(level);
    }
    QList<std::pair<const ReportBand *, ReportSums>> summaries;
    for (const ReportBand &band : report.bands) {
        if (band.type == Type::Summary)
            summaries.append({&band, ReportSums(band.sumFields)});
    }

    Builder builder(report, values, rows.size());
    auto closeGroup = [&](Level &level, const QVariantHash &lastRow) {
        if (level.footer) {
            QVariantHash extra = level.sums.values();
            extra.insert(u"GROUPCOUNT"_s, qlonglong(level.count));
            builder.place(*level.footer, lastRow, -1, extra);
        }
        level.sums.clear();
        level.count = 0;
    };

    // Often enough for a progress bar to move smoothly, rarely enough to cost nothing.
    constexpr qsizetype progressStep = 200;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantHash &row = rows.at(i);
        // The outermost group whose value changed: it and every group inside it close and
        // open again.
        qsizetype changed = groupHeaders.size();
        for (qsizetype level = 0; level < groupHeaders.size(); ++level) {
            const QString &field = groupHeaders.at(level)->groupField;
            // Values that print alike are one group: a NULL, an empty text and a missing value
            // all print as nothing. Trailing blanks do not count, as in the database's sort,
            // which mixes "B1 " among "B1".
            if (i == 0
                || comparedAs(ReportFormat::valueText(rows.at(i - 1).value(field)))
                       != comparedAs(ReportFormat::valueText(row.value(field)))) {
                changed = level;
                break;
            }
        }
        if (i > 0) {
            for (qsizetype level = groupHeaders.size() - 1; level >= changed; --level)
                closeGroup(levels[level], rows.at(i - 1));
        }
        // Group headers go to the next page with their first row rather than stay behind it.
        qreal opening = detail ? detail->heightMm : 0;
        for (qsizetype level = changed; level < groupHeaders.size(); ++level)
            opening += groupHeaders.at(level)->heightMm;
        if (changed < groupHeaders.size())
            builder.makeRoom(opening);
        for (qsizetype level = changed; level < groupHeaders.size(); ++level)
            builder.place(*groupHeaders.at(level), row);
        if (detail)
            builder.place(*detail, row, i + 1);
        for (Level &level : levels) {
            level.sums.add(row);
            ++level.count;
        }
        for (auto &summary : summaries)
            summary.second.add(row);
        if ((i + 1) % progressStep == 0)
            progress.report(i + 1, rows.size());
    }
    if (!rows.isEmpty()) {
        for (qsizetype level = groupHeaders.size() - 1; level >= 0; --level)
            closeGroup(levels[level], rows.last());
    }

    for (const auto &summary : std::as_const(summaries))
        builder.place(*summary.first, {}, -1, summary.second.values());
    progress.report(rows.size(), rows.size());
    return builder.finish();
}
