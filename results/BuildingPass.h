#pragma once

class QLabel;
class QTabWidget;
class QWidget;

// The results screen's bulk passes (building the rows, nominate all) run behind the Building tab with the
// rows hidden and disabled, so that the list is neither sorted nor painted until the pass ends.
namespace BuildingPass {
struct Widgets {
    QTabWidget* tabs;
    QWidget* list;
    QWidget* main;
    QWidget* subProgress;
    QLabel* nominated;
    QLabel* denominated;
};
// Shows the Building tab instead of the rows; returns the tab to come back to.
int Begin(const Widgets& widgets);
// Shows the rows and the tab that was current (the Building tab itself gives the first tab).
void End(const Widgets& widgets, int savedTabIndex);
} // namespace BuildingPass
