#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class Clock;
class DataModule;
class QTextStream;

// `velindo --report KIND --output FILE [filters]` and `velindo --list KIND --output FILE
// [filters]`: a passage report or a personnel list (or one person's data) written to a file from a script, through the
// same steps as the screens. The format follows the file's suffix.
namespace ReportCommand {

inline constexpr int Written = 0;
inline constexpr int BadInput = 1;
inline constexpr int NoRows = 2;

// The value of an option ("from", "company", ...), empty when not given.
using OptionValue = std::function<QString(const QString &name)>;

// The options each command reads besides its own.
const QStringList &optionNames();
const QStringList &listOptionNames();
const QStringList &personOptionNames();

// Runs the command on an open data module; messages go to `err`, the written file's name to
// `out`.
int run(DataModule &dm, const OptionValue &option, const Clock &clock, QTextStream &out,
        QTextStream &err);
int runList(DataModule &dm, const OptionValue &option, QDate today, QTextStream &out,
            QTextStream &err);
// `velindo --person-report SIRA --output FILE`: everything held about one person; NoRows when
// there is no such person.
int runPersonReport(DataModule &dm, const OptionValue &option, QDate today, QTextStream &out,
                    QTextStream &err);

} // namespace ReportCommand
