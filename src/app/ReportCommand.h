#pragma once

#include <QString>

#include <functional>

class Clock;
class DataModule;
class QTextStream;

// `velindo --report KIND --output FILE [filters]`: a passage report written to a file from a
// script, through the same steps as the screen. The format follows the file's suffix.
namespace ReportCommand {

inline constexpr int Written = 0;
inline constexpr int BadInput = 1;
inline constexpr int NoRows = 2;

// The value of an option ("from", "company", ...), empty when not given.
using OptionValue = std::function<QString(const QString &name)>;

// The filter options the command reads, besides "report" and "output".
const QStringList &optionNames();

// Runs the command on an open data module; messages go to `err`, the written file's name to
// `out`.
int run(DataModule &dm, const OptionValue &option, const Clock &clock, QTextStream &out,
        QTextStream &err);

} // namespace ReportCommand
