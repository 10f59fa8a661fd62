#pragma once

#include <QString>
#include <QStringList>

// The lines of a paste box, as a multi-line box counts them: an empty box has none, a line
// break at the very end opens no further line, and "\r\n", "\r", "\n" and a box's own line and
// paragraph separators each end a line.
QStringList pastedLines(const QString &text);

// The text of a box that holds `lines`: pastedLines() of it gives `lines` back, an empty last
// line included.
QString pasteText(const QStringList &lines);
