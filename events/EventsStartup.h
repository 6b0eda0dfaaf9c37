#pragma once
#include <QDateTime>
#include <QString>

class ProgressTarget;

// The requests that the download scheduler serves one per tick; a new show of the screen drops them.
struct PendingRequests {
    bool openRacePending = false;
    bool refreshMembersRequested = false;
    bool refreshCRsRequested = false;
    bool refreshPBsRequested = false;
    bool refreshEventsRequested = false;
    bool resyncAllRequested = false;
    bool dateChangeRequested = false;

    void Clear() { *this = PendingRequests(); }
    bool Any() const
    {
        return openRacePending || refreshMembersRequested || refreshCRsRequested || refreshPBsRequested
            || refreshEventsRequested || resyncAllRequested || dateChangeRequested;
    }
};

// What the start-up step asks of the events screen. The step stays testable without widgets: a test
// gives it a view that records.
class EventsScreenView {
public:
    virtual ~EventsScreenView() = default;
    // LabelProgress, where the loads and downloads write their steps.
    virtual ProgressTarget* ProgressLabel() = 0;
    virtual void ShowProgress() = 0;
    // Leaves the overlay up while a start-up step runs.
    virtual void HideProgress() = 0;
    // The Event Order list holds an item.
    virtual bool HasEventItems() const = 0;
    // LabelDate shows the working day; the "Upload All" area is hidden.
    virtual void ShowWorkingDay() = 0;
    virtual void RefreshEventItems() = 0;
    // The picker's category lists and the Favourites list.
    virtual void BuildPickerLists() = 0;
    // The member table and the Manual tab's selectors.
    virtual void BuildMemberLists() = 0;
    // The grouped and Event Order views from the store's scheduled events.
    virtual void RebuildViews() = 0;
    virtual void ShowManualNominationsButton(bool visible) = 0;
    // Signs out and returns to the login screen.
    virtual void SignOut() = 0;
};

// A non-super user may work only on days whose date plus seven days is not before the present moment.
namespace WorkingDay {
bool IsTooOld(const QDateTime& day, const QDateTime& now);
}

// The events screen's start-up: what a show does, the start-up step (working day, local loads, quiet
// sign-in, download chain, rebuild, usage record) and the text of the no-events panel.
//
// The chain downloads only in a run that had to download the event types (a fresh install, or after a
// sign-out): each later list only when it is still empty, and never after a failed download. A chain that
// finds the account without results-entry access signs out and ends the step there, so that nothing is
// sent for a signed-out user and the next show is a first show again.
class EventsStartup {
public:
    explicit EventsStartup(EventsScreenView& view);

    bool firstShow = true;
    bool reloadDayFiles = false;
    bool initialLoadRunning = false;
    bool shownForSummary = false;
    bool offlineDownloadDone = false;
    PendingRequests pendingRequests;

    // The state after construction and after every sign-out: the next step is a first show.
    void Reset();
    // A show of the screen. False for a show for a summary, which only recounts the items; otherwise the
    // pending requests are dropped and the start-up step is to follow.
    bool Show();
    // The start-up step. On a first show the user's files load on a worker and the step ends once they
    // are in (initialLoadRunning false again); otherwise it ends before this returns.
    void TimerInitTimer();
    void LocalFilesLoaded();
    void BuildEventLists(bool afterRefresh);
    // The chain over every list again, whatever it holds, then the rebuild. A list whose download fails or
    // is not reached keeps its records and its file.
    void ResyncAll();

    // The no-events panel's text; empty when the panel stays hidden (the Manual tab is current, or the Event
    // Order list holds an item).
    static QString NoEventsText(bool manualTabCurrent, bool hasEventItems);
    // The data side of a sign-out: the login state is cleared and saved with today as the working day, the
    // login's portrait walk ends, and every list of the store but the favourites is emptied.
    static void EndSession();

private:
    // False when the account had no results-entry access and the chain signed out. `everyList` downloads
    // the lists that already hold records too.
    bool SignInAndDownload(bool everyList);
    // The step's end, after its loads: the usage record, the nominations button, the overlay.
    void FinishStep();
    // During a start-up step: one turn of the event loop without user input.
    void LetTheInterfaceRun();

    EventsScreenView& view;
    bool signedOut = false;
    bool userFilesLoading = false;
};
