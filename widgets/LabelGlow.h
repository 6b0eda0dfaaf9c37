#pragma once
#include <QColor>
#include <QFont>
#include <QGraphicsEffect>
#include <QImage>
#include <QMargins>
#include <QSize>
#include <QString>

class QLabel;

// A glow of a label's text, as a drop shadow without offset draws it, whose strength can pulse. A widget's
// graphics effect gets no cached copy of its widget: a drop shadow renders and blurs the label anew for
// every frame of a pulse, and everything under the label is painted again with it. This one blurs once for
// what the label shows and, each frame, only draws that glow at the frame's strength.
class LabelGlow : public QGraphicsEffect {
public:
    LabelGlow(QLabel* label, const QColor& colour, qreal blurRadius);

    // 0 (no glow) to 1 (the colour as given).
    void SetStrength(qreal strength);
    qreal Strength() const { return strength; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    // What the glow is worked out from: when any of it changes, it is blurred again.
    struct Shown {
        QString text;
        QFont font;
        QSize size;
        QMargins margins;
        QColor colour;
        int alignment = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown Current() const;

    QLabel* label;
    QColor colour;
    qreal radius;
    qreal strength = 1;
    Shown shown;
    QImage plain; // the label as it paints itself
    QImage glow; // the label over its full glow
    qreal dpr = 1;
    QPoint glowOffset; // in the label's coordinates
};
