/*
 * Paints a ring of twelve dots and, while spinning, lets a timer move the bright position on by
 * one dot every 80 ms and request a repaint. Painting only reads the phase and the flag; stopping
 * keeps the phase, so the next start goes on from there.
 */
#include "model/ui/ActivityIndicator.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr int Dots = 12;
}

ActivityIndicator::ActivityIndicator(QWidget* parent)
    : QWidget(parent)
    , step(new QTimer(this))
{
    setFixedSize(48, 48);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    step->setInterval(80);
    connect(step, &QTimer::timeout, this, [this] {
        phase = (phase + 1) % Dots;
        update();
    });
}

void ActivityIndicator::SetSpinning(bool on)
{
    spinning = on;
    if (on)
        step->start();
    else
        step->stop();
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    const qreal radius = width() / 2.0 - 5;
    for (int i = 0; i < Dots; ++i) {
        const qreal angle = 2 * M_PI * i / Dots;
        // Steps since dot i was the brightest: with phase 0, dot 0 has age 0 and alpha 1.0, while
        // dot 1 has age 11 and alpha 0.23. Adding Dots keeps the remainder from going negative.
        const int age = (phase - i + Dots) % Dots;
        QColor colour(255, 255, 255);
        colour.setAlphaF(spinning ? 1.0 - 0.07 * age : 0.35);
        p.setBrush(colour);
        p.drawEllipse(centre + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius), 3.5, 3.5);
    }
}
