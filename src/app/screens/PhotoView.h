#pragma once

#include <QLabel>

// The photograph of the current passage's person, stretched to its fixed size of 239 × 148.
class PhotoView : public QLabel
{
    Q_OBJECT
public:
    explicit PhotoView(QWidget *parent = nullptr);

    // Shows JPEG or BMP bytes; anything that is not a readable image leaves the view empty.
    void showPhoto(const QByteArray &bytes);
    bool hasPhoto() const { return !pixmap().isNull(); }
};
