#include "platform/VirtualKeyboard.h"

namespace VirtualKeyboard {
namespace {
Handlers& Current()
{
    static Handlers handlers;
    return handlers;
}
} // namespace

void Listen(Handlers handlers)
{
    Current() = std::move(handlers);
}

void StopListening()
{
    Current() = {};
}

void ReportShown(const QRect& bounds)
{
    if (Current().shown)
        Current().shown(bounds);
}

void ReportHidden()
{
    if (Current().hidden)
        Current().hidden();
}
} // namespace VirtualKeyboard
