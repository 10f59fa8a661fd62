/*
 * Turns line breaks into blanks, then squeezes runs of them: priority 4 with "a\r\n b" gives "<4>a
 * b".
 */
#include "JournalLine.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace JournalLine {

QString format(int priority, const QString &text)
{
    QString line = text.trimmed();
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    static const QRegularExpression blanks(u"  +"_s);
    line.replace(blanks, u" "_s);
    return u"<%1>"_s.arg(priority) + line;
}

} // namespace JournalLine
