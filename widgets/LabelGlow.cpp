#include "widgets/LabelGlow.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace {
// a mixed with b, (256 - weight) to weight, two channels at a time: each frame of a pulse mixes every pixel.
QRgb Mix(QRgb a, QRgb b, uint weight)
{
    const uint rest = 256 - weight;
    const uint redBlue = (((a & 0xff00ffu) * rest + (b & 0xff00ffu) * weight) >> 8) & 0xff00ffu;
    const uint alphaGreen = (((a >> 8) & 0xff00ffu) * rest + ((b >> 8) & 0xff00ffu) * weight) & 0xff00ff00u;
    return alphaGreen | redBlue;
}
} // namespace

LabelGlow::LabelGlow(QLabel* label, const QColor& colour, qreal blurRadius)
    : QGraphicsEffect(label)
    , label(label)
    , colour(colour)
    , radius(blurRadius)
{
}

void LabelGlow::SetStrength(qreal value)
{
    if (qFuzzyCompare(strength, value))
        return;
    strength = value;
    update();
}

QRectF LabelGlow::boundingRectFor(const QRectF& rect) const
{
    return rect.adjusted(-radius, -radius, radius, radius);
}

LabelGlow::Shown LabelGlow::Current() const
{
    return { label->text(), label->font(), label->size(), label->contentsMargins(),
        label->palette().color(label->foregroundRole()), static_cast<int>(label->alignment()) };
}

void LabelGlow::draw(QPainter* painter)
{
    if (glow.isNull() || shown != Current()) {
        shown = Current();
        QPoint offset;
        // The label alone, padded here rather than by the effect: the drop shadow pads what it blurs again,
        // and a picture that tall has Qt split the blur's final draw across its thread pool and wait for it,
        // at every typed key.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        glow = QImage();
        dpr = source.devicePixelRatio();
        const int pad = qCeil(radius * dpr);
        glowOffset = offset - QPoint(qRound(pad / dpr), qRound(pad / dpr));
        if (!source.isNull()) {
            QPixmap pixels = source;
            pixels.setDevicePixelRatio(1);
            const QSize padded = pixels.size() + QSize(2 * pad, 2 * pad);
            plain = QImage(padded, QImage::Format_ARGB32_Premultiplied);
            plain.fill(Qt::transparent);
            QPainter(&plain).drawPixmap(pad, pad, pixels);
            // The platform's own drop shadow, drawn once off the screen.
            QGraphicsScene scene;
            QGraphicsPixmapItem* item = scene.addPixmap(pixels);
            item->setPos(pad, pad);
            auto* shadow = new QGraphicsDropShadowEffect;
            shadow->setOffset(0, 0);
            shadow->setBlurRadius(radius * dpr);
            shadow->setColor(colour);
            item->setGraphicsEffect(shadow);
            glow = QImage(padded, QImage::Format_ARGB32_Premultiplied);
            glow.fill(Qt::transparent);
            QPainter onGlow(&glow);
            scene.render(&onGlow, QRectF(glow.rect()), QRectF(glow.rect()));
        }
    }
    if (glow.isNull()) {
        drawSource(painter);
        return;
    }
    // A shadow of strength s is the label over s times the full shadow, and so, premultiplied, the label
    // alone and the label over its full glow mixed 1 - s to s.
    QImage frame(glow.size(), QImage::Format_ARGB32_Premultiplied);
    const auto weight = uint(qRound(std::clamp(strength, 0.0, 1.0) * 256));
    const int width = frame.width();
    for (int y = 0; y < frame.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        const auto* to = reinterpret_cast<const QRgb*>(glow.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = Mix(from[x], to[x], weight);
    }
    frame.setDevicePixelRatio(dpr);
    painter->drawImage(glowOffset, frame);
}
