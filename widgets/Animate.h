#pragma once
#include <QEasingCurve>
#include <QPoint>
#include <QPointer>
#include <QVariantAnimation>
#include <functional>

class QObject;
class QWidget;

// Every fade, slide, pulse and tween of the results screens and the tie dialog. Each takes its time
// through Animation::Duration; with no animation time (tests) the end state is applied at once and no
// animation object is made, so end handlers run before the call returns.
namespace Animate {
// Runs `step` with values from `from` to `to`, then `done`. Returns the running animation (deleted when it
// stops; stopping it skips `done`), or nullptr when both already ran.
QVariantAnimation* Tween(QObject* owner, qreal from, qreal to, int milliseconds, QEasingCurve curve,
    std::function<void(qreal)> step, std::function<void()> done = {});
// Stops a tween without its end handler and forgets it.
void Stop(QPointer<QVariantAnimation>& animation);
// Jumps a running tween to its end, end handler included; false when none was running.
bool Complete(QVariantAnimation* animation);
// Moves a widget from where it is to `to`.
QVariantAnimation* Slide(
    QWidget* widget, QPoint to, int milliseconds, QEasingCurve curve, std::function<void()> done = {});
// A level going from `low` to `high` and back every `2 * milliseconds`, forever; not started. Without
// animation time there is no pulse (nullptr) and the caller shows the high level.
QVariantAnimation* Pulse(
    QObject* owner, qreal low, qreal high, int milliseconds, std::function<void(qreal)> step);

// Fades an overlay in (shown and raised first) or out (hidden at the end, then `hidden` runs). From the
// moment a fade-out starts the overlay lets taps through and no longer counts as shown.
void Fade(QWidget* overlay, bool in, int milliseconds, std::function<void()> hidden = {});
// Shown and not fading out.
bool FadeShown(const QWidget* overlay);
} // namespace Animate
