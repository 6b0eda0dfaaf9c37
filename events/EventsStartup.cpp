#include "events/EventsStartup.h"

#include <QCoreApplication>

#include "model/DataForm.h"
#include "platform/Clock.h"
#include "platform/ProgressTarget.h"
#include "platform/Prompts.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"

bool WorkingDay::IsTooOld(const QDateTime& day, const QDateTime& now)
{
    return day.addDays(7) < now;
}

EventsStartup::EventsStartup(EventsScreenView& view)
    : view(view)
{
}

void EventsStartup::Reset()
{
    firstShow = true;
    reloadDayFiles = false;
    shownForSummary = false;
}

bool EventsStartup::Show()
{
    initialLoadRunning = false;
    if (shownForSummary) {
        view.RefreshEventItems();
        shownForSummary = false;
        return false;
    }
    pendingRequests.Clear();
    return true;
}

void EventsStartup::TimerInitTimer()
{
    // A show while the user's files still load: the running step goes on and ends as usual.
    if (userFilesLoading) {
        initialLoadRunning = true;
        return;
    }
    initialLoadRunning = true;
    signedOut = false;
    const QDateTime now = Clock::Now();
    if (firstShow)
        QXData->currentSettings.current_date = now;
    // Applied at every step, so a day kept since the day before ages out too; saved with the next save.
    if (!QXData->IsSuperUser() && WorkingDay::IsTooOld(QXData->currentSettings.current_date, now))
        QXData->currentSettings.current_date = now;
    view.ShowWorkingDay();

    const auto loaded = [this] {
        userFilesLoading = false;
        LocalFilesLoaded();
        FinishStep();
    };
    if (firstShow && !view.HasEventItems()) {
        view.ShowProgress();
        QXData->eventGuidList.Clear();
        // The user's files load on a worker behind the overlay; the step goes on once they are installed.
        userFilesLoading = true;
        QXFile->LoadUserFiles(view.ProgressLabel(), loaded);
    } else if (reloadDayFiles) {
        reloadDayFiles = false;
        view.ShowProgress();
        QXFile->LoadDayFiles(view.ProgressLabel(), loaded);
    } else {
        view.RefreshEventItems();
        FinishStep();
    }
}

void EventsStartup::FinishStep()
{
    if (signedOut) {
        initialLoadRunning = false;
        return;
    }
    QXWeb->UpdateDailyHardwareInfo(QXData->currentSettings.current_date);
    view.ShowManualNominationsButton(QXFile->HasNominations());
    initialLoadRunning = false;
    // A change of day keeps the overlay up for the scheduler's download of the new day's events.
    if (!pendingRequests.refreshEventsRequested)
        view.HideProgress();
    firstShow = false;
}

void EventsStartup::LocalFilesLoaded()
{
    BuildEventLists(false);
}

void EventsStartup::BuildEventLists(bool afterRefresh)
{
    if (!afterRefresh && !SignInAndDownload(false))
        return;
    view.RebuildViews();
}

void EventsStartup::ResyncAll()
{
    if (SignInAndDownload(true))
        view.RebuildViews();
}

bool EventsStartup::SignInAndDownload(bool everyList)
{
    offlineDownloadDone = false;
    s_settings& s = QXData->currentSettings;
    const TSignInResult signIn
        = QXWeb->SignInWithProgress(s.current_user, s.current_password, false, nullptr);
    // A refused or failed sign-in keeps the access level of the last one that succeeded.
    if (!QXWeb->HasResultsEntryAccess()) {
        Prompts::ShowMessage(QStringLiteral("User ") + s.current_user
            + QStringLiteral(" does not have access to Kelvaro results entry."));
        signedOut = true;
        view.SignOut();
        return false;
    }

    ProgressTarget* progress = view.ProgressLabel();
    bool ok = false;
    // A download replaces its list only when it succeeds, so a resync that fails keeps what it had.
    const auto due = [everyList](const auto& list) { return everyList || list.IsEmpty(); };
    if (signIn == srSignedIn && due(QXData->eventList))
        ok = QXWeb->DownloadEventTypes(progress);
    // The sign-in and a download end with synchronous saves: the screen repaints before the lists build.
    LetTheInterfaceRun();
    if (progress)
        progress->SetText(QStringLiteral("Building event list..."));
    view.BuildPickerLists();
    if (ok && due(QXData->memberList))
        ok = QXWeb->DownloadMembers(progress);
    view.BuildMemberLists();
    LetTheInterfaceRun();
    if (ok && due(QXData->crList))
        ok = QXWeb->DownloadCentreRecords(progress);
    if (ok && due(QXData->pbList))
        ok = QXWeb->DownloadPersonalBests(progress);
    if (ok && due(QXData->eventGuidList))
        QXWeb->DownloadSeasonEventsWithProgress(progress, s.current_date);
    if (progress)
        progress->SetText(QStringLiteral("Loading local results..."));
    QXFile->LoadEventResultGUIDs(s.current_date);
    LetTheInterfaceRun();
    return true;
}

void EventsStartup::LetTheInterfaceRun()
{
    // Behind the overlay a centre's member table, entries and views each take a good part of a second
    // together: between them the screen repaints and its timers run. Taps wait for the step's end.
    if (initialLoadRunning)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString EventsStartup::NoEventsText(bool manualTabCurrent, bool hasEventItems)
{
    if (manualTabCurrent || hasEventItems)
        return {};
    if (QXData->memberList.IsEmpty())
        return IsNoGuid(QXData->currentSettings.current_school_guid)
            ? QStringLiteral("There are no members in this centre, contact your centre administration")
            : QStringLiteral("There are no members in your club, contact your centre administration");
    if (!QXData->userEventAccessList.IsEmpty() || QXData->IsSuperUser())
        return QStringLiteral("No events loaded, check Brevanta and click the Refresh button to try again");
    return QStringLiteral("You are not authorised to run any events, contact your centre administration");
}

void EventsStartup::EndSession()
{
    QXData->currentSettings.ClearLoginState();
    QXData->currentSettings.current_date = Clock::Now();
    // Unsaved, the next start would open signed in as this official.
    SaveReport::SaveSettings();
    // Pictures fetched for this login must not land in the next user's folder.
    QXWeb->StopPortraitThread();
    QXData->ClearLists();
}
