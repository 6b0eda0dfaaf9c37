/*
 * Works out from plain rectangles how far a form must scroll to clear the keyboard, without
 * touching a widget.
 */
#include "widgets/KeyboardAvoidance.h"

#include <algorithm>

namespace KeyboardAvoidance {
Scroll Avoid(const QRect& focus, int viewportTop, const QRect& keyboard)
{
    const QRect shifted = focus.translated(0, viewportTop);
    const int bottom = shifted.y() + shifted.height();
    if (keyboard.isEmpty() || !shifted.intersects(keyboard) || bottom <= keyboard.y())
        return {};
    // A control from 300 to 340 with the keyboard's top at 320 gives 20.
    return { true, bottom - keyboard.y() };
}

int ContentBottom(int contentBottom, bool scrolled, const QRect& keyboard, int clientHeight)
{
    if (!scrolled || keyboard.y() <= 0)
        return contentBottom;
    // A client height of 600 and a keyboard top at 400 ask for at least 800.
    return std::max(contentBottom, 2 * clientHeight - keyboard.y());
}
} // namespace KeyboardAvoidance
