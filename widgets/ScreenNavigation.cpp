#include "widgets/ScreenNavigation.h"

namespace ScreenNavigation {
namespace {
Hooks& Current()
{
    static Hooks hooks;
    return hooks;
}
} // namespace

void Connect(Hooks hooks)
{
    Current() = std::move(hooks);
}

void Disconnect()
{
    Current() = Hooks {};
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
