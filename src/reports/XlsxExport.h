#pragma once

#include "PreparedReport.h"

class QIODevice;

// A workbook of one sheet: the heading, the column heads, then one row per printed line.
namespace XlsxExport {
// Writes `report`'s printed lines to `device`; on failure a Turkish message in `error`.
bool write(const PreparedReport &report, QIODevice &device, QString *error = nullptr);
} // namespace XlsxExport
