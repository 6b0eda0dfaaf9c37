/*
 * Puts an optional delay and restarting around Animate::Tween. Start first cancels whatever is
 * pending or running, then runs the tween at once or from a single-shot timer, and the object
 * counts as running during the wait too.
 */
#include "widgets/FloatAnimation.h"

#include "platform/Animation.h"
#include "widgets/Animate.h"

#include <QTimer>
#include <QVariantAnimation>

FloatAnimation::FloatAnimation(QObject* owner, int milliseconds, QEasingCurve curve)
    : QObject(owner)
    , milliseconds(milliseconds)
    , curve(curve)
{
}

void FloatAnimation::Start(qreal from, qreal to)
{
    Stop();
    const int delay = Animation::Duration(delayMilliseconds);
    if (delay <= 0) {
        Run(from, to);
        return;
    }
    waiting = true;
    // The timer itself is never cancelled. Stop raises the generation instead, so a wait begun at
    // 3 finds 4 when it fires and does nothing.
    const int started = generation;
    QTimer::singleShot(delay, this, [this, started, from, to] {
        if (started != generation)
            return;
        waiting = false;
        Run(from, to);
    });
}

void FloatAnimation::Run(qreal from, qreal to)
{
    running = Animate::Tween(
        this, from, to, milliseconds, curve,
        [this](qreal value) {
            // The handlers are looked up at each call, so one replaced during the run takes effect
            // from the next value.
            if (process)
                process(value);
        },
        [this] {
            if (finish)
                finish();
        });
}

void FloatAnimation::Stop()
{
    ++generation;
    waiting = false;
    Animate::Stop(running);
}

bool FloatAnimation::Complete()
{
    return Animate::Complete(running);
}

bool FloatAnimation::IsRunning() const
{
    return waiting || (running && running->state() == QAbstractAnimation::Running);
}
