#pragma once

class QAbstractScrollArea;

namespace TouchScrolling {
// The list or panel follows a finger's drag (and the mouse's) and flicks on, pixel by pixel. A press still
// reaches what lies under it at once, so taps, swipes and clicks inside work as before.
void FollowFinger(QAbstractScrollArea* area);
} // namespace TouchScrolling
