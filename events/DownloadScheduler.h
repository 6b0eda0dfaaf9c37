#pragma once
#include "model/RecordList.h"
#include "model/Records.h"
#include "model/Result.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class EventsStartup;
class ProgressTarget;

// One hand-over to the results screen, stored until the scheduler's next tick. The events are a list of
// its own (the records are shared), so the caller's list may go away meanwhile.
struct PendingRace {
    RecordList<t_event_guids> events;
    QString name;
    QString heatText;
    QString guidText;
    std::shared_ptr<t_event_data> eventType;
    bool manualTab = false;
};

// What a tick asks of the events screen.
class DownloadSchedulerView {
public:
    enum class Refresh { Members, CRs, PBs, Events };

    virtual ~DownloadSchedulerView() = default;
    virtual bool FormVisible() const = 0;
    virtual bool ProgressOverlayShown() const = 0;
    // Hides the overlay, opens the results screen for the hand-over, hides the selection bar and the form.
    virtual void HandOver(const PendingRace& race) = 0;
    // The day chosen on the change-date panel.
    virtual QDateTime ChosenDay() const = 0;
    // Empties the Event Order list and the grouped view, with the view's buttons and selection.
    virtual void ClearDayViews() = 0;
    // Runs the screen's start-up step again shortly (TimerInit).
    virtual void StartInitialLoad() = 0;
    // The start-up download chain over every list again, and the rebuild (EventsStartup::ResyncAll).
    virtual void ResyncAll() = 0;
    virtual void HideProgress() = 0;
    // The menu's bar of one refresh; may be null.
    virtual ProgressTarget* RefreshBar(Refresh list) = 0;
    virtual void ShowLoadedCount(Refresh list, int count) = 0;
    virtual void HideRefreshBar(Refresh list) = 0;
    virtual void RebuildMemberTable() = 0;
    // The Manual tab and its menu options follow the allowManual setting.
    virtual void FollowAllowManual() = 0;
    // The views rebuilt from the store, without a sign-in.
    virtual void RebuildViews() = 0;
    // The download line under the tabs: its text, and the bar (hidden when not shown).
    virtual void ShowDownloadLine(const QString& text, bool barShown, int maximum, int value) = 0;
};

// The events screen's download timer: one request per tick in a fixed precedence (hand-over, change of
// day, resync, members, centre records, PBs, the day's events), otherwise one step of the offline pass
// that fetches each scheduled event's entry list and prepares a result file for events never recorded.
//
// Nothing runs while the screen is hidden, while its start-up step runs, or while the web client waits
// for another operation: the client takes one operation at a time and would refuse the second.
class DownloadScheduler {
public:
    static constexpr int IdleMs = 500;
    static constexpr int NextStepMs = 50;
    static constexpr int RetryMs = 5000;

    DownloadScheduler(DownloadSchedulerView& view, EventsStartup& startup);

    // Stores the hand-over and raises its request.
    void StoreHandOver(PendingRace race);
    const PendingRace& Pending() const { return pendingRace; }

    // One tick. The interval to re-arm the timer with; none when the screen is hidden (the timer then
    // keeps its interval).
    std::optional<int> Tick();

    // The result file prepared for an event never recorded here: one nominated result per entry of the
    // event (its eventGuid compared exactly), built without reaching the audit log. "DNS" at place 0, or
    // what the entry says the service holds.
    static std::shared_ptr<RecordList<t_result>> NewEventResults(
        const t_event_guids& event, const RecordList<t_event_result_guids>& entries);

private:
    void ServeHandOver();
    void ServeDateChange();
    void ServeResync();
    void ServeMembers();
    void ServeCRs();
    void ServePBs();
    void ServeEvents();
    int OfflineStep();
    // Every later rebuild asks again for the events whose entry list came back empty in this pass.
    void StartNewPass();

    DownloadSchedulerView& view;
    EventsStartup& startup;
    PendingRace pendingRace;
    QSet<QString> emptyThisPass;
};
