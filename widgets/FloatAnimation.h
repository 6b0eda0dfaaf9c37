#pragma once
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <functional>

class QVariantAnimation;

// A named float animation of a screen: after its delay it runs from `from` to `to` over its duration,
// calling `process` with each value and `finish` at the end. Times go through the one animation scale;
// with no animation time both handlers run at once, inside Start. Starting again restarts it.
class FloatAnimation : public QObject {
    Q_OBJECT
public:
    explicit FloatAnimation(QObject* owner, int milliseconds, QEasingCurve curve = QEasingCurve::Linear);

    void Start(qreal from, qreal to);
    void Stop();
    // Jumps a running animation to its end, `finish` included; false when none was running.
    bool Complete();
    bool IsRunning() const;

    int delayMilliseconds = 0;
    std::function<void(qreal)> process;
    std::function<void()> finish;

private:
    void Run(qreal from, qreal to);

    int milliseconds;
    QEasingCurve curve;
    QPointer<QVariantAnimation> running;
    bool waiting = false;
    int generation = 0;
};
