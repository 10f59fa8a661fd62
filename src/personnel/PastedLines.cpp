/*
 * Splits a paste box's text into lines and joins lines back into such a text.
 */
#include "PastedLines.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QStringList pastedLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    // "\r\n" stands first, otherwise it would match as two breaks and add an empty line.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n|\u2028|\u2029"_s);
    QStringList lines = text.split(lineBreak);
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString pasteText(const QStringList &lines)
{
    QString text = lines.join(u'\n');
    // {"a", ""} becomes "a\n\n", because pastedLines() drops one empty line at the end.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        text += u'\n';
    return text;
}
