/*
 * Decodes a picture, scales it to a fixed width and saves it as BMP under the name
 * thumbnailBitmapName derives. Each failure goes through one helper that fills `error` and returns
 * an empty name.
 */
#include "JpegToThumbnailBitmap.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString thumbnailBitmapName(const QString &fileName)
{
    const QFileInfo info(fileName);
    QString name = info.fileName();
    static const QRegularExpression jpg(u"jpg"_s, QRegularExpression::CaseInsensitiveOption);
    if (name.contains(jpg))
        name.replace(jpg, u"bmp"_s);
    else
        name += u".bmp"_s;
    // The folder is cut off by length and kept as typed: "jpg/a.JPG" keeps "jpg/" and becomes
    // "jpg/a.bmp".
    const QString folder = fileName.left(fileName.size() - info.fileName().size());
    return folder + name;
}

QString JpegToThumbnailBitmap(const QString &fileName, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QString();
    };
    QImageReader reader(fileName);
    // Orientation marks in the file are ignored, so width and height are those of the stored
    // pixels.
    reader.setAutoTransform(false);
    const QImage source = reader.read();
    if (source.isNull())
        return fail(u"Resim okunamadı: %1 (%2)"_s.arg(fileName, reader.errorString()));

    // A 1600 by 1200 picture gets 150 rows; 1000 by 3 would get 0 and is raised to 1.
    constexpr int width = 200;
    // Rounded toward zero like the integer division it stands for; a very wide picture still
    // keeps one row.
    const int height = std::max(1, int(qint64(source.height()) * width / source.width()));
    const QImage bitmap = source.convertToFormat(QImage::Format_RGB32)
                              .scaled(width, height, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    const QString target = thumbnailBitmapName(fileName);
    // Compared before saving, since save would replace the source.
    if (QFileInfo(target) == QFileInfo(fileName) || !bitmap.save(target, "BMP"))
        return fail(u"Resim dosyası yazılamadı: %1"_s.arg(target));
    return target;
}
