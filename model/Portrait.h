#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// A member's portrait as the program keeps it: decoded straight to the size the screens show it at
// (the cards and rows draw it at 50 x 50), never larger, from a picture whose header is checked before
// anything is decoded. Safe on any thread.
namespace Portrait {
// The largest size any screen shows a portrait at.
inline constexpr QSize ShownSize { 50, 50 };
// A picture whose header says more pixels than this is refused undecoded: a camera's 6000 x 4000 still
// passes; larger ones cost seconds and hundreds of MB to decode for a 50-pixel picture.
inline constexpr qint64 MaxPixels = 24'000'000;

// Null for data that is no picture, a picture over MaxPixels or one that fails to decode.
QImage Decode(QIODevice& device);
QImage Decode(const QByteArray& bytes);
// The portrait file at path; null when it is missing or refused as above.
QImage Read(const QString& path);
// The picture as PNG bytes; empty for a null picture or a failed encoding.
QByteArray EncodePng(const QImage& picture);
} // namespace Portrait
