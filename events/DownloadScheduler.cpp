#include "events/DownloadScheduler.h"

#include "events/EventsStartup.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "results/CardState.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"

namespace {
// The service's result of an entry, with its place and comment, into a prepared result: marked uploaded,
// since the service holds it, and shown where the card shows an entry's result.
void TakeServiceResult(t_result& result, const t_event_result_guids& entry, const t_event_data* eventType)
{
    if (!entry.comments.isEmpty())
        result.comments = entry.comments;
    if (entry.eventResult.isEmpty())
        return;
    const int slot = CardState::EntryResultSlot(eventType);
    result.SetFieldResult(slot, entry.eventResult);
    if (result.fieldResultFloat(slot) > 0.001f)
        result.SetStatus(QStringLiteral("OK"));
    bool whole = false;
    const int place = entry.racePlace.toInt(&whole);
    if (whole && place > 0)
        result.Place = place;
    result.uploaded = true;
    result.heldByService = true;
}
} // namespace

DownloadScheduler::DownloadScheduler(DownloadSchedulerView& view, EventsStartup& startup)
    : view(view)
    , startup(startup)
{
}

void DownloadScheduler::StoreHandOver(PendingRace race)
{
    pendingRace = std::move(race);
    startup.pendingRequests.openRacePending = true;
}

std::optional<int> DownloadScheduler::Tick()
{
    if (!view.FormVisible())
        return std::nullopt;
    // A request served now would be the web client's second operation: it waits for the next tick. A
    // refused request must not count as a failed download either.
    if (startup.initialLoadRunning || QXWeb->IsBusy())
        return IdleMs;

    // Each flag is cleared before its work, so that a click during the work's wait raises it anew.
    PendingRequests& requests = startup.pendingRequests;
    const auto serve = [](bool& flag, auto&& work) {
        flag = false;
        work();
        return IdleMs;
    };
    if (requests.openRacePending)
        return serve(requests.openRacePending, [this] { ServeHandOver(); });
    if (requests.dateChangeRequested)
        return serve(requests.dateChangeRequested, [this] { ServeDateChange(); });
    if (requests.resyncAllRequested)
        return serve(requests.resyncAllRequested, [this] { ServeResync(); });
    if (requests.refreshMembersRequested)
        return serve(requests.refreshMembersRequested, [this] { ServeMembers(); });
    if (requests.refreshCRsRequested)
        return serve(requests.refreshCRsRequested, [this] { ServeCRs(); });
    if (requests.refreshPBsRequested)
        return serve(requests.refreshPBsRequested, [this] { ServePBs(); });
    if (requests.refreshEventsRequested)
        return serve(requests.refreshEventsRequested, [this] { ServeEvents(); });

    if (view.ProgressOverlayShown() || startup.offlineDownloadDone)
        return IdleMs;
    return OfflineStep();
}

void DownloadScheduler::ServeHandOver()
{
    const PendingRace race = std::move(pendingRace);
    pendingRace = PendingRace();
    // The results screen reads the result files that the pass prepared.
    QXFile->FinishDayEntryWrite();
    view.HandOver(race);
}

void DownloadScheduler::ServeDateChange()
{
    QXData->currentSettings.current_date = view.ChosenDay();
    SaveReport::SaveSettings();
    QXData->eventGuidList.Clear();
    view.ClearDayViews();
    startup.reloadDayFiles = true;
    view.StartInitialLoad();
    startup.pendingRequests.refreshEventsRequested = true;
    StartNewPass();
}

void DownloadScheduler::ServeResync()
{
    // The lists are replaced as each download succeeds, not emptied first: without a connection the day
    // stays open for entry.
    QXData->eventResultDownloadList.Clear();
    StartNewPass();
    view.ResyncAll();
    view.HideProgress();
}

void DownloadScheduler::ServeMembers()
{
    using Refresh = DownloadSchedulerView::Refresh;
    QXWeb->DownloadMembers(view.RefreshBar(Refresh::Members));
    view.ShowLoadedCount(Refresh::Members, QXData->memberList.Count());
    view.RebuildMemberTable();
    view.HideRefreshBar(Refresh::Members);
}

void DownloadScheduler::ServeCRs()
{
    using Refresh = DownloadSchedulerView::Refresh;
    QXWeb->DownloadMembers(view.RefreshBar(Refresh::Members));
    QXWeb->DownloadCentreRecords(view.RefreshBar(Refresh::CRs));
    view.ShowLoadedCount(Refresh::CRs, QXData->crList.Count());
    view.HideRefreshBar(Refresh::CRs);
}

void DownloadScheduler::ServePBs()
{
    using Refresh = DownloadSchedulerView::Refresh;
    QXWeb->DownloadMembers(view.RefreshBar(Refresh::Members));
    QXWeb->DownloadPersonalBests(view.RefreshBar(Refresh::PBs));
    view.ShowLoadedCount(Refresh::PBs, QXData->pbList.Count());
    view.HideRefreshBar(Refresh::PBs);
}

void DownloadScheduler::ServeEvents()
{
    using Refresh = DownloadSchedulerView::Refresh;
    const s_settings& s = QXData->currentSettings;
    QXWeb->DownloadMembers(view.RefreshBar(Refresh::Members));
    if (QXWeb->SignIn(s.current_user, s.current_password) == srSignedIn)
        QXWeb->DownloadSeasonEventsWithProgress(view.RefreshBar(Refresh::Events), s.current_date);
    view.FollowAllowManual();
    view.ShowLoadedCount(Refresh::Events, QXData->eventGuidList.Count());
    StartNewPass();
    view.RebuildViews();
    view.HideRefreshBar(Refresh::Events);
}

void DownloadScheduler::StartNewPass()
{
    startup.offlineDownloadDone = false;
    emptyThisPass.clear();
}

int DownloadScheduler::OfflineStep()
{
    const s_settings& s = QXData->currentSettings;
    const int count = QXData->eventGuidList.Count();
    // Held here: the download waits in the event loop, and a rebuild meanwhile may empty the store's list.
    std::shared_ptr<t_event_guids> event;
    int position = 0;
    for (int i = 0; i < count; ++i) {
        const auto& candidate = QXData->eventGuidList.At(i);
        if (candidate && !candidate->downloaded && !emptyThisPass.contains(candidate->eventGuid)) {
            event = candidate;
            position = i + 1;
            break;
        }
    }

    if (!event) {
        view.ShowDownloadLine(count > 0
                ? QStringLiteral("All results available for offline entry")
                : QStringLiteral("No results available to download for offline entry"),
            false, 0, 0);
        QXFile->MergeEventResultGUIDs(s.current_date);
        startup.offlineDownloadDone = true;
        emptyThisPass.clear();
        return NextStepMs;
    }

    view.ShowDownloadLine(QStringLiteral("Downloading event %1 of %2 from Brevanta").arg(position).arg(count),
        true, count, position);
    if (!QXWeb->DownloadEventResultsEx(event->eventGuid, true))
        return RetryMs;
    // No entrants published yet: marked downloaded, the event would never be asked again, and an empty
    // result file would read "No results recorded" instead of a count of its entrants.
    if (QXData->eventResultDownloadList.IsEmpty()) {
        emptyThisPass.insert(event->eventGuid);
        return NextStepMs;
    }

    // The entries and the result file made from them are downloaded data that the next pass can fetch
    // again: merged at once and written by a worker, the day's event file with the event marked fetched
    // after them, so that a step never waits for the disk. The result file is queued first, so that the
    // write that marks the event fetched carries it.
    event->downloaded = true;
    if (!QXFile->HasEventResults(event->eventType, event->heatType, event->age, event->gender)) {
        const auto results = NewEventResults(*event, QXData->eventResultDownloadList);
        SaveReport::ShownOnce(QXFile->PrepareEventResults(event->eventType, event->heatType, event->age,
                                  event->gender, results.get()),
            QStringLiteral("The results prepared for offline entry could not be saved."));
    }
    QXFile->MergeEventResultGUIDs(s.current_date);
    return NextStepMs;
}

std::shared_ptr<RecordList<t_result>> DownloadScheduler::NewEventResults(
    const t_event_guids& event, const RecordList<t_event_result_guids>& entries)
{
    const auto eventType = QXData->GetEvent(event.eventType);
    const bool highJump = eventType && TUtilities::IsHighJumpEvent(eventType->shortName);
    auto results = std::make_shared<RecordList<t_result>>();
    for (const auto& [key, entry] : entries) {
        if (!entry || entry->eventGuid != event.eventGuid)
            continue;
        auto result = std::make_shared<t_result>();
        result->loading = true;
        if (eventType)
            result->SetUom(eventType->unitOfMeasure);
        result->eventType = entry->eventType;
        result->eventGuid = entry->eventGuid;
        result->eventResultGuid = entry->eventResultGuid;
        result->heattype = entry->heattype;
        result->nominated = true;
        result->isSimpleHJ = highJump && QXData->currentSettings.simpleHJ;
        if (eventType) {
            result->improvement = eventType->improvement;
            if (const auto member = QXData->GetMember(entry->memberGuid)) {
                result->membershipNumber = member->memberID;
                result->memberGuid = entry->memberGuid;
            }
        }
        TakeServiceResult(*result, *entry, eventType.get());
        result->loading = false;
        results->Add(result->ToString(), result);
    }
    return results;
}
