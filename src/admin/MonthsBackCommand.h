#pragma once

#include "DatabaseBackup.h"

#include <QString>

#include <functional>
#include <optional>

class AppSettings;
class Clock;
class DataModule;
class Dialogs;

// What the commands that change old records for good ("Eski Geçişleri Sil", "Ayrılanları
// Anonimleştir") share: a setting of months that switches them on, the refusal on a host's
// database, the module password, and a fresh copy of the database before anything changes.
// Every refusal is said in the command's own words, ending with what was left untouched.
namespace MonthsBackCommand {

struct Words
{
    QString title;       // the messages' title
    QString setting;     // the months setting, "RetainPassageMonths"
    QString nothingDone; // "hiçbir geçiş silinmedi."
    QString onlyOnHost; // "Eski geçişler yalnızca ana makinada çalışan programdan silinebilir"
    QString prompt;     // the module password's question
};

// The setting's months; 0 (off) when missing, not a whole number or not positive.
int months(const AppSettings &settings, const QString &setting);

// The months when the command may go on: switched on, on the local file, password given.
// Otherwise it says why and gives nothing.
std::optional<int> mayStart(DataModule &dm, Dialogs &dialogs, const Words &words);

// A copy of the database named by the moment (DERNAMOYEDEK-<date>-<time>.GDB), beside "Yedek
// Al"'s; its path, or nothing after saying why it could not be made.
std::optional<QString> freshCopy(DataModule &dm, Dialogs &dialogs, const Clock &clock,
                                 const DatabaseBackup::CopyStep &copy,
                                 const std::function<void(bool)> &busy, const Words &words);

} // namespace MonthsBackCommand
