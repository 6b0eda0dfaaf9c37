/*
 * Brackets a long pass over the rows: Begin swaps them for the Building tab and returns the
 * current index, which the caller hands to End to restore the screen.
 */
#include "results/BuildingPass.h"

#include <QLabel>
#include <QTabWidget>

namespace {
constexpr int TabNominated = 0;
constexpr int TabDenominated = 1;
constexpr int TabBuilding = 2;
} // namespace

namespace BuildingPass {
int Begin(const Widgets& w)
{
    w.nominated->clear();
    w.denominated->clear();
    w.subProgress->show();
    // Read before hiding, because QTabWidget leaves a current tab that is hidden.
    const int saved = w.tabs->currentIndex();
    w.tabs->setTabVisible(TabNominated, false);
    w.tabs->setTabVisible(TabDenominated, false);
    w.tabs->setTabVisible(TabBuilding, true);
    w.tabs->setCurrentIndex(TabBuilding);
    w.list->setEnabled(false);
    w.list->hide();
    w.main->setEnabled(false);
    w.main->hide();
    return saved;
}

void End(const Widgets& w, int savedTabIndex)
{
    w.subProgress->hide();
    w.list->setEnabled(true);
    w.list->show();
    w.tabs->setTabVisible(TabNominated, true);
    w.tabs->setTabVisible(TabDenominated, true);
    // 2, the Building tab, becomes 0, while 0 and 1 are kept.
    w.tabs->setCurrentIndex(savedTabIndex > 1 ? 0 : savedTabIndex);
    w.tabs->setTabVisible(TabBuilding, false);
    w.main->setEnabled(true);
    w.main->show();
}
} // namespace BuildingPass
