/*
 * Checks PersonPhoto::load against files that the tests write themselves into temporary folders. A
 * picture that loads must come back as BMP bytes 200 pixels wide with its proportions kept, while
 * the source file, a neighbouring bitmap and the folder listing stay as they were. load_data
 * supplies the names, formats and sizes that load runs through row by row. Two further tests cover
 * content that is not a picture and a file above the size limit.
 */
#include "PersonPhoto.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Test data columns are stored by metatype, so the enum has to be one before addColumn and QFETCH
// can carry it.
Q_DECLARE_METATYPE(PersonPhoto::Loaded::Status)

class TestPersonPhoto : public QObject
{
    Q_OBJECT
private slots:
    void dialogTexts();
    void load_data();
    void load();
    void unreadableFileFails();
    void hugeFileIsNotRead();

private:
    // Shared by the test functions and removed with the test object, so a name written by one test
    // is still there for the next.
    QTemporaryDir m_dir;
};

namespace {

// Left half red, right half blue, so that a stretch keeps the halves where they were.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// SHA-256 of the whole file, or an empty array if it cannot be opened. A file that vanished during
// load therefore differs from its earlier digest.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

void TestPersonPhoto::dialogTexts()
{
    QCOMPARE(PersonPhoto::dialogTitle(), u"Resim Seç"_s);
    QCOMPARE(PersonPhoto::fileFilter(), u"Resim Seç JPG (*.jpg);;Resim Seç BMP (*.bmp)"_s);
}

void TestPersonPhoto::load_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<PersonPhoto::Loaded::Status>("status");
    QTest::addColumn<QSize>("photo");
    using S = PersonPhoto::Loaded::Status;
    // Height follows from the fixed width of 200: 300 * 200 / 400 = 150.
    QTest::newRow(".jpg 400x300") << u"foto.jpg"_s << QByteArray("JPG") << QSize(400, 300)
                                  << S::Loaded << QSize(200, 150);
    QTest::newRow(".JPG loads too")
        << u"FOTO.JPG"_s << QByteArray("JPG") << QSize(400, 300) << S::Loaded << QSize(200, 150);
    // 101 * 200 / 300 is 67.33, which gives 67.
    QTest::newRow("odd height rounds down")
        << u"dar.jpg"_s << QByteArray("JPG") << QSize(300, 101) << S::Loaded << QSize(200, 67);
    QTest::newRow(".bmp 100x80 grows")
        << u"foto.bmp"_s << QByteArray("BMP") << QSize(100, 80) << S::Loaded << QSize(200, 160);
    QTest::newRow(".bmp 640x480") << u"büyük.bmp"_s << QByteArray("BMP") << QSize(640, 480)
                                  << S::Loaded << QSize(200, 150);
    // From here on the files hold valid pictures, so it is the spelling of the suffix alone that
    // makes load ignore them: .jpg, .JPG and .bmp are taken, .BMP, .Bmp and .Jpg are not.
    QTest::newRow(".BMP does nothing")
        << u"FOTO.BMP"_s << QByteArray("BMP") << QSize(400, 300) << S::Ignored << QSize();
    QTest::newRow(".Bmp does nothing")
        << u"foto.Bmp"_s << QByteArray("BMP") << QSize(400, 300) << S::Ignored << QSize();
    QTest::newRow(".jpeg does nothing")
        << u"foto.jpeg"_s << QByteArray("JPG") << QSize(400, 300) << S::Ignored << QSize();
    QTest::newRow(".Jpg does nothing")
        << u"foto.Jpg"_s << QByteArray("JPG") << QSize(400, 300) << S::Ignored << QSize();
    QTest::newRow(".png does nothing")
        << u"foto.png"_s << QByteArray("PNG") << QSize(400, 300) << S::Ignored << QSize();
}

void TestPersonPhoto::load()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, source);
    QFETCH(PersonPhoto::Loaded::Status, status);
    QFETCH(QSize, photo);
    // A folder of its own for each row, since the rows reuse names such as foto.bmp and the
    // listing below must show this row's files only.
    QTemporaryDir folder(m_dir.filePath(u"XXXXXX"_s));
    const QString path = folder.filePath(name);
    // The format is given explicitly, so the content does not depend on the suffix under test.
    QVERIFY(halves(source.width(), source.height()).save(path, format.constData(), 95));
    // A bitmap of the operator's that JpegToThumbnailBitmap's name would hit.
    const QString neighbour = folder.filePath(u"foto.bmp"_s);
    // In the row that loads foto.bmp the neighbour is the source itself, and writing it again
    // would replace the 100x80 picture with a 10x10 one.
    if (!QFile::exists(neighbour))
        QVERIFY(halves(10, 10).save(neighbour, "BMP"));
    const QByteArray before = digest(path);
    const QByteArray neighbourBefore = digest(neighbour);
    // Taken after the neighbour is written, so that any difference later comes from load.
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files);

    const PersonPhoto::Loaded loaded = PersonPhoto::load(path);
    QCOMPARE(loaded.status, status);
    QVERIFY2(loaded.error.isEmpty(), qPrintable(loaded.error));
    QCOMPARE(digest(path), before);
    QCOMPARE(digest(neighbour), neighbourBefore);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), filesBefore);
    // Ignored rows end here: they carry no error and no bytes, and their expected size is the
    // invalid QSize().
    if (status != PersonPhoto::Loaded::Status::Loaded) {
        QVERIFY(loaded.bitmap.isEmpty());
        return;
    }
    QBuffer bytes;
    bytes.setData(loaded.bitmap);
    QImageReader reader(&bytes);
    // The buffer has no file name, so the format is recognised from the bytes themselves.
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), photo);
    // Stretched, not cropped: red stays left, blue right, after the lossy pass.
    QVERIFY(qRed(image.pixel(10, photo.height() / 2)) > 200);
    // The picture is 200 wide, so x is 190 here and 10 above, both far from the colour edge at
    // 100. The limit of 200 out of 255 leaves room for JPEG loss.
    QVERIFY(qBlue(image.pixel(photo.width() - 10, photo.height() / 2)) > 200);
}

void TestPersonPhoto::unreadableFileFails()
{
    // The .jpg has to come first: the second pass creates bozuk.bmp itself, and the last check of
    // the loop needs it absent in the first.
    for (const QString &name : {u"bozuk.jpg"_s, u"bozuk.bmp"_s}) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        const PersonPhoto::Loaded loaded = PersonPhoto::load(path);
        QCOMPARE(loaded.status, PersonPhoto::Loaded::Status::Failed);
        QVERIFY(loaded.bitmap.isEmpty());
        QVERIFY2(loaded.error.startsWith(u"Resim okunamadı: "_s), qPrintable(loaded.error));
        // Has effect in the .jpg pass only, where a failed load must not leave a bitmap of the
        // same base name behind.
        QVERIFY(!QFile::exists(m_dir.filePath(u"bozuk.bmp"_s)) || name.endsWith(u".bmp"_s));
    }
}

void TestPersonPhoto::hugeFileIsNotRead()
{
    // Sparse: the size is there without the disk space.
    const QString path = m_dir.filePath(u"dev.jpg"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 1 MB above the 32 MB that the message names.
    QVERIFY(file.resize(qint64(33) * 1024 * 1024));
    file.close();
    const PersonPhoto::Loaded loaded = PersonPhoto::load(path);
    QCOMPARE(loaded.status, PersonPhoto::Loaded::Status::Failed);
    // The status alone would not do, because a file without picture data fails to decode as well.
    // The text shows that the size was the reason.
    QCOMPARE(loaded.error, u"Resim dosyası çok büyük (en fazla 32 MB): "_s + path);
}

// Runs without a GUI application, which is enough for QImage but would not be for QPixmap.
QTEST_GUILESS_MAIN(TestPersonPhoto)
#include "tst_personphoto.moc"
