/*
 * Carries a site's set-up between a JSON file and the database, with one entry point for each
 * direction. Applying runs a size-limited read, then SiteFile::parse, then SiteStore::apply, and
 * each stage starts only when the one before it gave a result. Exporting runs SiteStore::read,
 * then SiteFile::write into a QSaveFile. The stages hand back their reasons as text, which is
 * printed on `err` with exit code 1; results go to `out` with 0.
 */
#include "SiteCommand.h"

#include "DataModule.h"
#include "SiteFile.h"
#include "SiteStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace SiteCommand {

namespace {

// The file's bytes, at most SiteFile::kMaxBytes of them; a bigger file is refused unread.
std::optional<QByteArray> readBounded(const QString &path, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = u"Site dosyası bulunamadı: %1"_s.arg(shown);
        return std::nullopt;
    }
    if (!info.isFile()) {
        *error = u"Site dosyası düz bir dosya değil: %1"_s.arg(shown);
        return std::nullopt;
    }
    // The size is tested twice, before and after the read, and both tests give this one message.
    const auto tooBig = [&] {
        return u"Site dosyası çok büyük: %1 (en çok %2 MB okunur); hiçbir şey kaydedilmedi."_s
            .arg(shown)
            .arg(SiteFile::kMaxBytes / (1024 * 1024));
    };
    if (info.size() > SiteFile::kMaxBytes) {
        *error = tooBig();
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Site dosyası okunamadı: %1 (%2)"_s.arg(shown, file.errorString());
        return std::nullopt;
    }
    // The file may grow between the look and the read.
    QByteArray bytes = file.read(SiteFile::kMaxBytes + 1);
    // The read asks for one byte more than the limit, so a file of exactly kMaxBytes passes and a
    // longer one shows itself without being read to its end.
    if (bytes.size() > SiteFile::kMaxBytes) {
        *error = tooBig();
        return std::nullopt;
    }
    return bytes;
}

} // namespace

int apply(DataModule &dm, const QString &path, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<QByteArray> bytes = readBounded(path, &error);
    if (!bytes) {
        err << error << Qt::endl;
        return 1;
    }
    QStringList errors;
    const std::optional<SiteFile::Site> site = SiteFile::parse(*bytes, &errors);
    SiteStore::Report report;
    // The store is reached only with a fully parsed site. Both stages add to the same `errors`, so
    // the count below fits whichever of them failed.
    if (!site || !SiteStore::apply(dm.database(), *site, &report, &errors)) {
        err << u"Site dosyası uygulanmadı, hiçbir şey kaydedilmedi (%1 hata):"_s.arg(errors.size())
            << Qt::endl;
        for (const QString &line : std::as_const(errors))
            err << line << Qt::endl;
        return 1;
    }
    for (const QString &line : std::as_const(report.lines))
        out << line << Qt::endl;
    for (const SiteStore::SectionReport &s : std::as_const(report.sections))
        out << u"%1: %2 eklendi, %3 değişti, %4 aynı kaldı"_s.arg(s.label)
                   .arg(s.added)
                   .arg(s.changed)
                   .arg(s.same)
            << Qt::endl;
    out << (report.changedAnything() ? u"Site kaydedildi."_s : u"Değişiklik yok."_s) << Qt::endl;
    return 0;
}

int exportTo(DataModule &dm, const QString &path, QTextStream &out, QTextStream &err)
{
    QStringList warnings, errors;
    // Warnings do not stop the export; they are printed first, even when the read then fails.
    const std::optional<SiteFile::Site> site = SiteStore::read(dm.database(), &warnings, &errors);
    for (const QString &line : std::as_const(warnings))
        err << line << Qt::endl;
    if (!site) {
        err << errors.join(u'\n') << Qt::endl;
        return 1;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit(). Any earlier failure
    // returns without a commit, which leaves an existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(SiteFile::write(*site)) < 0
        || !file.commit()) {
        err << u"Site dosyası yazılamadı: %1 (%2)"_s.arg(QDir::toNativeSeparators(path),
                                                         file.errorString())
            << Qt::endl;
        return 1;
    }
    out << u"Site dosyası yazıldı: %1"_s.arg(QDir::toNativeSeparators(path)) << Qt::endl;
    return 0;
}

} // namespace SiteCommand
