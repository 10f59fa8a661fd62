#pragma once

#include "PreparedReport.h"

class QIODevice;

// One HTML page: the heading, the column heads, then every printed line as a table row.
namespace HtmlExport {
// Writes `report`'s printed lines to `device`; on failure a Turkish message in `error`.
bool write(const PreparedReport &report, QIODevice &device, QString *error = nullptr);
} // namespace HtmlExport
