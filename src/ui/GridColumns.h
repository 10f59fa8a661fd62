#pragma once

class QTableView;

// Columns that fit their texts: each column as wide as its widest text (its head included),
// following the texts as they change, one line per row, and the last column taking the room
// left. For the small grids of the record screens and the main window; a grid over a big table
// measures only the rows it shows first.
void fitColumnsToTexts(QTableView *view);
