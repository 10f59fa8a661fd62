#pragma once

#include "PreparedReport.h"

class QIODevice;

// CSV in UTF-8 with ";" between fields: one line per printed line, in print order, for the
// spreadsheets and scripts that read it (no heading, no column heads).
namespace CsvExport {
// Writes `report`'s printed lines to `device`; on failure a Turkish message in `error`.
bool write(const PreparedReport &report, QIODevice &device, QString *error = nullptr);
} // namespace CsvExport
