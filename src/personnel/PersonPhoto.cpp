/*
 * Turns a chosen JPEG or BMP file into the BMP bytes that are stored as a photograph. load() picks
 * the path by file extension and turns oversized files away before their content is read. Both
 * paths send the pixels once through JPEG compression in memory and end in finished(), which
 * encodes the bitmap. Failures inside travel as null images or empty values until a loader makes
 * them a Failed result with a Turkish text. Nothing is kept between calls.
 */
#include "PersonPhoto.h"

#include "JpegToThumbnailBitmap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace PersonPhoto {

namespace {

// Applied to bitmaps only; a JPEG keeps the size JpegToThumbnailBitmap gave it.
constexpr int kWidth = 200;
constexpr int kQuality = 40;
// A photograph is a few hundred kilobytes; a bigger file is not read into memory at all.
constexpr qint64 kLargestFile = 32 * 1024 * 1024;

// Encodes and decodes in memory, so the loss of kQuality ends up in the pixels. The result is a
// null image if either half fails.
QImage throughJpeg(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", kQuality))
        return QImage();
    return QImage::fromData(jpeg, "JPG");
}

QByteArray bitmapBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return QByteArray();
    return bytes;
}

Loaded failed(const QString &text)
{
    return {Loaded::Status::Failed, QByteArray(), text};
}

// Takes a null image too, so loadJpeg() can hand over the result of throughJpeg() unchecked.
Loaded finished(const QImage &image, const QString &fileName)
{
    const QByteArray bytes = image.isNull() ? QByteArray() : bitmapBytes(image);
    if (bytes.isEmpty())
        return failed(u"Resim işlenemedi: %1"_s.arg(fileName));
    return {Loaded::Status::Loaded, bytes, QString()};
}

QImage readImage(const QString &fileName, const char *format, QString *error)
{
    QImageReader reader(fileName, format);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull())
        *error = u"Resim okunamadı: %1 (%2)"_s.arg(fileName, reader.errorString());
    return image;
}

Loaded loadJpeg(const QString &fileName)
{
    // The thumbnail bitmap is made from a copy in a folder of our own: beside the chosen file it
    // would overwrite a bitmap of the same name that the operator keeps there.
    QTemporaryDir work;
    // `work` deletes its folder on return, with the copy and the bitmap made from it, so the
    // thumbnail has to be read into memory before that.
    const QString copy = work.filePath(QFileInfo(fileName).fileName());
    if (!work.isValid() || !QFile::copy(fileName, copy))
        return failed(u"Resim okunamadı: %1"_s.arg(fileName));
    QString error;
    const QString bitmapFile = JpegToThumbnailBitmap(copy, &error);
    // The message may name the temporary copy; the operator should see the path that was chosen.
    if (bitmapFile.isEmpty())
        return failed(error.replace(copy, fileName));
    const QImage thumbnail = readImage(bitmapFile, "BMP", &error);
    if (thumbnail.isNull())
        return failed(error);
    return finished(throughJpeg(thumbnail), fileName);
}

Loaded loadBitmap(const QString &fileName)
{
    QString error;
    const QImage source = readImage(fileName, "BMP", &error);
    if (source.isNull())
        return failed(error);
    const QImage passed = throughJpeg(source);
    // Must come before the height is worked out: a null image has width 0 and the division would
    // fail.
    if (passed.isNull())
        return failed(u"Resim işlenemedi: %1"_s.arg(fileName));
    // Rounded toward zero like the integer division it stands for; at least one row.
    const int height = std::max(1, int(qint64(passed.height()) * kWidth / passed.width()));
    // 640 by 480 becomes 200 by 150; 1000 by 3 gives 600 / 1000 = 0 rows, raised to 1. The height
    // already carries the proportions, so the scaling need not keep them.
    return finished(passed.scaled(kWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                    fileName);
}

} // namespace

QString dialogTitle()
{
    return u"Resim Seç"_s;
}

QString fileFilter()
{
    return u"Resim Seç JPG (*.jpg);;Resim Seç BMP (*.bmp)"_s;
}

// "a.JPG" is a Jpeg, while "a.Jpg" and "a.BMP" are Ignored.
Kind kindOf(const QString &fileName)
{
    if (fileName.endsWith(u".jpg"_s) || fileName.endsWith(u".JPG"_s))
        return Kind::Jpeg;
    if (fileName.endsWith(u".bmp"_s))
        return Kind::Bitmap;
    return Kind::Ignored;
}

Loaded load(const QString &fileName)
{
    const Kind kind = kindOf(fileName);
    // Only kinds that would be read are measured, so a huge file of another type stays Ignored
    // instead of Failed. Exactly 32 MB still passes.
    if (kind != Kind::Ignored && QFileInfo(fileName).size() > kLargestFile)
        return failed(
            u"Resim dosyası çok büyük (en fazla %1 MB): %2"_s.arg(kLargestFile / (1024 * 1024))
                .arg(fileName));
    switch (kind) {
    case Kind::Jpeg:
        return loadJpeg(fileName);
    case Kind::Bitmap:
        return loadBitmap(fileName);
    case Kind::Ignored:
        break;
    }
    return {};
}

} // namespace PersonPhoto
