#include "CsvExport.h"

#include "ExportText.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A spreadsheet reads a cell that starts with one of these as a formula, and a formula can run
// commands ("=cmd|..."): such a cell from a name or a note gets an apostrophe in front, which
// the spreadsheet shows as plain text. A number, a time or a phone number ("-12,50", "+90 532")
// calls nothing and stays as printed.
QString neutralised(const QString &text)
{
    static const QRegularExpression plainFigure(u"^[+-]?[0-9][0-9 .,:/()-]*$"_s);
    if (text.isEmpty() || !u"=+-@\t\r"_s.contains(text.front())
        || plainFigure.match(text).hasMatch())
        return text;
    return u'\'' + text;
}

QString field(const QString &raw)
{
    const QString text = neutralised(raw);
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n')
        && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

namespace CsvExport {

bool write(const PreparedReport &report, QIODevice &device, QString *error)
{
    QString out;
    for (const ReportLine &line : report.lines()) {
        QStringList fields;
        for (const QString &cell : line.cells)
            fields.append(field(cell));
        out += fields.join(u';') + u"\r\n"_s;
    }
    return ExportText::writeAll(device, out.toUtf8(), error);
}

} // namespace CsvExport
