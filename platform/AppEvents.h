#pragma once
#include <QString>
#include <functional>

// The platform's application life-cycle events. The desktop reports none, so nothing is ever registered
// there; a mobile layer would deliver these through the handler.
enum class ApplicationEvent {
    FinishedLaunching,
    BecameActive,
    WillBecomeInactive,
    EnteredBackground,
    WillBecomeForeground,
    WillTerminate,
    LowMemory,
    TimeChange,
    OpenURL
};

namespace AppEvents {
using Handler = std::function<bool(ApplicationEvent event, const QString& context)>;
bool ServiceAvailable();
// Returns false where the platform offers no such service.
bool Register(Handler handler);
// For tests of a platform that has the service.
void SetServiceAvailableForTesting(bool available);
bool Deliver(ApplicationEvent event, const QString& context = {});
QString Name(ApplicationEvent event);
} // namespace AppEvents
