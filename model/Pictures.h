#pragma once
#include <QImage>
#include <QPainter>
#include <QSize>
#include <functional>
#include <vector>

// A list of pictures of one design size. Each picture is drawn when asked for, at the size asked for, so it
// stays sharp at any size.
class ImageList {
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;

    explicit ImageList(QSize designSize = QSize());
    void Add(Painter painter);
    int Count() const { return static_cast<int>(painters.size()); }
    QSize DesignSize() const { return designSize; }
    // The picture at the index drawn at the given size (the design size when empty); a null image for an
    // index that holds none.
    QImage Image(int index, QSize size = QSize()) const;

private:
    QSize designSize;
    std::vector<Painter> painters;
};

// Our own drawings of the shared pictures, each filling the rectangle it is given.
namespace Pictures {
QImage Draw(const ImageList::Painter& painter, QSize size);
void Star(QPainter& p, const QRectF& r);
void Trophy(QPainter& p, const QRectF& r);
void TrophyUnconfirmed(QPainter& p, const QRectF& r);
void ChevronUp(QPainter& p, const QRectF& r);
void Blank(QPainter& p, const QRectF& r);
void Tick(QPainter& p, const QRectF& r);
void UploadedBefore(QPainter& p, const QRectF& r);
void Cross(QPainter& p, const QRectF& r);
void Pass(QPainter& p, const QRectF& r);
void Access(QPainter& p, const QRectF& r);
void Bin(QPainter& p, const QRectF& r);
void ButtonFace(QPainter& p, const QRectF& r);
void ButtonBack(QPainter& p, const QRectF& r);
void PortraitMale(QPainter& p, const QRectF& r);
void PortraitFemale(QPainter& p, const QRectF& r);
void PortraitNeutral(QPainter& p, const QRectF& r);
} // namespace Pictures
