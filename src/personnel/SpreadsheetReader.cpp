/*
 * Turns the bytes of a spreadsheet file into a table, checking the byte count and the archive's
 * limits before any part is unpacked, then choosing the reader by the parts found. A problem noted
 * about a single cell rejects the whole file.
 */
#include "SpreadsheetReader.h"

#include "OdsReader.h"
#include "SheetTable.h"
#include "XlsxReader.h"
#include "ZipLimits.h"
#include "ZipParts.h"

using namespace Qt::StringLiterals;

namespace SpreadsheetReader {

std::optional<ImportTable> read(QByteArrayView data, const ImportLimits &limits, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const QString notReadable = SheetTable::notReadableText();
    // The shift divides by 1048576, so a limit of 5242880 bytes is shown as 5 MB.
    if (data.size() > limits.fileBytes)
        return fail(u"Dosya çok büyük: en çok %1 MB okunabilir."_s.arg(limits.fileBytes >> 20));
    if (!ZipLimits::check(data, limits.unpackedBytes, error))
        return std::nullopt;
    const ZipParts parts(data);
    if (!parts.isOpen())
        return fail(notReadable);
    // A workbook lists its parts' types; an OpenDocument file names its kind in "mimetype"
    // (a file some program wrote without one is taken by its content).
    SheetTable sheet(limits);
    QString problem;
    const std::optional<QByteArray> mimetype = parts.read(u"mimetype"_s);
    // This part decides first, whatever "mimetype" says; that text is compared only when this one
    // is absent.
    if (!parts.find(u"[Content_Types].xml"_s).isEmpty()) {
        if (!XlsxReader::read(parts, sheet, &problem))
            return fail(problem);
    } else if (mimetype ? mimetype->trimmed() == "application/vnd.oasis.opendocument.spreadsheet"
                        : !parts.find(u"content.xml"_s).isEmpty()) {
        if (!OdsReader::read(parts, sheet, &problem))
            return fail(problem);
    } else {
        return fail(notReadable);
    }
    if (!sheet.problem().isEmpty())
        return fail(sheet.problem());
    return sheet.take();
}

} // namespace SpreadsheetReader
