#include "widgets/SettleOnInput.h"

#include <QCoreApplication>
#include <QMouseEvent>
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
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
        settle();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Hiding what a slide leaves behind sends the mouse a move of its own, which rewrites the place of
        // the press on its way (events of one mouse share it): the press goes on afresh, as it came.
        const auto* press = static_cast<QMouseEvent*>(event);
        const QEvent::Type type = press->type();
        const QPointF position = press->position();
        const QPointF scenePosition = press->scenePosition();
        const QPointF globalPosition = press->globalPosition();
        const Qt::MouseButton button = press->button();
        const Qt::MouseButtons buttons = press->buttons();
        const Qt::KeyboardModifiers modifiers = press->modifiers();
        const QPointingDevice* device = press->pointingDevice();
        const quint64 timestamp = press->timestamp();
        if (!settle())
            return false;
        QMouseEvent again(type, position, scenePosition, globalPosition, button, buttons, modifiers, device);
        again.setTimestamp(timestamp);
        QCoreApplication::sendEvent(watched, &again);
        event->setAccepted(again.isAccepted());
        return true;
    }
    default:
        return false;
    }
}
