#pragma once

#include "ReportPage.h"

#include <QList>
#include <QString>

// Finding a text in the laid-out pages, for the preview's find.
namespace ReportSearch {

struct Hit
{
    qsizetype page = 0;
    qsizetype item = 0; // index into the page's items
    friend bool operator==(const Hit &, const Hit &) = default;
};

// Every text object that contains `text`, ignoring case the Turkish way ("i" finds "İ"), page by
// page in the order the objects were placed. An empty `text` finds nothing.
QList<Hit> find(const QList<ReportPage> &pages, const QString &text);

} // namespace ReportSearch
