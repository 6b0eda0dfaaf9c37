#pragma once
#include <QRect>

// Where a scroll box stands while the on-screen keyboard covers part of the form. All rectangles are in
// form coordinates; a rectangle's bottom is its top plus its height.
namespace KeyboardAvoidance {
struct Scroll {
    bool scrolled = false;
    int viewportTop = 0;
};
// focus is the focused control's rectangle on the form, viewportTop the box's current position. A control
// that the keyboard overlaps with its bottom below the keyboard's top is brought up by exactly the overlap.
Scroll Avoid(const QRect& focus, int viewportTop, const QRect& keyboard);
// The content height that the box must offer while it is scrolled for the keyboard, so that its last
// controls can rise above it: at least twice the client height less the keyboard's top.
int ContentBottom(int contentBottom, bool scrolled, const QRect& keyboard, int clientHeight);
} // namespace KeyboardAvoidance
