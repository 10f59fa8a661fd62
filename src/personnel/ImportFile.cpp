/*
 * Picks the reader for an import file by its suffix and hands it the bytes, passing its result and
 * message on as they are.
 */
#include "ImportFile.h"

#include "CsvReader.h"
#include "SpreadsheetReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ImportFile {

std::optional<ImportTable> read(const QString &path, QString *error, const ImportLimits &limits)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // Lower case lets "Liste.XLSX" through. Only the part after the last dot counts, so
    // "liste.csv.ods" is read as a spreadsheet.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"xlsx"_s && suffix != u"ods"_s && suffix != u"csv"_s)
        return fail(u"Bu dosya türünden personel alınamaz: \"%1\" (.xlsx, .ods, .csv)."_s.arg(
            QDir::toNativeSeparators(path)));
    QFile file(path);
    // isFile() refuses a directory whose name happens to end in one of the suffixes.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(u"Dosya açılamadı: \"%1\"."_s.arg(QDir::toNativeSeparators(path)));
    // One byte past the limit tells a file that is too large without reading all of it.
    const QByteArray data = file.read(limits.fileBytes + 1);
    if (data.size() > limits.fileBytes)
        return fail(u"Dosya çok büyük: en çok %1 MB okunabilir."_s.arg(limits.fileBytes >> 20));
    return suffix == u"csv"_s ? CsvReader::read(data, limits, error)
                              : SpreadsheetReader::read(data, limits, error);
}

// These patterns have to stay in step with the suffixes read() accepts.
QString dialogFilter()
{
    return u"Hesap tabloları (*.xlsx *.ods *.csv)"_s;
}

} // namespace ImportFile
