/*
 * Builds the events screen as a placeholder, a title bar above a notice, and defines its global
 * pointer.
 */
#include "app/EventForm.h"

#include "app/ScreenFrame.h"

TEvents* Events = nullptr;

TEvents::TEvents(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Events"));
    BuildPlaceholderScreen(this, QStringLiteral("Events"), QStringLiteral("The events screen is not available in this build yet."));
}
