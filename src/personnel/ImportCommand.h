#pragma once

#include <QString>

class DataModule;
class QTextStream;

// `velindo [--settings FILE] --import-personnel FILE [--institution CODE]`: the spreadsheet
// import of the screen, from an .xlsx, .ods or .csv file whose first row holds the boxes'
// captions, cards to every terminal included. No password is asked: whoever runs the program's
// command line already holds its files.
namespace ImportCommand {

inline constexpr int Imported = 0;
inline constexpr int Stopped = 1;

// Prints one line per person created on `out` ("SIRA<tab>Adı<tab>Soyadı"); a file that cannot
// be read, the line that stopped the import and each line whose person was already there are
// named on `err`.
int run(DataModule &dm, const QString &file, const QString &institution, QTextStream &out,
        QTextStream &err);

} // namespace ImportCommand
