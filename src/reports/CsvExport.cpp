#include "CsvExport.h"

#include "ExportText.h"

using namespace Qt::StringLiterals;

namespace {

QString field(const QString &text)
{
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
