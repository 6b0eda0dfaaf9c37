/*
 * Passes navigation requests to connected callbacks and screen placement to one shared
 * ScreenPlace, both kept in function-local statics. A request whose callback or place is not set
 * does nothing or returns null, so FitScreensInto has an effect only after ShareOnePlace.
 */
#include "widgets/ScreenNavigation.h"

#include "widgets/ScreenPlace.h"

#include <memory>

namespace ScreenNavigation {
namespace {
Hooks& Current()
{
    static Hooks hooks;
    return hooks;
}

std::unique_ptr<ScreenPlace>& Place()
{
    static std::unique_ptr<ScreenPlace> place;
    return place;
}
} // namespace

void Connect(Hooks hooks)
{
    Current() = std::move(hooks);
}

void Disconnect()
{
    Current() = Hooks {};
    // Destroying the place also ends its event filtering, so the screens stop following each
    // other.
    Place().reset();
}

void ShareOnePlace(const QList<QWidget*>& screens)
{
    Place() = std::make_unique<ScreenPlace>();
    for (QWidget* screen : screens)
        Place()->Add(screen);
}

void FitScreensInto(const QRect& room)
{
    if (Place())
        Place()->FitInto(room);
}

QWidget* CurrentScreen()
{
    return Place() ? Place()->Current() : nullptr;
}

void ShowLogin()
{
    if (Current().showLogin)
        Current().showLogin();
}

void ShowEvents()
{
    if (Current().showEvents)
        Current().showEvents();
}

QWidget* Splash()
{
    return Current().splash ? Current().splash() : nullptr;
}
} // namespace ScreenNavigation
