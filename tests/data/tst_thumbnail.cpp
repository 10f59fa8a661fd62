/*
 * Makes small JPEG files in a temporary folder and checks the bitmap that JpegToThumbnailBitmap()
 * writes beside them: 200 pixels wide, with the height in proportion. The function returns the new
 * path, or an empty string and an error text. How the name is formed is also tested without
 * pictures, through thumbnailBitmapName().
 */
#include "JpegToThumbnailBitmap.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestThumbnail : public QObject
{
    Q_OBJECT
private slots:
    void sizeAndName_data();
    void sizeAndName();
    void unreadableImageGivesNoFile();
    void bitmapName_data();
    void bitmapName();
};

namespace {

// A JPEG of the given size, left half red and right half blue, so the scaling can be seen.
QString writeJpeg(const QString &path, int width, int height)
{
    // The format is passed to save() outright, so the ending of the name does not decide it. The
    // quality of 95 keeps both colours strong enough for the later checks against 200.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    if (!image.save(path, "JPG", 95))
        return QString();
    return path;
}

} // namespace

void TestThumbnail::sizeAndName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QString>("bitmap");
    QTest::addColumn<QSize>("size");
    QTest::newRow("400x300") << u"foto.jpg"_s << QSize(400, 300) << u"foto.bmp"_s
                             << QSize(200, 150);
    // 100 * 200 / 333 is about 60.06, which gives 60 rows.
    QTest::newRow("333x100 rounds down")
        << u"b.jpg"_s << QSize(333, 100) << u"b.bmp"_s << QSize(200, 60);
    QTest::newRow("upper case JPG")
        << u"a.JPG"_s << QSize(400, 300) << u"a.bmp"_s << QSize(200, 150);
    // The width becomes 200 even if that enlarges the picture: 80 * 200 / 50 = 320.
    QTest::newRow("small picture grows")
        << u"k.jpg"_s << QSize(50, 80) << u"k.bmp"_s << QSize(200, 320);
    // "jpeg" does not contain "jpg", so nothing is replaced and ".bmp" is added at the end.
    QTest::newRow("name without jpg")
        << u"resim.jpeg"_s << QSize(400, 300) << u"resim.jpeg.bmp"_s << QSize(200, 150);
    // 4 * 200 / 1000 is 0.8, which would round down to no rows at all; the height is held at 1.
    QTest::newRow("very wide keeps one row")
        << u"w.jpg"_s << QSize(1000, 4) << u"w.bmp"_s << QSize(200, 1);
}

void TestThumbnail::sizeAndName()
{
    QFETCH(QString, name);
    QFETCH(QSize, source);
    QFETCH(QString, bitmap);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString path = writeJpeg(dir.filePath(name), source.width(), source.height());
    QVERIFY(!path.isEmpty());
    // Read before the conversion, to be compared after it. The file is closed when the lambda
    // returns.
    const QByteArray sourceBytes = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    QString error;
    const QString made = JpegToThumbnailBitmap(path, &error);
    QCOMPARE(made, dir.filePath(bitmap));
    QVERIFY(error.isEmpty());

    QImageReader reader(made);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    // Stretched, not cropped: red on the left edge, blue on the right.
    QVERIFY(qRed(image.pixel(2, image.height() / 2)) > 200);
    // Both samples lie two pixels in from their edge, at x = 2 and x = 197. For the picture with
    // one row, height / 2 is 0, its only row.
    QVERIFY(qBlue(image.pixel(image.width() - 3, image.height() / 2)) > 200);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), sourceBytes); // the source is never touched
}

void TestThumbnail::unreadableImageGivesNoFile()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"bozuk.jpg"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The name ends in .jpg but the content cannot be decoded, so the failure comes from reading
    // the picture and not from a missing file.
    f.write("not a picture");
    f.close();
    QString error;
    QCOMPARE(JpegToThumbnailBitmap(f.fileName(), &error), QString());
    QVERIFY2(error.startsWith(u"Resim okunamadı"_s), qPrintable(error));
    QVERIFY(!QFileInfo::exists(dir.filePath(u"bozuk.bmp"_s)));
}

void TestThumbnail::bitmapName_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("bitmap");
    QTest::newRow("every jpg, any case") << u"/p/aJpGbjpg.JPG"_s << u"/p/abmpbbmp.bmp"_s;
    // Only the part after the last slash changes. A replaced folder name would lead to /foto/bmp,
    // which need not exist.
    QTest::newRow("folder named jpg stays") << u"/foto/jpg/a.jpg"_s << u"/foto/jpg/a.bmp"_s;
    QTest::newRow("no jpg") << u"/p/a.png"_s << u"/p/a.png.bmp"_s;
    QTest::newRow("relative") << u"a.jpg"_s << u"a.bmp"_s;
}

void TestThumbnail::bitmapName()
{
    QFETCH(QString, source);
    QFETCH(QString, bitmap);
    QCOMPARE(thumbnailBitmapName(source), bitmap);
}

// QImage works without a GUI application, so a core application is enough.
QTEST_GUILESS_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
