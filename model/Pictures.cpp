/*
 * Draws the application's small pictures as vector shapes, so they can be made at any size.
 * ImageList keeps painter functions and, when asked for an index, runs one through Pictures::Draw
 * into a new transparent image. The drawings, apart from Blank, first open a UnitBox, so their
 * coordinates and pen widths are hundredths of the target rectangle. Later shapes cover earlier
 * ones, so the order of the calls within a drawing matters.
 */
#include "model/Pictures.h"

#include <QPainterPath>
#include <QtMath>

ImageList::ImageList(QSize designSize)
    : designSize(designSize)
{
}

void ImageList::Add(Painter painter)
{
    // The position in the list is the index that Image takes, so the order of adding decides which
    // picture an index means.
    painters.push_back(std::move(painter));
}

QImage ImageList::Image(int index, QSize size) const
{
    // A bad index gives a null image. A size with a zero or negative side falls back to the design
    // size. The picture is drawn anew on each call.
    if (index < 0 || index >= Count())
        return {};
    return Pictures::Draw(painters[static_cast<std::size_t>(index)], size.isEmpty() ? designSize : size);
}

namespace {
const QColor darkBlue(0x15, 0x63, 0x9C);
const QColor gold(0xF2, 0xB7, 0x05);
const QColor goldDark(0xA8, 0x72, 0x00);
const QColor silver(0xB8, 0xBE, 0xC4);
const QColor silverDark(0x6E, 0x76, 0x7E);
const QColor green(0x2E, 0x9E, 0x48);
const QColor red(0xD3, 0x2F, 0x2F);
const QColor amber(0xF0, 0x8C, 0x00);

// Every drawing works in a 100 x 100 box mapped onto the rectangle it is given.
class UnitBox {
public:
    UnitBox(QPainter& p, const QRectF& r)
        : p(p)
    {
        // Paired with the restore in the destructor, so the box must be a named local that lives
        // until the drawing ends. In a rectangle 40 wide starting at x = 10, the coordinate 50
        // lands at 10 + 50 * 0.4 = 30. The two sides scale separately, so a rectangle that is not
        // square stretches the picture.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(r.topLeft());
        p.scale(r.width() / 100.0, r.height() / 100.0);
    }
    ~UnitBox() { p.restore(); }

private:
    QPainter& p;
};

QPen Stroke(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Disc(QPainter& p, const QColor& fill)
{
    // The pen stays off afterwards, so a caller must set one before drawing its mark on the disc.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 94, 94));
}

QPainterPath TrophyPath()
{
    QPainterPath cup;
    cup.moveTo(26, 12);
    cup.lineTo(74, 12);
    cup.cubicTo(74, 44, 66, 58, 50, 60);
    cup.cubicTo(34, 58, 26, 44, 26, 12);
    cup.closeSubpath();
    QPainterPath path = cup;
    // The stem starts at 58, just inside the cup that ends at 60, and the two base blocks follow
    // at 74 and 82, so the parts meet without a gap.
    path.addRect(QRectF(45, 58, 10, 16));
    path.addRoundedRect(QRectF(30, 74, 40, 8), 2, 2);
    path.addRoundedRect(QRectF(24, 82, 52, 10), 2, 2);
    return path.simplified();
}

void DrawTrophy(QPainter& p, const QColor& fill, const QColor& outline)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(outline, 6));
    // The handles.
    p.drawArc(QRectF(10, 16, 22, 26), 90 * 16, 180 * 16);
    // Angles are sixteenths of a degree, counter-clockwise from three o'clock: this arc starts at
    // the bottom and sweeps 180 degrees up the right side, mirroring the left handle.
    p.drawArc(QRectF(68, 16, 22, 26), 270 * 16, 180 * 16);
    p.setPen(Stroke(outline, 4));
    p.setBrush(fill);
    p.drawPath(TrophyPath());
}

void DrawFigure(QPainter& p, const QColor& background, const QColor& figure, bool longHair, bool shortHair)
{
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRect(QRectF(0, 0, 100, 100));
    p.setBrush(figure.lighter(135));
    // Long hair is painted before the head and body, which then cover its middle; short hair comes
    // last because it lies over the forehead.
    if (longHair) {
        QPainterPath hair;
        hair.moveTo(27, 62);
        hair.cubicTo(20, 30, 30, 12, 50, 12);
        hair.cubicTo(70, 12, 80, 30, 73, 62);
        hair.closeSubpath();
        p.setBrush(figure.darker(130));
        p.drawPath(hair);
    }
    // Set again because the long hair may have changed the brush.
    p.setBrush(figure);
    QPainterPath body;
    body.moveTo(12, 100);
    body.cubicTo(12, 76, 28, 66, 50, 66);
    body.cubicTo(72, 66, 88, 76, 88, 100);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(43, 52, 14, 18));
    p.drawEllipse(QRectF(32, 20, 36, 40));
    if (shortHair) {
        QPainterPath hair;
        hair.moveTo(31, 40);
        hair.cubicTo(28, 20, 40, 14, 50, 14);
        hair.cubicTo(62, 14, 73, 20, 69, 40);
        hair.cubicTo(64, 28, 40, 26, 31, 40);
        p.setBrush(figure.darker(140));
        p.drawPath(hair);
    }
}
} // namespace

QImage Pictures::Draw(const ImageList::Painter& painter, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the drawings leave parts of it untouched.
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void Pictures::Star(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Even points are the tips at radius 47, odd ones the notches at 20. The first angle, -90
        // degrees, points up because y grows downwards, so the first tip is at (50, 6). The centre
        // is at 53, not 50, because the lower tips reach only about 38 below it.
        const qreal radius = i % 2 == 0 ? 47 : 20;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        star << QPointF(50 + radius * qCos(angle), 53 + radius * qSin(angle));
    }
    p.setPen(Stroke(goldDark, 4));
    p.setBrush(gold);
    p.drawPolygon(star);
}

void Pictures::Trophy(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    DrawTrophy(p, gold, goldDark);
}

void Pictures::TrophyUnconfirmed(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    DrawTrophy(p, silver, silverDark);
    // An exclamation badge: the record still waits for the official's confirmation.
    p.setPen(Stroke(Qt::white, 4));
    p.setBrush(amber);
    p.drawEllipse(QRectF(58, 52, 40, 40));
    p.setPen(Stroke(Qt::white, 8));
    p.drawLine(QPointF(78, 62), QPointF(78, 74));
    // The round cap turns the point into a dot 8 wide. It begins at 80, while the line above ends
    // at 78 with its cap, which leaves a gap of 2.
    p.drawPoint(QPointF(78, 84));
}

void Pictures::ChevronUp(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    p.setPen(Stroke(darkBlue, 14));
    p.drawPolyline(QPolygonF({ QPointF(20, 80), QPointF(50, 22), QPointF(80, 80) }));
}

// Through Draw this gives a transparent image of the requested size, not the null image of a bad
// index.
void Pictures::Blank(QPainter&, const QRectF&) { }

void Pictures::Tick(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    Disc(p, green);
    p.setPen(Stroke(Qt::white, 12));
    p.drawPolyline(QPolygonF({ QPointF(26, 52), QPointF(43, 69), QPointF(74, 34) }));
}

void Pictures::UploadedBefore(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    Disc(p, darkBlue);
    // Two ticks: the service had this result already.
    p.setPen(Stroke(Qt::white, 9));
    p.drawPolyline(QPolygonF({ QPointF(18, 52), QPointF(32, 66), QPointF(58, 36) }));
    // The left arm is only 4 wide; at the first tick's 14 it would start at 34 and cross that
    // tick's long arm.
    p.drawPolyline(QPolygonF({ QPointF(44, 62), QPointF(48, 66), QPointF(82, 30) }));
}

void Pictures::Cross(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    Disc(p, red);
    p.setPen(Stroke(Qt::white, 12));
    p.drawLine(QPointF(32, 32), QPointF(68, 68));
    p.drawLine(QPointF(68, 32), QPointF(32, 68));
}

void Pictures::Pass(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    Disc(p, amber);
    // A forward arrow: the attempt is passed over.
    p.setPen(Stroke(Qt::white, 11));
    // The shaft stops 3 short of the arrow's tip, so its round cap does not stick out beyond it.
    p.drawLine(QPointF(25, 50), QPointF(70, 50));
    p.drawPolyline(QPolygonF({ QPointF(54, 32), QPointF(73, 50), QPointF(54, 68) }));
}

void Pictures::Access(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    Disc(p, silverDark);
    // A padlock: the user has no access to the event.
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(Qt::white, 8));
    p.drawArc(QRectF(35, 20, 30, 34), 0, 180 * 16);
    // The half ellipse ends at y = 37; these lines carry the shackle down to 46, under the body
    // that starts at 44.
    p.drawLine(QPointF(35, 37), QPointF(35, 46));
    p.drawLine(QPointF(65, 37), QPointF(65, 46));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(26, 44, 48, 36), 5, 5);
    // The keyhole takes the disc's colour and so looks like an opening in the body.
    p.setBrush(silverDark);
    p.drawEllipse(QRectF(45, 53, 10, 10));
    p.drawRect(QRectF(48, 58, 4, 12));
}

void Pictures::Bin(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    p.setPen(Stroke(red, 7));
    // Without a brush the can is only an outline and the background shows through it.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(14, 24), QPointF(86, 24));
    p.drawPolyline(QPolygonF({ QPointF(38, 24), QPointF(40, 12), QPointF(60, 12), QPointF(62, 24) }));
    QPainterPath can;
    can.moveTo(22, 32);
    can.lineTo(78, 32);
    can.lineTo(72, 92);
    can.lineTo(28, 92);
    can.closeSubpath();
    p.drawPath(can);
    p.setPen(Stroke(red, 5));
    for (qreal x : { 38.0, 50.0, 62.0 })
        p.drawLine(QPointF(x, 42), QPointF(x, 82));
}

void Pictures::ButtonFace(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    // The bright spot lies up and left of the centre. The disc's farthest edge is about 65 from
    // it, inside the radius of 70, so the shading runs across the whole face.
    QRadialGradient shine(QPointF(40, 35), 70);
    shine.setColorAt(0, Qt::white);
    shine.setColorAt(1, QColor(0xBE, 0xE0, 0xEA));
    p.setPen(Stroke(darkBlue, 4));
    p.setBrush(shine);
    p.drawEllipse(QRectF(3, 3, 94, 94));
}

void Pictures::ButtonBack(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(darkBlue);
    // Spans 1 to 99, the same as ButtonFace, whose ellipse from 3 to 97 gains half its pen width
    // of 4 on either side.
    p.drawEllipse(QRectF(1, 1, 98, 98));
}

void Pictures::PortraitMale(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    DrawFigure(p, QColor(0xBE, 0xE0, 0xEA), darkBlue, false, true);
}

void Pictures::PortraitFemale(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    DrawFigure(p, QColor(0xF8, 0xD7, 0xE3), QColor(0xB0, 0x3A, 0x6E), true, false);
}

void Pictures::PortraitNeutral(QPainter& p, const QRectF& r)
{
    UnitBox box(p, r);
    // With both hair flags off, only the head and body are drawn.
    DrawFigure(p, QColor(0xE4, 0xE6, 0xE8), silverDark, false, false);
}
