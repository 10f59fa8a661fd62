#pragma once

#include "ImportTable.h"

#include <QByteArrayView>

#include <optional>

// A CSV file as spreadsheets write it: UTF-8 (a leading byte-order mark is skipped), fields
// separated by commas or by semicolons, whichever the header line has more of outside quotes,
// a quoted field may hold separators, line breaks and doubled quotes. Every field is text.
namespace CsvReader {

// The table, or nothing with a Turkish message in `error` when the data is not UTF-8, a quote
// is left open, or the limits are exceeded.
std::optional<ImportTable> read(QByteArrayView data, const ImportLimits &limits, QString *error);

// ',' or ';' for the header line of `data`.
char separatorOf(QByteArrayView data);

} // namespace CsvReader
