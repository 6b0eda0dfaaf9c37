#pragma once
#include <QRect>
#include <QWidget>

class EventPicker;
class QScrollArea;
class TSupportPanel;

// While the virtual keyboard is up, the focused field scrolls above it, in the picker or in the backup
// panel, and back when it goes; this layer covers the picker's lists meanwhile, so that a tap on them only
// takes the focus from the filter.
class KeyboardCover : public QWidget {
public:
    KeyboardCover(QWidget* screen, EventPicker* picker);
    // The backup panel lies above the cover and is built after it.
    void SetSupportPanel(TSupportPanel* panel) { supportPanel = panel; }

    // bounds is the keyboard's rectangle on the screen.
    void FormVirtualKeyboardShown(const QRect& bounds);
    void FormVirtualKeyboardHidden();
    void AvoidKeyboard();
    void RestoreKeyboardScroll();
    void LayoutDisableSelectEventsClick();
    QRect KeyboardBounds() const { return keyboardBounds; }

private:
    QWidget* screen;
    EventPicker* picker;
    TSupportPanel* supportPanel = nullptr;
    QRect keyboardBounds;
    bool scrolledForKeyboard = false;
    QScrollArea* keyboardScrollBox = nullptr;
};
