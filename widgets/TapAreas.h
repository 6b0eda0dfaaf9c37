#pragma once
#include <QList>
#include <QRect>

// A widget that paints its own tap targets (attempt marks, select buttons, a card's arrow) says where they
// are, in its own coordinates, so that a layout check can measure them as it measures child controls.
class TapAreaSource {
public:
    virtual ~TapAreaSource() = default;
    // Only the areas that are shown and take taps now.
    virtual QList<QRect> TapAreas() const = 0;
};
