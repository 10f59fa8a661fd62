#pragma once

#include "SheetTable.h"

class ZipParts;

// The first table of an OpenDocument spreadsheet (.ods): texts of every paragraph (blanks,
// tabs and breaks inside them kept), numbers, percentages and currencies as numbers, dates,
// booleans, times as shown; a formula counts with the result the file saved. Rows and cells
// repeated to save space are repeated here, and count against the limits.
namespace OdsReader {

// False with a Turkish message in `error` when the parts are not a spreadsheet that can be read.
bool read(const ZipParts &parts, SheetTable &sheet, QString *error);

} // namespace OdsReader
