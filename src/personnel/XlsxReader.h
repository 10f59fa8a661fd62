#pragma once

#include "SheetTable.h"

class ZipParts;

// The first sheet of an Office Open XML workbook (.xlsx), every kind of cell the format has:
// shared, inline and formula strings, numbers (dates where their format is one), booleans,
// ISO dates; a formula counts with the result the file saved. The sheet's declared size is not
// read: the cells say where they are.
namespace XlsxReader {

// False with a Turkish message in `error` when the parts are not a workbook that can be read;
// the cells read so far are then of no use.
bool read(const ZipParts &parts, SheetTable &sheet, QString *error);

} // namespace XlsxReader
