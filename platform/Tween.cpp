/*
 * Drives a callback with eased values: Tween either finishes at once or starts an animation that
 * deletes itself when stopped, and StopTween cuts one short.
 */
#include "platform/Tween.h"

#include "platform/Animation.h"

QVariantAnimation* Tween(QObject* owner, qreal from, qreal to, int milliseconds, QEasingCurve curve,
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
    // With owner as the context, no callback runs after the owner is destroyed.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
        [step = std::move(step)](const QVariant& value) { step(value.toReal()); });
    if (done)
        QObject::connect(animation, &QAbstractAnimation::finished, owner, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void StopTween(QPointer<QVariantAnimation>& animation)
{
    if (animation) {
        // Disconnected first, so nothing that stop() emits can reach step or done.
        animation->disconnect();
        animation->stop();
    }
    animation = nullptr;
}
