#include "RtfExport.h"

#include "ExportText.h"

using namespace Qt::StringLiterals;

namespace {

// RTF is 7-bit: every other letter goes as its UTF-16 unit, with "?" as an escaped byte for
// readers without Unicode (some readers take a plain "?" as the start of a word to skip).
QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            // RTF takes the unit as a signed 16-bit number: "ş" (U+015F) goes as 351, U+FB01 as
            // -1279.
            out += "\\u" + QByteArray::number(qint16(u)) + "\\'3f";
        }
    }
    return out;
}

// Twips: 1/1440 inch. Rounded only at the end, so that A4 stays A4 (11906 x 16838).
int twips(qreal mm)
{
    return qRound(mm * 1440 / 25.4);
}

// Each \cellx gives a cell's right edge, not its width, so three cells in 10640 twips end at 3546,
// 7093 and 10640.
QByteArray row(const QStringList &cells, int width, bool bold)
{
    QByteArray out = "\\trowd\\trgaph60";
    const qsizetype count = std::max<qsizetype>(1, cells.size());
    for (qsizetype i = 1; i <= count; ++i)
        out += "\\cellx" + QByteArray::number(int(width * i / count));
    out += '\n';
    for (const QString &cell : cells)
        out += "\\pard\\intbl" + QByteArray(bold ? "\\b " : " ") + escaped(cell)
               + (bold ? "\\b0" : "") + "\\cell\n";
    // One \cellx is declared even without cells, so one empty cell must close it.
    if (cells.isEmpty())
        out += "\\pard\\intbl\\cell\n";
    out += "\\row\n";
    return out;
}

} // namespace

namespace RtfExport {

bool write(const PreparedReport &report, QIODevice &device, QString *error)
{
    const QSizeF paper = report.pages.isEmpty() ? QSizeF(210, 297) : report.pages.first().sizeMm;
    const int width = twips(paper.width() - 20);
    QByteArray out = "{\\rtf1\\ansi\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    out += "\\paperw" + QByteArray::number(twips(paper.width())) + "\\paperh"
           + QByteArray::number(twips(paper.height())) + "\\margl567\\margr567\\margt567\\margb567";
    if (paper.width() > paper.height())
        out += "\\landscape";
    out += "\\fs18\n";
    for (const QString &line : report.heading)
        out += "\\pard\\qc\\b " + escaped(line) + "\\b0\\par\n";
    out += row(report.columnHeads, width, true);
    for (const ReportLine &line : report.lines())
        out += row(line.cells, width, line.kind != ReportLine::Kind::Detail);
    out += "\\pard\\par\n}\n";
    return ExportText::writeAll(device, out, error);
}

} // namespace RtfExport
