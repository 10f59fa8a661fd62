#include "XlsxExport.h"

#include "ExportText.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// Line numbers and person numbers go in as numbers, so that the sheet can sort and sum them;
// a number with a leading zero stays text, as it would lose the zero.
bool isPlainNumber(const QString &text)
{
    static const QRegularExpression number(u"^-?(0|[1-9][0-9]{0,14})$"_s);
    return number.match(text).hasMatch();
}

} // namespace

namespace XlsxExport {

bool write(const PreparedReport &report, QIODevice &device, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // The library writes files only; the workbook is made in a private folder and copied.
    QTemporaryDir folder;
    if (!folder.isValid())
        return fail(u"Geçici klasör açılamadı: %1"_s.arg(folder.errorString()));
    const QByteArray path = QFile::encodeName(folder.filePath(u"rapor.xlsx"_s));
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    const QByteArray tmpdir = QFile::encodeName(folder.path());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        return fail(u"Çalışma kitabı açılamadı."_s);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Rapor");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);

    // A sheet has room for so many rows and letters; what does not fit fails the export
    // rather than go missing from a workbook reported written.
    const qsizetype rows = report.heading.size() + 1 + report.lines().size();
    if (rows > qsizetype(LXW_ROW_MAX)) {
        workbook_close(workbook);
        return fail(u"Rapor bir Excel sayfasına sığmıyor: %1 satır, sayfada en çok %2 satır olur."_s
                        .arg(rows)
                        .arg(qlonglong(LXW_ROW_MAX)));
    }
    lxw_row_t r = 0;
    QString tooLong;
    auto put = [&](const QStringList &cells, lxw_format *format) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QString &cell = cells.at(c);
            lxw_error written;
            if (isPlainNumber(cell))
                written = worksheet_write_number(sheet, r, lxw_col_t(c), cell.toDouble(), format);
            else
                written = worksheet_write_string(sheet, r, lxw_col_t(c), cell.toUtf8().constData(),
                                                 format);
            if (written != LXW_NO_ERROR && tooLong.isEmpty())
                tooLong = u"%1. satırın %2. hücresi: %3"_s.arg(r + 1).arg(c + 1).arg(
                    QString::fromUtf8(lxw_strerror(written)));
        }
        ++r;
    };
    for (const QString &line : report.heading)
        put({line}, bold);
    put(report.columnHeads, bold);
    for (const ReportLine &line : report.lines())
        put(line.cells, line.kind == ReportLine::Kind::Detail ? nullptr : bold);
    if (!tooLong.isEmpty()) {
        workbook_close(workbook);
        return fail(
            u"Rapor Excel'e yazılamadı (bir hücrede en çok 32.767 harf olur), %1"_s.arg(tooLong));
    }

    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        return fail(u"Çalışma kitabı yazılamadı: %1"_s.arg(QString::fromUtf8(lxw_strerror(closed))));
    QFile file(folder.filePath(u"rapor.xlsx"_s));
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"Çalışma kitabı okunamadı: %1"_s.arg(file.errorString()));
    return ExportText::writeAll(device, file.readAll(), error);
}

} // namespace XlsxExport
