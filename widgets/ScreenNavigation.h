#pragma once
#include <QList>
#include <QRect>
#include <functional>

class QWidget;

// How one screen hands over to another without knowing it: the forms' creator connects these, so that the
// login and events screens never include each other's headers or the splash's.
namespace ScreenNavigation {
struct Hooks {
    std::function<void()> showLogin;
    std::function<void()> showEvents;
    std::function<QWidget*()> splash;
};

void Connect(Hooks hooks);
void Disconnect();

void ShowLogin();
void ShowEvents();
// The splash, which stays alive behind the screens; null before the forms exist or once they are gone.
QWidget* Splash();

// The screens replace each other in one place (ScreenPlace) until Disconnect.
void ShareOnePlace(const QList<QWidget*>& screens);
// Bounds the screens not yet shown to the room (a display's available area).
void FitScreensInto(const QRect& room);
// The screen in view, which a panel is shown over; null when none is visible.
QWidget* CurrentScreen();
} // namespace ScreenNavigation
