#pragma once

#include "PreparedReport.h"
#include "Progress.h"

#include <QString>

#include <optional>

class QIODevice;

// A prepared report saved as a file of our own (the laid-out pages as packed JSON) and read back,
// so that a report can be shown, printed or exported again without its data.
namespace ReportDocument {

// The suffix the preview proposes.
inline const QString suffix = QStringLiteral("vrp");

// Both tell `progress` page by page.
bool save(const PreparedReport &report, QIODevice &device, QString *error = nullptr,
          const Progress &progress = {});
// Empty with a Turkish message in `error` when `device` holds no report of ours, a damaged one
// or one larger than a report file can be.
std::optional<PreparedReport> load(QIODevice &device, QString *error = nullptr,
                                   const Progress &progress = {});

} // namespace ReportDocument
