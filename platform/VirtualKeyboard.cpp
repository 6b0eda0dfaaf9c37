/*
 * Passes keyboard reports to the one current set of handlers; Listen replaces the whole set, and a
 * report without a handler is dropped.
 */
#include "platform/VirtualKeyboard.h"

namespace VirtualKeyboard {
namespace {
Handlers& Current()
{
    // Made on first use, with both handlers empty.
    static Handlers handlers;
    return handlers;
}

Toolbar* toolbar = nullptr;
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

Toolbar* PlatformToolbar()
{
    return toolbar;
}

void SetPlatformToolbar(Toolbar* bar)
{
    toolbar = bar;
}
} // namespace VirtualKeyboard
