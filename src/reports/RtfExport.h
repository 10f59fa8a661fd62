#pragma once

#include "PreparedReport.h"

class QIODevice;

// An RTF document for word processors: the heading, then the column heads and the lines as table
// rows.
namespace RtfExport {
// Writes `report`'s printed lines to `device`; on failure a Turkish message in `error`.
bool write(const PreparedReport &report, QIODevice &device, QString *error = nullptr);
} // namespace RtfExport
