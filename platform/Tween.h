#pragma once
#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>
#include <functional>

// A float animation that runs `step` with each value and `done` at its end. With no animation time
// (Animation::Scale) both run at once and no animation object is made, so the result may be null.
QVariantAnimation* Tween(QObject* owner, qreal from, qreal to, int milliseconds, QEasingCurve curve,
    std::function<void(qreal)> step, std::function<void()> done = {});

// Stops a running tween without its end step.
void StopTween(QPointer<QVariantAnimation>& animation);
