/*
 * Checks that portraits are cut down to at most 50 by 50 pixels while decoding and that pictures
 * over 24,000,000 pixels are refused. Picture builds the input bytes in memory, Portrait::Decode
 * turns them into an image, and Portrait::EncodePng writes that image back so the size can be
 * compared again. Refusal shows as a null image, which EncodePng turns into empty bytes. The last
 * test goes through a real file in a temporary directory.
 */
#include "model/Portrait.h"

#include <QBuffer>
#include <QtTest>

namespace {
// A plain grey picture of that size, as PNG or JPEG bytes.
QByteArray Picture(QSize size, const char* format)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(128);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save gives empty bytes, which the size test catches before it decodes them.
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}
} // namespace

class PortraitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesToTheShownSizeAtMost_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("small stays as it is") << QSize(40, 30) << QByteArray("PNG") << QSize(40, 30);
        QTest::newRow("the sample service's picture") << QSize(64, 64) << QByteArray("PNG") << QSize(50, 50);
        // Both sides scale by the same factor and the fraction is dropped: 3000 * 50 / 4000 = 37.5
        // gives 37.
        QTest::newRow("camera PNG") << QSize(4000, 3000) << QByteArray("PNG") << QSize(50, 37);
        QTest::newRow("camera JPEG, upright") << QSize(3000, 4000) << QByteArray("JPEG") << QSize(37, 50);
        // The short side would scale to 0.01, yet one pixel is kept so that the image is not null.
        QTest::newRow("a line") << QSize(5000, 1) << QByteArray("PNG") << QSize(50, 1);
        QTest::newRow("just under the cap") << QSize(6000, 4000) << QByteArray("PNG") << QSize(50, 33);
    }
    void decodesToTheShownSizeAtMost()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(QSize, kept);
        const QByteArray bytes = Picture(size, format.constData());
        QVERIFY(!bytes.isEmpty());
        const QImage picture = Portrait::Decode(bytes);
        QCOMPARE(picture.size(), kept);
        QVERIFY(picture.sizeInBytes() <= 200 * 1024);
        const QImage saved = QImage::fromData(Portrait::EncodePng(picture), "PNG");
        QCOMPARE(saved.size(), kept);
    }

    // Qt itself would decode these (far below its own allocation limit): the header alone refuses them.
    void refusesPicturesOverThePixelCapAndWhatIsNoPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("one row over the cap") << Picture(QSize(6000, 4001), "PNG");
        QTest::newRow("a long strip") << Picture(QSize(100000, 241), "PNG");
        QTest::newRow("no picture") << QByteArray(2000, 'x');
        QTest::newRow("empty") << QByteArray();
        QByteArray cut = Picture(QSize(200, 200), "PNG");
        // The PNG signature and IHDR chunk take 33 bytes, so 40 leave the size readable but no
        // pixel data.
        cut.truncate(40);
        QTest::newRow("cut after the header") << cut;
    }
    void refusesPicturesOverThePixelCapAndWhatIsNoPicture()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(Portrait::Decode(bytes).isNull());
        QVERIFY(Portrait::EncodePng(Portrait::Decode(bytes)).isEmpty());
    }

    void readsAPortraitFileScaledAndAMissingOneAsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("portrait.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Picture(QSize(2000, 2000), "PNG"));
        // Closing flushes the bytes to disk before Read opens the path.
        file.close();
        QCOMPARE(Portrait::Read(path).size(), QSize(50, 50));
        QVERIFY(Portrait::Read(dir.filePath("missing.png")).isNull());
    }
};

QTEST_MAIN(PortraitTest)
#include "tst_portrait.moc"
