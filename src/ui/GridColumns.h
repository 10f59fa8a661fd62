#pragma once

#include <QList>

class QTableView;

// Columns that fit their texts: each column as wide as its widest text (its head included),
// following the texts as they change, one line per row, and the last column taking the room
// left. For the small grids of the record screens and the main window; a grid over a big table
// measures only the rows it shows first.
void fitColumnsToTexts(QTableView *view);

// Widens the columns (the stretched last one aside) that the texts of `rows` no longer fit,
// measuring those rows alone: sizing every row to its contents again on each change costs a
// window more than the rest of showing it. Columns never narrow here.
void widenColumnsForRows(QTableView *view, const QList<int> &rows);
