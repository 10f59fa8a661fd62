#pragma once

#include "ReportLine.h"
#include "ReportPage.h"

#include <QList>
#include <QString>
#include <QStringList>

// A report ready to show, print, save or export: its laid-out pages and, for the data exports,
// the heading texts and column heads it was printed with.
struct PreparedReport
{
    // The report's name, for the print job and the proposed file name.
    QString name;
    // The institution title, the report's title lines and the print date line.
    QStringList heading;
    QStringList columnHeads;
    QList<ReportPage> pages;
    // Rows of data the report was made from. A report without rows is not shown.
    qsizetype rowCount = 0;

    bool isEmpty() const { return rowCount == 0; }

    // Every page's lines, in print order.
    QList<ReportLine> lines() const
    {
        QList<ReportLine> out;
        for (const ReportPage &page : pages)
            out.append(page.lines);
        return out;
    }
};
