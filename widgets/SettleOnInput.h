#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QWindow;

// A press, touch or key that reaches a screen's window first runs `settle`, which ends the screen's running
// animations at once and tells whether any ran; only then does the window hand the input on, so it goes to
// what lies under the finger when everything is at rest. A tap aimed at a page sliding in reaches that page's
// control and never the page sliding away beneath it, and nothing tapped during a slide or fade is lost.
class SettleOnInput : public QObject {
public:
    SettleOnInput(QWidget* screen, std::function<bool()> settle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowWindow();

    QWidget* screen;
    std::function<bool()> settle;
    QPointer<QWindow> window;
};
