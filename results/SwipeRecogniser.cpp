/*
 * Watches widgets through an event filter and calls swipedRight when a press ends as a swipe to
 * the right. Mouse and touch events are both reduced to Start, Move and Finish, which share a
 * single press: its widget, its starting point and its last point. A new press replaces the one
 * before.
 */
#include "results/SwipeRecogniser.h"

#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>
#include <cmath>

namespace {
// Global positions, so a widget that moves under the finger does not distort the distance. Only
// the first touch point counts.
QPointF GlobalPoint(const QTouchEvent* event)
{
    return event->points().isEmpty() ? QPointF() : event->points().first().globalPosition();
}
} // namespace

SwipeRecogniser::SwipeRecogniser(QObject* parent)
    : QObject(parent)
{
}

void SwipeRecogniser::Watch(QWidget* widget)
{
    widget->installEventFilter(this);
}

void SwipeRecogniser::Start(QWidget* widget, QPointF at)
{
    pressedOn = widget;
    // `lastAt` starts here too, so a press cancelled before any move has a distance of 0.
    pressedAt = lastAt = at;
}

void SwipeRecogniser::Move(QPointF at)
{
    if (pressedOn)
        lastAt = at;
}

void SwipeRecogniser::Finish(QWidget* widget, QPointF at)
{
    if (!pressedOn || pressedOn != widget)
        return;
    // Cleared before the callback, so a second end of the same press finds nothing to finish.
    pressedOn = nullptr;
    const qreal dx = at.x() - pressedAt.x();
    const qreal dy = at.y() - pressedAt.y();
    // With dx = 80 a dy of 30 passes, being under 40, and a dy of 40 does not. A swipe to the left
    // has a negative dx and fails the first test.
    if (dx >= Distance && std::abs(dy) < dx / 2 && swipedRight)
        swipedRight(widget);
}

bool SwipeRecogniser::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            Start(widget, mouse->globalPosition());
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        Move(mouse->globalPosition());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A list that starts scrolling ends the press with a release far outside; the drag ended where
            // the pointer last moved.
            const bool cancelled
                = !widget->rect().adjusted(-2000, -2000, 2000, 2000).contains(mouse->position().toPoint());
            // For a widget 300 wide, a release at x = 5000 lies beyond the margin of 2000 and
            // counts as cancelled.
            Finish(widget, cancelled ? lastAt : mouse->globalPosition());
        }
        break;
    }
    case QEvent::TouchBegin:
        Start(widget, GlobalPoint(static_cast<QTouchEvent*>(event)));
        break;
    case QEvent::TouchUpdate:
        Move(GlobalPoint(static_cast<QTouchEvent*>(event)));
        break;
    case QEvent::TouchEnd:
        Finish(widget, GlobalPoint(static_cast<QTouchEvent*>(event)));
        break;
    case QEvent::TouchCancel:
        Finish(widget, lastAt);
        break;
    default:
        break;
    }
    // False lets the event go on to the widget.
    return false;
}
