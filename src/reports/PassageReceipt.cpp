/*
 * Produces the receipt page from a fixed template and one person's figures. report() places texts
 * holding bracketed field names, values() supplies a value under each of those names, and page()
 * hands both to the layout and takes the first page. A field renamed in one of the two must be
 * renamed in the other. All positions are millimetres from the page's corner, since the report's
 * own margins are zero.
 */
#include "PassageReceipt.h"

#include "DisplayFormats.h"
#include "ReportFormat.h"
#include "ReportLayout.h"

#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace {

// Receipt printers take 80 mm rolls; the page is as long as its content.
constexpr qreal pageWidth = 80;
constexpr qreal pageHeight = 90;
constexpr qreal side = 4;
// 80 less 4 on either side leaves 72 mm, so content runs from x = 4 to x = 76.
constexpr qreal inner = pageWidth - 2 * side;

ReportItem text(const QString &name, const QRectF &rect, const QString &content, const QFont &font,
                int flags)
{
    ReportItem item;
    item.name = name;
    item.rect = rect;
    item.text = content;
    item.font = font;
    item.flags = flags;
    // Titles and names run up to 80 letters; on a 72 mm line they must shrink rather than
    // lose words.
    item.shrinkToFit = true;
    return item;
}

// A horizontal line across the printable width: the rectangle has no height, and the thickness
// comes from lineWidthMm.
ReportItem rule(qreal y)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    item.rect = QRectF(side, y, inner, 0);
    item.lineWidthMm = 0.3;
    return item;
}

} // namespace

QFont PassageReceipt::font(qreal pointSize, bool bold)
{
    // The font list is searched once, on the first call, and the answer is kept for the life of
    // the process. QFontDatabase needs the QGuiApplication to exist by then.
    static const bool hasCambria = QFontDatabase::families().contains(u"Cambria"_s);
    QFont f;
    if (hasCambria) {
        f.setFamily(u"Cambria"_s);
    } else {
        f.setStyleHint(QFont::Serif);
        f.setFamilies({u"serif"_s, u"Times New Roman"_s, u"DejaVu Serif"_s});
    }
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

Report PassageReceipt::report()
{
    // Only the centred texts may wrap; captions and amounts stay on one line.
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;

    ReportBand band;
    band.type = ReportBand::Type::ReportTitle;
    band.heightMm = pageHeight;
    // Captions span x = 4 to 38 and amounts x = 38 to 76, so the two columns meet without
    // overlapping. The lowest item ends at 80 mm, inside the 90 mm band; anything added below must
    // fit there or pageHeight has to grow.
    band.items = {
        text(u"institutionTitle"_s, QRectF(side, 4, inner, 14), u"[UNVANI]"_s, font(12, true),
             centred),
        text(u"printedAt"_s, QRectF(side, 18, inner, 6), u"[DATE] [TIME]"_s, font(9), centred),
        rule(26),
        text(u"personName"_s, QRectF(side, 28, inner, 10), u"[ADI] [SOYADI]"_s, font(11, true),
             centred),
        text(u"loadedCaption"_s, QRectF(side, 41, 34, 7), u"Yüklenen"_s, font(10), left),
        text(loadedItem, QRectF(side + 34, 41, inner - 34, 7), u"[YUKLENEN]"_s, font(10), right),
        text(u"spentCaption"_s, QRectF(side, 49, 34, 7), u"Harcanan"_s, font(10), left),
        text(spentItem, QRectF(side + 34, 49, inner - 34, 7), u"[HARCANAN]"_s, font(10), right),
        text(u"balanceCaption"_s, QRectF(side, 57, 34, 7), u"Düşen Bakiye"_s, font(10, true), left),
        text(balanceItem, QRectF(side + 34, 57, inner - 34, 7), u"[KALAN]"_s, font(10, true), right),
        rule(67),
        text(u"closingLine"_s, QRectF(side, 70, inner, 10), u"AFİYET OLSUN"_s, font(12, true),
             centred),
    };

    Report report;
    report.pageSizeMm = QSizeF(pageWidth, pageHeight);
    report.marginsMm = QMarginsF();
    report.bands = {band};
    return report;
}

QVariantHash PassageReceipt::values(const QString &institutionTitle, const ReceiptFigures &figures,
                                    const QDateTime &printedAt)
{
    // Both amounts are rounded before the subtraction so that the three printed lines agree. At
    // two decimals, 10.004 loaded and 3.006 spent print as 10.00 and 3.01 with 6.99 left;
    // subtracting first would give 6.998, printed as 7.00.
    const double loaded = ReportFormat::roundMoney(figures.loaded);
    const double spent = ReportFormat::roundMoney(figures.spent);
    return {
        {u"UNVANI"_s, institutionTitle},
        {u"DATE"_s, DisplayFormats::date(printedAt.date())},
        {u"TIME"_s, DisplayFormats::time(printedAt.time())},
        {u"ADI"_s, figures.firstName},
        {u"SOYADI"_s, figures.lastName},
        {u"YUKLENEN"_s, ReportFormat::money(loaded)},
        {u"HARCANAN"_s, ReportFormat::money(spent)},
        {u"KALAN"_s, ReportFormat::money(loaded - spent)},
    };
}

ReportPage PassageReceipt::page(const QString &institutionTitle, const ReceiptFigures &figures,
                                const QDateTime &printedAt)
{
    // Taking only the first page is enough because the template is a single band exactly as high
    // as the page.
    return ReportLayout::layout(report(), values(institutionTitle, figures, printedAt)).first();
}
