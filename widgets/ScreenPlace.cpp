#include "widgets/ScreenPlace.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

ScreenPlace::ScreenPlace(QObject* parent)
    : QObject(parent)
{
}

void ScreenPlace::Add(QWidget* screen)
{
    if (!screen || screens.contains(screen))
        return;
    screens.append(screen);
    screen->installEventFilter(this);
}

void ScreenPlace::FitInto(const QRect& room)
{
    this->room = room;
    for (const QPointer<QWidget>& screen : std::as_const(screens))
        if (screen && !screen->isVisible())
            screen->resize(screen->size().boundedTo(room.size()));
}

QWidget* ScreenPlace::Current() const
{
    return current && current->isVisible() ? current.data() : nullptr;
}

bool ScreenPlace::eventFilter(QObject* watched, QEvent* event)
{
    auto* screen = qobject_cast<QWidget*>(watched);
    if (!screen || !screen->isWindow() || applying)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // A window restored from the task bar is in its place already.
        if (!event->spontaneous())
            TakePlace(screen);
        break;
    case QEvent::Hide:
        geometryAtHide.insert(screen, screen->geometry());
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A hidden screen's own resize (its size at creation) moves nothing: it takes the place when shown.
        if (screen->isVisible()) {
            KeepFrameInRoom(screen);
            Follow(screen);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ScreenPlace::TakePlace(QWidget* screen)
{
    current = screen;
    const auto hidden = geometryAtHide.constFind(screen);
    if (!place.isValid() || (hidden != geometryAtHide.constEnd() && *hidden != screen->geometry())) {
        Follow(screen);
        return;
    }
    applying = true;
    screen->setGeometry(place);
    applying = false;
}

// A window manager frames the window after it is shown, and its title bar can push the bottom below the
// display: the window shrinks by the frame and moves inside the room, once.
void ScreenPlace::KeepFrameInRoom(QWidget* screen)
{
    const QRect frame = screen->frameGeometry();
    const QRect inner = screen->geometry();
    if (!room.isValid() || frame == inner)
        return;
    const QRect kept = room;
    room = QRect();
    if (kept.contains(frame))
        return;
    const QSize margins = frame.size() - inner.size();
    const QSize size = inner.size().boundedTo(kept.size() - margins);
    const QSize framed = size + margins;
    applying = true;
    screen->resize(size);
    screen->move(std::clamp(frame.x(), kept.left(), kept.left() + kept.width() - framed.width()),
        std::clamp(frame.y(), kept.top(), kept.top() + kept.height() - framed.height()));
    applying = false;
}

void ScreenPlace::Follow(QWidget* moved)
{
    place = moved->geometry();
    applying = true;
    for (const QPointer<QWidget>& screen : std::as_const(screens))
        if (screen && screen != moved && screen->isVisible() && screen->geometry() != place)
            screen->setGeometry(place);
    applying = false;
}
