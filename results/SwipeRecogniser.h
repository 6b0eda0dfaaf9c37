#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QWidget;

// Recognises a right swipe over the widgets it watches: a press, then a release (or the last move before a
// cancel) at least Distance to the right and mostly horizontal. Touch counts alike, whether the widget takes
// touch events or gets the mouse events made from them; a second end of the same press is ignored. It only
// watches: the events still reach the widget, so its own taps keep working.
class SwipeRecogniser : public QObject {
    Q_OBJECT
public:
    static constexpr qreal Distance = 60;

    explicit SwipeRecogniser(QObject* parent = nullptr);

    void Watch(QWidget* widget);
    // Runs with the widget the swipe started on.
    std::function<void(QWidget*)> swipedRight;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Start(QWidget* widget, QPointF at);
    void Move(QPointF at);
    void Finish(QWidget* widget, QPointF at);

    QPointer<QWidget> pressedOn;
    QPointF pressedAt;
    QPointF lastAt;
};
