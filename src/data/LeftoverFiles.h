#pragma once

#include <QString>
#include <QStringList>

// Hidden files the program makes beside a file it is writing (a database being created, a copy
// being made) carry their maker in their name: process id, the process's start time and the
// machine. A kill leaves such a file behind; any later run of the program removes it once that
// process no longer runs, and never touches one whose maker is alive (another desk, the service)
// or on another machine, since it cannot tell whether that one still runs.
namespace LeftoverFiles {

// A new hidden name in `folder` for the file `fileName` while it is being made: `kind` is what
// is being done to it ("kopya", "olusturuluyor"), and the name is unique to this process and call.
QString ownedName(const QString &folder, const QString &fileName, const QString &kind);

// Removes from `folder` the hidden files of this program whose maker on this machine no longer
// runs. Returns the names removed.
QStringList removeDead(const QString &folder);

// True while the process `pid`, started at `startTime` (the kernel's clock ticks since boot, as
// ownedName records it; 0 when unknown), runs on this machine.
bool processRuns(qint64 pid, qint64 startTime);

// The start time of the process `pid` in the kernel's clock ticks since boot, 0 when unknown.
qint64 startTimeOf(qint64 pid);

} // namespace LeftoverFiles
