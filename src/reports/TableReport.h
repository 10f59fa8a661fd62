#pragma once

#include "PreparedReport.h"
#include "Report.h"
#include "ReportLayout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What heads every report: handed in by whoever builds the report (the institution record is
// read through InstitutionStore), so that the report module never reads the database.
struct ReportHeading
{
    QString institutionTitle; // KOOPERATIF.UNVANI
    QVariant logo;            // KOOPERATIF.LOGO: a QImage or encoded image bytes; may be empty
    QDate printDate;
};

// A list report declared by its columns, groups, sums and titles; it makes the bands itself. In
// every text "[NAME]" stands for the row's value NAME (see ReportLayout for LINE, COUNT, PAGE,
// GROUPCOUNT and "[SUM:NAME]").
struct TableReport
{
    struct Column
    {
        QString head;
        QString text;     // e.g. "[ADI] [SOYADI]"
        qreal weight = 1; // share of the width left after "Sıra"
        int flags = Qt::AlignLeft | Qt::AlignVCenter;
    };

    struct Group
    {
        QString field;                  // a new group starts when this value changes
        QList<QStringList> headerLines; // each line's cells, spread across the page
        bool framed = false;
        bool columnHeadsInHeader = false; // the column heads follow every group header
        QStringList footer;               // the footer's cells; none: no footer
        QStringList sums;                 // values the footer sums
    };

    QString name;
    bool landscape = false;
    QStringList titleLines;
    bool showPrintDate = true;
    bool headingOnEveryPage = true;
    // "Sıra", the line number from 1, comes first by itself.
    QList<Column> columns;
    QList<Group> groups; // outermost first
    QString summary;     // after the last row, e.g. "[COUNT] Adet İşlem"; empty: none
    QStringList summarySums;
    QString pageFooterLeft; // e.g. "[LINE] Adet İşlem"
    QString pageCaption = QStringLiteral("Sayfa : ");

    Report report() const;
    PreparedReport prepare(const ReportHeading &heading, const QList<QVariantHash> &rows,
                           const Progress &progress = {}) const;
};
