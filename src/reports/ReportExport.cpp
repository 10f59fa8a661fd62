/*
 * Turns a prepared report into files on disk, the format being picked by the file's suffix. A
 * document format goes out as one file through write, an image format as one file per page through
 * writePage, with the names coming from fileNames. Both routes pass through writeOne, which puts a
 * QSaveFile between the exporter and the target. Errors travel upwards as false plus a Turkish
 * text, and writeOne adds the file name to the exporter's reason.
 */
#include "ReportExport.h"

#include "CsvExport.h"
#include "HtmlExport.h"
#include "ReportRenderer.h"
#include "RtfExport.h"
#include "XlsxExport.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace ReportExport {

namespace {

// Returns false so that a caller can set the message and leave in one statement; a null `error`
// drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Pages as images at a resolution that keeps 8-point text readable.
constexpr int imageDpi = 150;

// Runs open, write and commit in that order. `writeTo` gets the open device and a string of its
// own for the reason, so the exporters need not know the file's name.
bool writeOne(const QString &fileName, QString *error,
              const std::function<bool(QIODevice &, QString *)> &writeTo)
{
    const QFileInfo info(fileName);
    QSaveFile file(fileName);
    // QSaveFile puts its temporary file beside the target, which is why this message names the
    // folder.
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error,
                    u"\"%1\" klasörüne yazılamıyor, dosya kaydedilmedi: %2"_s
                        .arg(QDir::toNativeSeparators(info.absolutePath()), file.errorString()));
    }
    QString reason;
    if (!writeTo(file, &reason)) {
        // Gives up the temporary file, so a file already standing under this name keeps its old
        // content.
        file.cancelWriting();
        return fail(error, u"\"%1\" dosyası yazılamadı: %2"_s.arg(info.fileName(), reason));
    }
    // The target is replaced here. Buffered data is flushed at this point too, so a full disk may
    // show up only now and the result has to be checked.
    if (!file.commit()) {
        return fail(error,
                    u"\"%1\" dosyası kaydedilemedi: %2"_s.arg(QDir::toNativeSeparators(fileName),
                                                              file.errorString()));
    }
    return true;
}

} // namespace

std::optional<Format> formatOf(const QString &fileName)
{
    // Takes the part after the last dot: "rapor.mart.PDF" gives "pdf". A name without a suffix
    // gives an empty text, which matches no format.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // "htm" and "jpeg" are second spellings that suffixOf does not return, so the loop below would
    // miss them.
    if (suffix == u"htm"_s)
        return Format::Html;
    if (suffix == u"jpeg"_s)
        return Format::Jpeg;
    for (const Format format : allFormats) {
        if (suffixOf(format) == suffix)
            return format;
    }
    return std::nullopt;
}

// formatOf compares a lower-cased suffix with these texts, so they have to stay in lower case and
// without the dot.
QString suffixOf(Format format)
{
    switch (format) {
    case Format::Pdf:
        return u"pdf"_s;
    case Format::Xlsx:
        return u"xlsx"_s;
    case Format::Rtf:
        return u"rtf"_s;
    case Format::Html:
        return u"html"_s;
    case Format::Csv:
        return u"csv"_s;
    case Format::Bmp:
        return u"bmp"_s;
    case Format::Jpeg:
        return u"jpg"_s;
    }
    return QString();
}

// The patterns in brackets have to be suffixes that formatOf accepts, or a file picked through the
// dialog is refused by writeFile.
QString filterOf(Format format)
{
    switch (format) {
    case Format::Pdf:
        return u"PDF dosyası (*.pdf)"_s;
    case Format::Xlsx:
        return u"Excel çalışma kitabı (*.xlsx)"_s;
    case Format::Rtf:
        return u"RTF belgesi (*.rtf)"_s;
    case Format::Html:
        return u"HTML sayfası (*.html *.htm)"_s;
    case Format::Csv:
        return u"CSV dosyası, \";\" ayraçlı (*.csv)"_s;
    case Format::Bmp:
        return u"BMP resmi, sayfa başına bir dosya (*.bmp)"_s;
    case Format::Jpeg:
        return u"JPEG resmi, sayfa başına bir dosya (*.jpg *.jpeg)"_s;
    }
    return QString();
}

bool isImage(Format format)
{
    return format == Format::Bmp || format == Format::Jpeg;
}

bool write(Format format, const PreparedReport &report, QIODevice &device, QString *error,
           const Progress &progress)
{
    switch (format) {
    case Format::Pdf:
        return ReportRenderer::writePdf(report.pages, device, error, progress);
    case Format::Xlsx:
        return XlsxExport::write(report, device, error);
    case Format::Rtf:
        return RtfExport::write(report, device, error);
    case Format::Html:
        return HtmlExport::write(report, device, error);
    case Format::Csv:
        return CsvExport::write(report, device, error);
    case Format::Bmp:
    case Format::Jpeg:
        // Images leave the switch and end in the failure below, because one device holds one
        // picture; writePage is their way in.
        break;
    }
    return fail(error, u"Resimler sayfa sayfa yazılır."_s);
}

bool writePage(Format format, const PreparedReport &report, qsizetype page, QIODevice &device,
               QString *error)
{
    if (!isImage(format))
        return fail(error, u"Bu biçim sayfa sayfa yazılmaz."_s);
    // `page` counts from 0 but the message from 1: asking for page 3 of a three-page report says
    // that page 4 is missing.
    if (page < 0 || page >= report.pages.size())
        return fail(error, u"Raporda %1. sayfa yok."_s.arg(page + 1));
    QImageWriter writer(&device, format == Format::Bmp ? "bmp" : "jpg");
    // The scale runs from 0 to 100; BMP has no such setting here.
    if (format == Format::Jpeg)
        writer.setQuality(90);
    if (!writer.write(ReportRenderer::toImage(report.pages.at(page), imageDpi)))
        return fail(error, writer.errorString());
    return true;
}

QStringList fileNames(const QString &fileName, Format format, qsizetype pageCount)
{
    // A page count of 0 also gives one name. writeFile then asks writePage for page 0, which
    // fails, so an empty report ends in an error instead of a silent success.
    if (!isImage(format) || pageCount <= 1)
        return {fileName};
    const QFileInfo info(fileName);
    // completeBaseName drops just the last suffix, so "rapor.mart.bmp" keeps "rapor.mart" as its
    // stem.
    const QString stem = info.path() + u'/' + info.completeBaseName();
    QStringList names;
    for (qsizetype i = 1; i <= pageCount; ++i)
        names.append(u"%1-%2.%3"_s.arg(stem).arg(i).arg(info.suffix()));
    return names;
}

bool writeFile(const PreparedReport &report, const QString &fileName, QString *error,
               const Progress &progress)
{
    const std::optional<Format> format = formatOf(fileName);
    if (!format) {
        return fail(error, u"\"%1\" için dışa aktarma biçimi bilinmiyor. Dosya adı .pdf, .xlsx, "
                           u".rtf, .html, .csv, .bmp ya da .jpg ile bitmeli."_s.arg(
                               QFileInfo(fileName).fileName()));
    }
    if (!isImage(*format)) {
        return writeOne(fileName, error, [&](QIODevice &device, QString *reason) {
            return write(*format, report, device, reason, progress);
        });
    }
    const QStringList names = fileNames(fileName, *format, report.pages.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Name i belongs to page i. The first page that fails ends the export; the pages before it
        // are already committed and stay on disk.
        const bool written = writeOne(names.at(i), error, [&](QIODevice &device, QString *reason) {
            return writePage(*format, report, i, device, reason);
        });
        if (!written)
            return false;
        progress.report(i + 1, names.size());
    }
    return true;
}

} // namespace ReportExport
