#include "platform/ui/TouchScrolling.h"

#include <QAbstractItemView>
#include <QScroller>

void TouchScrolling::FollowFinger(QAbstractScrollArea* area)
{
    if (!area)
        return;
    // An item view scrolled by whole items jumps under the finger; its scroll bar then counts items too.
    if (auto* view = qobject_cast<QAbstractItemView*>(area)) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    QWidget* viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport);
    QScrollerProperties drag = scroller->scrollerProperties();
    drag.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    // A list that scrolls one way does not wobble the other.
    drag.setScrollMetric(
        QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    scroller->setScrollerProperties(drag);
}
