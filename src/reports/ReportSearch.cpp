#include "ReportSearch.h"

#include <QLocale>

namespace ReportSearch {

QList<Hit> find(const QList<ReportPage> &pages, const QString &text)
{
    QList<Hit> hits;
    if (text.isEmpty())
        return hits;
    // QString's own case folding maps "i" to "I", which in Turkish is another letter.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QString needle = turkish.toLower(text);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QList<ReportItem> &items = pages.at(p).items;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const ReportItem &item = items.at(i);
            if (item.kind == ReportItem::Kind::Text && turkish.toLower(item.text).contains(needle))
                hits.append({p, i});
        }
    }
    return hits;
}

} // namespace ReportSearch
