#pragma once

#include "ImportBoxes.h"
#include "ImportTable.h"

#include <QHash>

class AppSettings;

// Which column of a file fills which box. A box without a column gets empty lines, one per
// row, so that it never stops the import for being short.
namespace ImportMapping {

using Map = QHash<ImportBox, int>; // the column from 0; a box not in the map has none

// The first row's captions as the boxes' captions, in any order (case and blanks around them
// do not count). A caption of no box, or one given twice, is refused with a message naming
// its column.
std::optional<Map> byHeader(const ImportTable &table, ImportKind kind, QString *error);

// The columns chosen for this kind the last time, found again by their header text (or by
// their place when the first row was not a header); a box chosen for none gets the column
// whose caption is its own.
Map remembered(const AppSettings &settings, ImportKind kind, const ImportTable &table,
               bool firstRowIsHeader);
void remember(AppSettings &settings, ImportKind kind, const ImportTable &table,
              bool firstRowIsHeader, const Map &map);
bool rememberedHeaderRow(const AppSettings &settings, ImportKind kind);

// Whether the file gave what its columns promise: at least one row of persons, and a value in
// every column given to a box. A column read as nothing at all means the file was not read as
// it is (a kind of cell the reader missed) or the column is empty; either way no person is
// saved from it. False with a Turkish message naming the box and the column's first cell.
bool check(const ImportTable &table, ImportKind kind, const Map &map, bool firstRowIsHeader,
           QString *error);

// The lines of every box of `kind`, from the rows after the header (or from the first).
ImportColumns fill(const ImportTable &table, ImportKind kind, const Map &map, bool firstRowIsHeader);

} // namespace ImportMapping
