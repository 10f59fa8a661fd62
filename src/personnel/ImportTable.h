#pragma once

#include <QDate>
#include <QList>
#include <QString>

// One cell of a file read for an import: what the file holds, before any box's conversion.
struct ImportCell
{
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    QString text;      // Text
    double number = 0; // Number
    QDate date;        // Date

    static ImportCell ofText(QString t) { return {Kind::Text, std::move(t), 0, {}}; }
    static ImportCell ofNumber(double n) { return {Kind::Number, {}, n, {}}; }
    static ImportCell ofDate(QDate d) { return {Kind::Date, {}, 0, d}; }

    // The cell as one line of a paste box: a date as dd.MM.yyyy, a whole number without a
    // fraction, line breaks inside a text as blanks (a break would shift every later line).
    QString asLine() const;
};

// The first sheet of a file, row by row; rows may be shorter than others, and trailing empty
// rows are dropped.
using ImportTable = QList<QList<ImportCell>>;

// What a reader accepts at most, so that a hostile file costs a known amount of memory.
struct ImportLimits
{
    qint64 fileBytes = 16 * 1024 * 1024;     // the file itself
    qint64 unpackedBytes = 64 * 1024 * 1024; // every part of a zipped spreadsheet together
    int rows = 20000;                        // header included
    int columns = 64;                        // further columns are ignored
};

// The text of a cell at `row`, `column`, empty where the row is shorter.
QString importCellLine(const ImportTable &table, qsizetype row, qsizetype column);

// "A", "B", ... "Z", "AA": a column's name in a spreadsheet, from 0.
QString importColumnName(int column);
