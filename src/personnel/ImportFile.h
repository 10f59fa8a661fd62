#pragma once

#include "ImportTable.h"

#include <QString>

#include <optional>

// Reads an import file by its suffix: .xlsx and .ods as spreadsheets, .csv as text. The file is
// read only up to the limit; a larger one is refused without being read whole.
namespace ImportFile {

std::optional<ImportTable> read(const QString &path, QString *error,
                                const ImportLimits &limits = {});

// The filter of a file dialog that offers the files read() takes.
QString dialogFilter();

} // namespace ImportFile
