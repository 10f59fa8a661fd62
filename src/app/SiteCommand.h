#pragma once

#include <QString>

class DataModule;
class QTextStream;

// `velindo --apply-site FILE` and `velindo --export-site FILE`: the site's set-up as a JSON
// file (README.md, "The site as a file"). Exit code 0 when done, 1 with the reasons on `err`.
namespace SiteCommand {

// Reads and checks the whole file, then writes it in one transaction; prints what was added
// and changed on `out`, and per kind of row how many were added, changed and left alone.
int apply(DataModule &dm, const QString &file, QTextStream &out, QTextStream &err);

// Writes today's set-up to `file` (replacing it whole, or leaving it as it was).
int exportTo(DataModule &dm, const QString &file, QTextStream &out, QTextStream &err);

} // namespace SiteCommand
