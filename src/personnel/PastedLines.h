#pragma once

#include <QString>
#include <QStringList>

// The lines of a paste box, as a multi-line box counts them: an empty box has none, a line
// break at the very end opens no further line, and "\r\n", "\r" and "\n" each end a line.
QStringList pastedLines(const QString &text);
