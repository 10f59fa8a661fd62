#pragma once

#include <QString>

// Makes the 200-pixel-wide bitmap of a person's photograph: reads the JPEG `fileName`, scales it
// to 200 pixels wide and source height × 200 ÷ source width high (rounded toward zero), and saves
// it as a BMP file beside the source. The new name is the file name with every "jpg" replaced by
// "bmp", letter case ignored; a name without "jpg" gets ".bmp" appended, so the source is never
// overwritten. Returns the new file's name, or an empty string when the image cannot be read or
// the bitmap cannot be written (then `error`, when given, says why in Turkish).
QString JpegToThumbnailBitmap(const QString &fileName, QString *error = nullptr);

// The name JpegToThumbnailBitmap saves under. Only the file's own name is rewritten: a folder
// called "jpg" elsewhere in the path stays as it is.
QString thumbnailBitmapName(const QString &fileName);
