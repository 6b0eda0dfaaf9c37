/*
 * Draws small tool pictures with QPainter onto transparent images. Shapes are given on a 16 by 16
 * grid and multiplied by `u`, a sixteenth of the requested size, so one set of coordinates serves
 * different sizes. The outline pictures share Draw, which prepares image and pen and then calls
 * the shape function passed to it; UploadCloud sets up its own painter because it needs filled
 * shapes and a second colour.
 */
#include "results/ToolIcons.h"

#include <QPainter>
#include <functional>

namespace {
// A transparent square with a pen of the colour, drawn on a 16 by 16 grid of `u`.
QImage Draw(int size, QColor colour, const std::function<void(QPainter&, qreal u)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it is cleared before antialiased strokes are
    // blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The width follows the size: at 24 pixels the pen is 2 pixels wide and `u` is 1.5.
    painter.setPen(QPen(colour, size / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter, size / 16.0);
    return image;
}
} // namespace

namespace ToolIcons {
QImage Trash(int size, QColor colour)
{
    return Draw(size, colour, [](QPainter& p, qreal u) {
        p.drawLine(QPointF(3 * u, 4 * u), QPointF(13 * u, 4 * u));
        p.drawRect(QRectF(6.5 * u, 2 * u, 3 * u, 2 * u));
        p.drawRect(QRectF(4 * u, 4 * u, 8 * u, 10 * u));
        for (qreal x : { 6.5, 8.0, 9.5 })
            p.drawLine(QPointF(x * u, 6 * u), QPointF(x * u, 12 * u));
    });
}

QImage Add(int size, QColor colour)
{
    return Draw(size, colour, [](QPainter& p, qreal u) {
        p.drawEllipse(QRectF(2 * u, 2 * u, 12 * u, 12 * u));
        p.drawLine(QPointF(8 * u, 5 * u), QPointF(8 * u, 11 * u));
        p.drawLine(QPointF(5 * u, 8 * u), QPointF(11 * u, 8 * u));
    });
}

QImage Nominate(int size, QColor colour)
{
    return Draw(size, colour, [](QPainter& p, qreal u) {
        p.drawEllipse(QRectF(2 * u, 2 * u, 4 * u, 4 * u));
        // Arc angles count in sixteenths of a degree, anticlockwise from three o'clock: 180 * 16
        // gives the upper half of the circle, the figure's shoulders.
        p.drawArc(QRectF(1 * u, 7 * u, 6 * u, 6 * u), 0, 180 * 16);
        p.drawEllipse(QRectF(7 * u, 2 * u, 4 * u, 4 * u));
        p.drawArc(QRectF(6 * u, 7 * u, 6 * u, 6 * u), 0, 180 * 16);
        p.drawLine(QPointF(9 * u, 12.5 * u), QPointF(11 * u, 14.5 * u));
        p.drawLine(QPointF(11 * u, 14.5 * u), QPointF(15 * u, 9.5 * u));
    });
}

QImage Sort(int size, QColor colour)
{
    return Draw(size, colour, [](QPainter& p, qreal u) {
        p.drawLine(QPointF(3 * u, 4 * u), QPointF(13 * u, 4 * u));
        p.drawLine(QPointF(3 * u, 8 * u), QPointF(10 * u, 8 * u));
        p.drawLine(QPointF(3 * u, 12 * u), QPointF(7 * u, 12 * u));
    });
}

QImage Arrow(int size, QColor colour)
{
    return Draw(size, colour, [](QPainter& p, qreal u) {
        p.drawLine(QPointF(8 * u, 13 * u), QPointF(8 * u, 3 * u));
        p.drawLine(QPointF(4 * u, 7 * u), QPointF(8 * u, 3 * u));
        p.drawLine(QPointF(12 * u, 7 * u), QPointF(8 * u, 3 * u));
    });
}

QImage Search(int size, QColor colour)
{
    return Draw(size, colour, [](QPainter& p, qreal u) {
        p.drawEllipse(QRectF(2.5 * u, 2.5 * u, 8 * u, 8 * u));
        p.drawLine(QPointF(9.5 * u, 9.5 * u), QPointF(13.5 * u, 13.5 * u));
    });
}
QImage UploadCloud(int size, QColor cloud, QColor arrow)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(cloud);
    painter.drawEllipse(QRectF(1 * u, 6 * u, 6 * u, 6 * u));
    painter.drawEllipse(QRectF(4 * u, 3 * u, 8 * u, 8 * u));
    painter.drawEllipse(QRectF(9 * u, 6 * u, 6 * u, 6 * u));
    // Fills the space between the side circles from their centres (y 9) down to their lowest point
    // (y 12), which gives the cloud a flat base.
    painter.drawRect(QRectF(4 * u, 9 * u, 8 * u, 3 * u));
    // Set after the cloud is filled, so that the arrow lies on top of it.
    painter.setPen(QPen(arrow, 1.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(8 * u, 11 * u), QPointF(8 * u, 6 * u));
    painter.drawLine(QPointF(6 * u, 8 * u), QPointF(8 * u, 6 * u));
    painter.drawLine(QPointF(10 * u, 8 * u), QPointF(8 * u, 6 * u));
    return image;
}

} // namespace ToolIcons
