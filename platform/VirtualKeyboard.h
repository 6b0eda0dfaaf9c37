#pragma once
#include <QRect>
#include <QString>
#include <functional>

// The platform's on-screen keyboard. A screen hears when it covers part of the window and when it goes;
// on the desktop there is none, so nothing is ever reported.
namespace VirtualKeyboard {
struct Handlers {
    std::function<void(const QRect& bounds)> shown;
    std::function<void()> hidden;
};
// One screen listens at a time (the one shown); a null handler stops listening.
void Listen(Handlers handlers);
void StopListening();
// Called by the platform glue (and by tests standing in for it).
void ReportShown(const QRect& bounds);
void ReportHidden();

// The button bar that some platforms show above their keyboard. The desktop has none.
class Toolbar {
public:
    virtual ~Toolbar() = default;
    virtual void ClearButtons() = 0;
    virtual void AddButton(const QString& text, std::function<void()> pressed) = 0;
};
// The platform's toolbar, or null where there is none.
Toolbar* PlatformToolbar();
// Set by the platform glue (and by tests standing in for it); not owned.
void SetPlatformToolbar(Toolbar* toolbar);
// The layout an edit asks of the on-screen keyboard; the desktop has none, so it is only kept.
enum class Type { Alphabet, NumbersAndPunctuation, PhonePad, NumberPad };
} // namespace VirtualKeyboard
