/*
 * Drives one number from a start to an end value through the process callback and reports the end
 * through finish. Start cancels whatever was under way, waits out the optional delay and hands
 * over to Run. Stop abandons a run without calling finish.
 */
#include "app/FloatAnimation.h"

#include "platform/Animation.h"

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
    // A queued single shot is not cancelled, only outdated: if this start is generation 3 and a
    // later Stop makes it 4, the late timer sees the mismatch and returns.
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
    const int duration = Animation::Duration(milliseconds);
    // Without a duration the end value and finish are delivered at once, inside this call.
    if (duration <= 0) {
        if (process)
            process(to);
        if (finish)
            finish();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(duration);
    animation->setEasingCurve(curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (process)
            process(value.toReal());
    });
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        if (finish)
            finish();
    });
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatAnimation::Stop()
{
    ++generation;
    waiting = false;
    if (running) {
        // Disconnecting first keeps anything emitted while stopping from reaching process or
        // finish.
        running->disconnect(this);
        running->stop();
    }
    running = nullptr;
}

bool FloatAnimation::IsRunning() const
{
    return waiting || (running && running->state() == QAbstractAnimation::Running);
}
