#include "widgets/ScreenPlace.h"

#include <QEvent>
#include <QWidget>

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
        if (screen->isVisible())
            Follow(screen);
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

void ScreenPlace::Follow(QWidget* moved)
{
    place = moved->geometry();
    applying = true;
    for (const QPointer<QWidget>& screen : std::as_const(screens))
        if (screen && screen != moved && screen->isVisible() && screen->geometry() != place)
            screen->setGeometry(place);
    applying = false;
}
