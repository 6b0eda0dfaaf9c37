#include "widgets/SettleOnInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

SettleOnInput::SettleOnInput(QWidget* screen, std::function<bool()> settle)
    : QObject(screen)
    , screen(screen)
    , settle(std::move(settle))
{
    screen->installEventFilter(this);
    FollowWindow();
}

// The window exists only once the screen has been shown, and a new one replaces it when the screen is
// made again.
void SettleOnInput::FollowWindow()
{
    QWindow* current = screen->window()->windowHandle();
    if (current == window)
        return;
    if (window)
        window->removeEventFilter(this);
    window = current;
    if (window)
        window->installEventFilter(this);
}

bool SettleOnInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == screen) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            FollowWindow();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
        // What the ends showed or hid takes its place now, before the window looks for the control under
        // the finger.
        if (settle())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        break;
    default:
        break;
    }
    return false;
}
