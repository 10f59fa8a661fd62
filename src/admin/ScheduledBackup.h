#pragma once

#include <QString>
#include <QStringList>

class Clock;
class DataModule;
class Dialogs;
class QTextStream;

// `velindo --backup [--to FOLDER]`: the sound copies "Yedek Al" makes, as a set named by the
// moment (DERNAMOYEDEK-<date>-<time>.GDB and the institution copies' DERNAMOYEDEK<n>-<date>-
// <time>.GDB), into the institution's backup folder or FOLDER, never over a file that is there.
// The sets it made are listed in a hidden file of the folder; once a set is whole, the oldest
// of those beyond the setting BackupKeep (default 14) are removed, and nothing else in the
// folder ever is. Every step is one line on `log` with the journal's priority prefix; the exit
// code is 0 when the set was made, 1 when not (the reason said in Turkish).
namespace ScheduledBackup {

constexpr int kDefaultKeep = 14;

int run(DataModule &dm, Dialogs &dialogs, const QString &toFolder, const QString &institution,
        const Clock &clock, QTextStream &log);

// The name of the hidden list of sets in a backup folder.
QString listFileName();

} // namespace ScheduledBackup
