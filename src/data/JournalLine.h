#pragma once

#include <QString>

// One line in the system journal's convention: the priority first ("<3>" a fault, "<4>" a
// warning, "<6>" information), then the text on that one line, so that a message of several
// lines keeps its priority in the journal and in a log file.
namespace JournalLine {

enum Priority { Error = 3, Warning = 4, Info = 6 };

QString format(int priority, const QString &text);

} // namespace JournalLine
