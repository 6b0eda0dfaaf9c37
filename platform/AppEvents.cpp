/*
 * Keeps one process-wide event handler and a flag that says whether the platform has the service.
 * Registration succeeds only while the flag is on, and a later handler replaces the earlier one.
 * Deliver calls the handler directly and returns its answer, or false when there is none.
 */
#include "platform/AppEvents.h"

namespace {
bool available = false;
AppEvents::Handler handler;
} // namespace

bool AppEvents::ServiceAvailable() { return available; }

bool AppEvents::Register(Handler h)
{
    if (!available)
        return false;
    handler = std::move(h);
    return true;
}

void AppEvents::SetServiceAvailableForTesting(bool on)
{
    // Switching the service off also drops the handler, so switching it on again needs a new
    // Register before events arrive.
    available = on;
    if (!on)
        handler = nullptr;
}

bool AppEvents::Deliver(ApplicationEvent event, const QString& context)
{
    return handler ? handler(event, context) : false;
}

QString AppEvents::Name(ApplicationEvent event)
{
    // Without a default label, compilers can warn about an enumerator that has no case; a value
    // outside the enum gives an empty string.
    switch (event) {
    case ApplicationEvent::FinishedLaunching:
        return QStringLiteral("FinishedLaunching");
    case ApplicationEvent::BecameActive:
        return QStringLiteral("BecameActive");
    case ApplicationEvent::WillBecomeInactive:
        return QStringLiteral("WillBecomeInactive");
    case ApplicationEvent::EnteredBackground:
        return QStringLiteral("EnteredBackground");
    case ApplicationEvent::WillBecomeForeground:
        return QStringLiteral("WillBecomeForeground");
    case ApplicationEvent::WillTerminate:
        return QStringLiteral("WillTerminate");
    case ApplicationEvent::LowMemory:
        return QStringLiteral("LowMemory");
    case ApplicationEvent::TimeChange:
        return QStringLiteral("TimeChange");
    case ApplicationEvent::OpenURL:
        return QStringLiteral("OpenURL");
    }
    return {};
}
