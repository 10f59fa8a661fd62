/*
 * Turns a prepared report into one HTML page with its style built in. The page is put together in
 * memory in document order and handed to the device in a single write, so nothing is written
 * before it is complete.
 */
#include "HtmlExport.h"

#include "ExportText.h"

using namespace Qt::StringLiterals;

namespace {

// These names must match the selectors in the style block of write, which sets group and summary
// rows in bold; detail rows have no rule there.
QString classOf(ReportLine::Kind kind)
{
    switch (kind) {
    case ReportLine::Kind::GroupHeader:
        return u"grup"_s;
    case ReportLine::Kind::Detail:
        return u"satir"_s;
    case ReportLine::Kind::GroupFooter:
        return u"grupsonu"_s;
    case ReportLine::Kind::Summary:
        return u"toplam"_s;
    }
    return QString();
}

} // namespace

namespace HtmlExport {

bool write(const PreparedReport &report, QIODevice &device, QString *error)
{
    QString out = u"<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n"_s;
    // Report texts are escaped wherever they enter the page, so a name holding "&" or "<" shows as
    // typed.
    out += u"<title>"_s + report.name.toHtmlEscaped() + u"</title>\n"_s;
    out += u"<style>body{font-family:sans-serif}table{border-collapse:collapse}"
           "td,th{padding:2px 6px;text-align:left}th{border-bottom:1px solid black}"
           ".grup td,.grupsonu td,.toplam td{font-weight:bold}</style>\n</head>\n<body>\n"_s;
    for (const QString &line : report.heading)
        out += u"<h3>"_s + line.toHtmlEscaped() + u"</h3>\n"_s;
    out += u"<table>\n<tr>"_s;
    for (const QString &head : report.columnHeads)
        out += u"<th>"_s + head.toHtmlEscaped() + u"</th>"_s;
    out += u"</tr>\n"_s;
    for (const ReportLine &line : report.lines()) {
        out += u"<tr class=\""_s + classOf(line.kind) + u"\">"_s;
        for (const QString &cell : line.cells)
            out += u"<td>"_s + cell.toHtmlEscaped() + u"</td>"_s;
        out += u"</tr>\n"_s;
    }
    out += u"</table>\n</body>\n</html>\n"_s;
    // The bytes must be UTF-8 because the page head declares that charset.
    return ExportText::writeAll(device, out.toUtf8(), error);
}

} // namespace HtmlExport
