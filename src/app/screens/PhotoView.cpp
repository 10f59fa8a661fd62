/*
 * Decodes image bytes and shows them scaled to a fixed-size label; bytes that do not decode clear
 * the previous picture, so hasPhoto() then gives false.
 */
#include "PhotoView.h"

#include <QImage>
#include <QPixmap>

using namespace Qt::StringLiterals;

PhotoView::PhotoView(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(u"photoView"_s);
    setFixedSize(239, 148);
    setScaledContents(true);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
}

void PhotoView::showPhoto(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(image));
}
