/*
 * Decodes pictures from a device, bytes or a file into images of at most 50 x 50, and encodes them
 * as PNG. The byte and file readers only open a device for the first Decode.
 */
#include "model/Portrait.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

QImage Portrait::Decode(QIODevice& device)
{
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The product is taken in 64 bits, as two large int sides could overflow.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > MaxPixels)
        return {};
    // 4000 x 3000 becomes 50 x 37; 5000 x 20 would become 50 x 0, which expandedTo raises to 50 x
    // 1.
    if (size.width() > ShownSize.width() || size.height() > ShownSize.height())
        // The decoder scales as it reads (a JPEG in its transform), so the full picture is never held.
        reader.setScaledSize(size.scaled(ShownSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage picture;
    if (!reader.read(&picture))
        return {};
    return picture;
}

QImage Portrait::Decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return Decode(buffer);
}

QImage Portrait::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Decode(file);
}

QByteArray Portrait::EncodePng(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return {};
    return png;
}
