#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One printed line of a report as the data exports see it: a group header, a detail row, a group
// footer or the summary, with the texts of its cells in the order the band holds them.
struct ReportLine
{
    enum class Kind { GroupHeader, Detail, GroupFooter, Summary };

    Kind kind = Kind::Detail;
    QStringList cells;

    friend bool operator==(const ReportLine &, const ReportLine &) = default;
};
