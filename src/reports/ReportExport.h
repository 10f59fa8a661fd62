#pragma once

#include "PreparedReport.h"
#include "Progress.h"

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// The export formats of a prepared report, chosen by the file's suffix.
namespace ReportExport {

enum class Format { Pdf, Xlsx, Rtf, Html, Csv, Bmp, Jpeg };

inline constexpr Format allFormats[] = {Format::Pdf, Format::Xlsx, Format::Rtf, Format::Html,
                                        Format::Csv, Format::Bmp,  Format::Jpeg};

// ".pdf", ".xlsx", ".rtf", ".html"/".htm", ".csv", ".bmp", ".jpg"/".jpeg", in any case.
std::optional<Format> formatOf(const QString &fileName);
QString suffixOf(Format format);
// A file dialog's filter, e.g. "PDF dosyası (*.pdf)".
QString filterOf(Format format);
// True for the images, which take one file per page.
bool isImage(Format format);

// Writes a document format (all but the images) to `device`, open for writing.
// The PDF tells `progress` page by page; the others are quick.
bool write(Format format, const PreparedReport &report, QIODevice &device, QString *error = nullptr,
           const Progress &progress = {});
// Writes page `page` as a BMP or JPEG image to `device`.
bool writePage(Format format, const PreparedReport &report, qsizetype page, QIODevice &device,
               QString *error = nullptr);

// The files an export to `fileName` writes: the name itself, or for images of several pages
// "name-1.bmp", "name-2.bmp" and so on.
QStringList fileNames(const QString &fileName, Format format, qsizetype pageCount);
// Exports to `fileName` in the format of its suffix. Each file appears whole or not at all; on
// failure `error` says in Turkish which file or folder could not be written and why.
bool writeFile(const PreparedReport &report, const QString &fileName, QString *error = nullptr,
               const Progress &progress = {});

} // namespace ReportExport
