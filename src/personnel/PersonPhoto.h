#pragma once

#include <QByteArray>
#include <QString>

// The rules by which a picture file becomes a person's photograph: which files are taken, and
// the 200-pixel-wide bitmap made of them. The chosen file is never changed.
namespace PersonPhoto {

enum class Kind {
    Ignored, // any other extension: nothing happens
    Jpeg,    // ".jpg" or ".JPG"
    Bitmap,  // ".bmp"
};

struct Loaded
{
    enum class Status { Ignored, Loaded, Failed };
    Status status = Status::Ignored;
    QByteArray bitmap; // the photograph as a Windows bitmap, the bytes stored in KART.RESIM
    QString error;     // why it failed, in Turkish
};

// The picture dialog's title and its filter, in the form a Qt file dialog takes.
QString dialogTitle();
QString fileFilter();

// By the extension, compared exactly.
Kind kindOf(const QString &fileName);

// The photograph made of `fileName`. A JPEG goes through JpegToThumbnailBitmap and one pass of
// JPEG compression at quality 40; a bitmap through the same pass and is then stretched to 200
// pixels wide. Any other file is ignored.
Loaded load(const QString &fileName);

} // namespace PersonPhoto
