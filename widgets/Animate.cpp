/*
 * Runs timed changes of widgets on top of QVariantAnimation. Slides and fades both go through
 * Tween, which either starts an animation that deletes itself or, with no duration left after
 * scaling, applies the end value and the end handler before returning nullptr. Pulse builds its
 * own looping animation and leaves starting and stopping it to the caller. A fade keeps its state
 * on the overlay itself, in its opacity effect, a dynamic property and a named child animation, so
 * a later call can take over from one under way.
 */
#include "widgets/Animate.h"

#include "platform/Animation.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

namespace {
const char* const FadeName = "fade";
}

QVariantAnimation* Animate::Tween(QObject* owner, qreal from, qreal to, int milliseconds, QEasingCurve curve,
    std::function<void(qreal)> step, std::function<void()> done)
{
    const int duration = Animation::Duration(milliseconds);
    if (duration <= 0) {
        step(to);
        if (done)
            done();
        return nullptr;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(duration);
    animation->setEasingCurve(curve);
    // With the owner as context, the handler is disconnected when the owner is destroyed, so it
    // cannot run on a dead object.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
        [step = std::move(step)](const QVariant& value) { step(value.toReal()); });
    if (done)
        QObject::connect(animation, &QAbstractAnimation::finished, owner, std::move(done));
    // The object goes away after it stops, so a caller that keeps the result needs a QPointer, as
    // Stop expects.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void Animate::Stop(QPointer<QVariantAnimation>& animation)
{
    if (animation) {
        // Disconnecting comes first so that nothing emitted while stopping can reach the step or
        // end handlers.
        animation->disconnect();
        animation->stop();
    }
    animation = nullptr;
}

bool Animate::Complete(QVariantAnimation* animation)
{
    if (!animation || animation->state() != QAbstractAnimation::Running)
        return false;
    // Reaching the total duration emits the last value and finishes the animation, so the end
    // handler has run by the time this returns.
    animation->setCurrentTime(animation->totalDuration());
    return true;
}

QVariantAnimation* Animate::Slide(
    QWidget* widget, QPoint to, int milliseconds, QEasingCurve curve, std::function<void()> done)
{
    // The start is taken once, since pos() changes with every step: from (0, 100) to (0, 0), t =
    // 0.25 gives (0, 75).
    const QPoint from = widget->pos();
    return Tween(
        widget, 0, 1, milliseconds, curve,
        [widget, from, to](qreal t) { widget->move(from + (to - from) * t); }, std::move(done));
}

QVariantAnimation* Animate::Pulse(
    QObject* owner, qreal low, qreal high, int milliseconds, std::function<void(qreal)> step)
{
    const int duration = Animation::Duration(milliseconds);
    if (duration <= 0)
        return nullptr;
    auto* pulse = new QVariantAnimation(owner);
    // One loop holds the way up and the way down: a scaled duration of 400 gives an 800 ms loop
    // with the high level at 400 ms. Both ends are low, so the repeat has no jump.
    pulse->setDuration(2 * duration);
    pulse->setKeyValueAt(0, low);
    pulse->setKeyValueAt(0.5, high);
    pulse->setKeyValueAt(1, low);
    pulse->setLoopCount(-1);
    QObject::connect(pulse, &QVariantAnimation::valueChanged, owner,
        [step = std::move(step)](const QVariant& value) { step(value.toReal()); });
    return pulse;
}

void Animate::Fade(QWidget* overlay, bool in, int milliseconds, std::function<void()> hidden)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(overlay->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(overlay);
        effect->setOpacity(0);
        overlay->setGraphicsEffect(effect);
    }
    if (auto* running = overlay->findChild<QVariantAnimation*>(FadeName, Qt::FindDirectChildrenOnly)) {
        // A stopped animation is deleted later, not at once, and stays a child until then. Without
        // its name, the next Fade cannot find it in place of the new one.
        running->setObjectName(QString());
        running->disconnect();
        running->stop();
    }
    const bool wasHidden = overlay->isHidden();
    overlay->setProperty("fadingIn", in);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !in);
    if (in) {
        // Only a hidden overlay starts from nothing. One caught while fading out at 0.4 goes on
        // from 0.4 to 1 without a flash.
        if (wasHidden)
            effect->setOpacity(0);
        overlay->show();
        overlay->raise();
    } else if (wasHidden) {
        // Nothing is left to fade, and the hidden handler is not called in this case.
        return;
    }
    // A completed fade-in switched the effect off, and a disabled effect would not show the
    // changing opacity.
    effect->setEnabled(true);
    auto finish = [overlay, effect, in, hidden = std::move(hidden)] {
        // A fully shown overlay is drawn directly, not through the effect's off-screen copy.
        if (in) {
            effect->setEnabled(false);
            return;
        }
        overlay->hide();
        if (hidden)
            hidden();
    };
    QVariantAnimation* animation = Tween(
        overlay, effect->opacity(), in ? 1.0 : 0.0, milliseconds, QEasingCurve::Linear,
        [effect](qreal value) { effect->setOpacity(value); }, std::move(finish));
    // A null result means the fade already ended inside Tween, so there is nothing for a later
    // call to interrupt.
    if (animation)
        animation->setObjectName(FadeName);
}

bool Animate::FadeShown(const QWidget* overlay)
{
    const QVariant fadingIn = overlay->property("fadingIn");
    // An overlay that never went through Fade has no such property and counts as shown whenever it
    // is not hidden.
    return !overlay->isHidden() && (!fadingIn.isValid() || fadingIn.toBool());
}
