#pragma once

#include "ImportTable.h"

#include <QByteArrayView>

#include <optional>

// The first sheet of an .xlsx or .ods file, read with liborcus. Number cells stay numbers,
// date cells (an .ods date, an .xlsx number under a date format) become dates. The archive's
// declared sizes and the rows are bounded by `limits` before and while it is read.
namespace SpreadsheetReader {

// The table, or nothing with a Turkish message in `error` when the data is not a spreadsheet
// or exceeds the limits.
std::optional<ImportTable> read(QByteArrayView data, const ImportLimits &limits, QString *error);

} // namespace SpreadsheetReader
