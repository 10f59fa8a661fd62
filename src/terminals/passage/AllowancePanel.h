#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

#include <optional>

class PreparedStatements;

// The four figures of the main window's allowance panel ("Tuvalet Geçiş Hakkı") for one
// passage row, computed without widgets.
struct AllowanceFigures
{
    QString allowance;     // "Geçiş Hakkı": the day's SUM(MIKTAR), empty without an allowance
    QString used;          // "Harcanan": the day's entries, refused ones included
    QString remaining;     // "Kalan": allowance minus used, may be negative
    QString minutesInside; // "Tuvalette Geçirdiği Süre (dk)": hh:mm:ss on an exit, else empty

    bool operator==(const AllowanceFigures &) const = default;
};

// The passage the figures are for, as a screen holds it (perhaps not yet written).
struct PanelPassage
{
    QString person; // ILGILIKISIKOD
    QDate day;      // TARIH: the day whose allowance and entries count
    bool exit = false;
    QTime exitTime; // CIKISSAAT
    QDate entryDay; // the day whose latest entry the time inside runs from
};

namespace AllowancePanel {

// Figures for the ISLEM row `sirakod`. Empty when the panel is not refreshed: the institution's
// DOGYER switches it off (not empty and not "False"), the row does not exist or has no person.
// On a database error also empty, with the database's message in `error`.
std::optional<AllowanceFigures> figures(const QSqlDatabase &db, qint64 sirakod,
                                        const QString &dogyer, QString *error = nullptr);
// The same with statements kept prepared, for a window that refreshes the panel at every
// passage.
std::optional<AllowanceFigures> figures(PreparedStatements &statements, qint64 sirakod,
                                        const QString &dogyer, QString *error = nullptr);

// Figures for `passage`, whatever the switches say; empty with the database's message in `error`
// when a read fails.
std::optional<AllowanceFigures> figuresFor(const QSqlDatabase &db, const PanelPassage &passage,
                                           QString *error = nullptr);

} // namespace AllowancePanel
