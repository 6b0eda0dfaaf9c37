/*
 * Drives the download scheduler one tick at a time, without its timer, against a sample service,
 * and checks what a tick requests, reports to the view and leaves on disk. A stored hand-over is
 * served before a requested refresh, and with nothing requested a tick fetches the next event of
 * the offline pass. The tick answers the interval until the next one, or nothing to keep the
 * present interval. Prepared results reach the disk through a background writer, so tests that
 * read the files back first wait for them or call FinishDayEntryWrite.
 */
#include "events/DownloadScheduler.h"
#include "events/EventItemRules.h"
#include "events/EventsStartup.h"
#include "model/DataForm.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tests/events/EventTestData.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QtTest>

using EventTestData::AddEvent;
using FileTestSupport::ReadBytes;
using FileTestSupport::WriteBytes;
using Refresh = DownloadSchedulerView::Refresh;

namespace {
// The start-up step's screen, which the scheduler's tests never run.
class IdleScreen : public EventsScreenView {
public:
    // No label stands behind the start-up progress here, so null is answered; the tests look at
    // the scheduler's own view instead.
    ProgressTarget* ProgressLabel() override { return nullptr; }
    void ShowProgress() override { }
    void HideProgress() override { }
    bool HasEventItems() const override { return false; }
    void ShowWorkingDay() override { }
    void RefreshEventItems() override { }
    void BuildPickerLists() override { }
    void BuildMemberLists() override { }
    void RebuildViews() override { }
    void ShowManualNominationsButton(bool) override { }
    void SignOut() override { }
};

// Records what a tick asks of the screen.
class RecordingSchedulerView : public DownloadSchedulerView {
public:
    // Visibility and overlay are switches the test sets. A hidden form holds back a requested
    // refresh, and a shown overlay holds back the offline step.
    bool FormVisible() const override { return visible; }
    bool ProgressOverlayShown() const override { return overlay; }
    void HandOver(const PendingRace& race) override
    {
        calls << QStringLiteral("HandOver");
        handedOver.append(race);
        // Looked up while the scheduler is still inside its tick. Asked after the tick, the writer
        // might have caught up, and a file that came too late would go unnoticed.
        resultsAtHandOver.append(QXFile->HasEventResultsFor(race.guidText));
    }
    QDateTime ChosenDay() const override { return chosenDay; }
    void ClearDayViews() override { calls << QStringLiteral("ClearDayViews"); }
    void StartInitialLoad() override { calls << QStringLiteral("StartInitialLoad"); }
    void ResyncAll() override { calls << QStringLiteral("ResyncAll"); }
    void HideProgress() override { calls << QStringLiteral("HideProgress"); }
    // A null target lets a refresh run with no bar. This call, HideRefreshBar and
    // FollowAllowManual leave no mark in calls, so the exact comparisons of that list don't see
    // them.
    ProgressTarget* RefreshBar(Refresh) override { return nullptr; }
    void ShowLoadedCount(Refresh list, int count) override { counts.append({ list, count }); }
    void HideRefreshBar(Refresh) override { }
    void RebuildMemberTable() override { calls << QStringLiteral("RebuildMemberTable"); }
    void FollowAllowManual() override { }
    void RebuildViews() override { calls << QStringLiteral("RebuildViews"); }
    void ShowDownloadLine(const QString& text, bool barShown, int maximum, int value) override
    {
        // The texts are all kept in order, while bar holds just the latest state, so the bar has
        // to be checked right after the tick in question.
        lines << text;
        bar = { barShown, maximum, value };
    }

    bool visible = true;
    bool overlay = false;
    QDateTime chosenDay;
    QStringList calls;
    QList<PendingRace> handedOver;
    // Whether the handed-over event's result file was on disk when the results screen was asked to open.
    QList<bool> resultsAtHandOver;
    QList<QPair<Refresh, int>> counts;
    QStringList lines;
    struct {
        bool shown = false;
        int maximum = 0;
        int value = 0;
    } bar;
};

// The scheduler over the forms of a fixture, signed in to the sample service.
struct Scheduler {
    // The order of the members matters: the scheduler is built with the view and the start-up
    // step, and the step with the screen, so each has to exist before what uses it. requests is a
    // reference into startup, so a flag set through it is the one the scheduler sees.
    IdleScreen screen;
    EventsStartup startup { screen };
    RecordingSchedulerView view;
    DownloadScheduler scheduler { view, startup };
    PendingRequests& requests = startup.pendingRequests;
};

bool SignIn(ServiceFixture& f)
{
    if (!f.SignInAsOfficial())
        return false;
    // The event refresh signs in with this password, as the change-of-day test shows by setting a
    // wrong one, so it is filled in beside the signed-in session.
    QXData->currentSettings.current_password = ServiceFixture::OfficialPassword;
    return true;
}

// The requests that reached the service, by their first path segment, without the portrait walk.
QStringList Requests(const SampleService& service)
{
    // Cut to its first segment, events/geteventresultsbyevent/ becomes events/, so a test can
    // compare the kinds of request and their order without spelling out guids.
    QStringList paths;
    for (const ReceivedRequest& r : service.Received())
        if (!r.path.startsWith(QLatin1String("portraits/")))
            paths << r.path.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
    return paths;
}

QStringList EntryRequests(const SampleService& service)
{
    // Takes the event guid from the end of each path, in order of arrival. An event asked for
    // twice stands in the list twice, which is how a retry shows.
    QStringList guids;
    for (const ReceivedRequest& r : service.ReceivedFor(QStringLiteral("events/geteventresultsbyevent/")))
        guids << r.path.section(QLatin1Char('/'), -1);
    return guids;
}

QString SampleGuid(int n)
{
    // The number is padded with zeros to twelve digits: 3 gives
    // e7000000-0000-4000-8000-000000000003.
    return QStringLiteral("e7000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Ten events: the first, second and fourth fetched in an earlier run (no entry lists behind them), the
// others the sample's seven events with entrants.
void AddTenEvents()
{
    // sample moves on only for events not marked as fetched earlier, so positions and sample
    // numbers drift apart: position 3 is sample 1, position 5 is sample 2, and positions 6 to 10
    // are samples 3 to 7.
    int sample = 1;
    for (int i = 1; i <= 10; ++i) {
        const bool earlier = i == 1 || i == 2 || i == 4;
        const QString guid
            = earlier ? QStringLiteral("f0000000-0000-4000-8000-00000000000%1").arg(i) : SampleGuid(sample++);
        // The ages run from 11 to 19 and end with 110. Type, heat and gender are alike in all ten,
        // so the age alone keeps their result files apart.
        AddEvent(guid, QStringLiteral("100m"), QStringLiteral("Heat_A"), QStringLiteral("1%1").arg(i),
            QStringLiteral("M"), earlier);
    }
}

std::shared_ptr<t_event_data> AddEventType(
    const QString& name, const QString& unit, const QString& improvement)
{
    // The new type is answered so that a caller can add what isn't set here, such as its category.
    auto type = std::make_shared<t_event_data>();
    type->shortName = name;
    type->unitOfMeasure = unit;
    type->improvement = improvement;
    QXData->eventList.Add(type);
    return type;
}

std::shared_ptr<t_event_result_guids> Entry(
    const QString& eventGuid, const QString& resultGuid, const QString& memberGuid)
{
    // Type and heat are fixed; a test of another event type overwrites eventType afterwards.
    auto entry = std::make_shared<t_event_result_guids>();
    entry->eventGuid = eventGuid;
    entry->eventResultGuid = resultGuid;
    entry->memberGuid = memberGuid;
    entry->eventType = QStringLiteral("High Jump");
    entry->heattype = QStringLiteral("Final");
    return entry;
}

// Ticks until the offline pass has ended, answering each tick's interval; stops after a failure.
QList<int> RunPass(Scheduler& s)
{
    // The ticks follow one another at once: the intervals are collected, not waited out. The tick
    // that closes the pass adds one too, so a pass without failures gives one more interval than
    // the events it asks for. After a failure RetryMs is the last in the list.
    QList<int> intervals;
    while (!s.startup.offlineDownloadDone) {
        const std::optional<int> next = s.scheduler.Tick();
        if (!next)
            break;
        intervals << *next;
        if (*next == DownloadScheduler::RetryMs)
            break;
    }
    return intervals;
}
} // namespace

// Where a test uses both, the fixture is made first and the scheduler second, so the scheduler is
// destroyed while the forms it works on still exist.
class DownloadSchedulerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Three ticks with two jobs waiting: the first opens the race and leaves the refresh alone,
    // the second finds the form hidden and does nothing, the third downloads. Personal bests bring
    // the member list along, yet only their own count is shown.
    void handOverIsServedBeforeARefreshWhichWaitsForTheVisibleForm()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        Scheduler s;
        PendingRace race;
        race.name = QStringLiteral("100m");
        race.events.Add(SampleGuid(1), AddEvent(SampleGuid(1), "100m", "Heat_A", "10", "M"));
        s.scheduler.StoreHandOver(race);
        s.requests.refreshPBsRequested = true;

        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QCOMPARE(s.view.calls, QStringList { "HandOver" });
        QCOMPARE(s.view.handedOver.value(0).name, QStringLiteral("100m"));
        QCOMPARE(s.view.handedOver.value(0).events.Count(), 1);
        // Cleared by the tick that served it; left set, it would have the next tick open the race
        // again.
        QVERIFY(!s.requests.openRacePending);
        QVERIFY(Requests(f.service).isEmpty());

        // The hand-over hid the events screen: the refresh waits, and the timer keeps its interval.
        s.view.visible = false;
        QVERIFY(!s.scheduler.Tick());
        QVERIFY(s.requests.refreshPBsRequested);
        QVERIFY(Requests(f.service).isEmpty());

        s.view.visible = true;
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QVERIFY(!s.requests.refreshPBsRequested);
        QCOMPARE(Requests(f.service), QStringList({ "memberlist/", "pblist/" }));
        QCOMPARE(s.view.counts.size(), 1);
        QCOMPARE(s.view.counts.first().first, Refresh::PBs);
        QCOMPARE(s.view.counts.first().second, QXData->pbList.Count());
    }

    void refreshesDownloadMembersFirstButCountOnlyTheirOwnList_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("memberTableRebuilt");
        QTest::newRow("members") << 0 << QStringList { "memberlist/" } << int(Refresh::Members) << true;
        QTest::newRow("centre records")
            << 1 << QStringList { "memberlist/", "centrerecordlist/" } << int(Refresh::CRs) << false;
        QTest::newRow("personal bests")
            << 2 << QStringList { "memberlist/", "pblist/" } << int(Refresh::PBs) << false;
    }
    void refreshesDownloadMembersFirstButCountOnlyTheirOwnList()
    {
        QFETCH(int, request);
        QFETCH(QStringList, paths);
        QFETCH(int, counted);
        QFETCH(bool, memberTableRebuilt);
        ServiceFixture f;
        QVERIFY(SignIn(f));
        Scheduler s;
        // The order matches the request column: 0 for members, 1 for centre records, 2 for
        // personal bests.
        bool* flags[] = { &s.requests.refreshMembersRequested, &s.requests.refreshCRsRequested,
            &s.requests.refreshPBsRequested };
        *flags[request] = true;

        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QCOMPARE(Requests(f.service), paths);
        QCOMPARE(s.view.counts.size(), 1);
        QCOMPARE(int(s.view.counts.first().first), counted);
        // Only the members refresh rebuilds the table, although the member list is downloaded in
        // all three rows.
        QCOMPARE(s.view.calls.contains("RebuildMemberTable"), memberTableRebuilt);
        QVERIFY(!s.requests.Any());
    }

    // A request isn't lost while the initial load runs: the tick idles and leaves the flag set for
    // a later one.
    void nothingIsServedWhileAStartUpStepRuns()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        Scheduler s;
        s.requests.refreshMembersRequested = true;
        s.startup.initialLoadRunning = true;
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QVERIFY(s.requests.refreshMembersRequested);
        QVERIFY(Requests(f.service).isEmpty());
    }

    // A feedback post or an upload from the events screen waits in the event loop; the tick comes
    // meanwhile and must neither hand the client a second operation nor count its refusal as a failure.
    void aTickDuringAnotherOperationServesNothing_data()
    {
        QTest::addColumn<bool>("membersRequested");
        QTest::newRow("a refresh waits") << true;
        QTest::newRow("the offline step waits") << false;
    }
    void aTickDuringAnotherOperationServesNothing()
    {
        QFETCH(bool, membersRequested);
        ServiceFixture f;
        QVERIFY(SignIn(f));
        Scheduler s;
        // Not fetched yet, so in the row without a refresh there is an offline step that could
        // run.
        const auto event = AddEvent(SampleGuid(3), "100m", "Final", "12", "M");
        s.requests.refreshMembersRequested = membersRequested;
        SampleFault slow;
        slow.path = QStringLiteral("centrerecordlist/");
        slow.delayMs = 300;
        f.service.Script(slow);

        std::optional<int> during;
        // The download below waits in its own event loop for the 300 ms delay, and the timer fires
        // 50 ms in, so the tick runs in the middle of it. The timer has to be set first, as the
        // download doesn't return until it is over.
        QTimer::singleShot(50, [&] { during = s.scheduler.Tick(); });
        QVERIFY(QXWeb->DownloadCentreRecords(nullptr));

        // IdleMs and not RetryMs: the tick stood back, it didn't fail. A tick that never ran would
        // leave the value empty and be caught here too.
        QCOMPARE(during, std::optional<int>(DownloadScheduler::IdleMs));
        QCOMPARE(s.requests.refreshMembersRequested, membersRequested);
        QVERIFY(!event->downloaded);
        QCOMPARE(Requests(f.service), QStringList { "centrerecordlist/" });
        QVERIFY(s.view.lines.isEmpty());
    }

    // The event still to be fetched shows that it is the overlay that holds the offline step back,
    // not a lack of work.
    void noRequestAndTheOverlayUpIdles()
    {
        ServiceFixture f;
        Scheduler s;
        AddEvent(SampleGuid(3), "100m", "Final", "12", "M");
        s.view.overlay = true;
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QVERIFY(Requests(f.service).isEmpty());
        QVERIFY(s.view.lines.isEmpty());
    }

    void offlinePassCountsPositionsOverTheWholeDay()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        // Results are prepared with the unit and improvement of their event type, so the types are
        // downloaded before the pass.
        QXWeb->DownloadEventTypes(nullptr);
        Scheduler s;
        AddTenEvents();
        SampleFault failure;
        failure.path = QStringLiteral("events/geteventresultsbyevent/") + SampleGuid(2);
        failure.status = 500;
        f.service.Script(failure);

        // Events 1 and 2 are marked as fetched, so the first tick goes to the third. Line and bar
        // count positions in the day, not fetches: they show 3 of 10 after a single request.
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::NextStepMs));
        QCOMPARE(s.view.lines.last(), QStringLiteral("Downloading event 3 of 10 from Brevanta"));
        QCOMPARE(s.view.bar.maximum, 10);
        QCOMPARE(s.view.bar.value, 3);
        // The fifth fails: 5 s later the same event is asked again, and the events behind it wait.
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::RetryMs));
        QCOMPARE(s.view.lines.last(), QStringLiteral("Downloading event 5 of 10 from Brevanta"));
        QVERIFY(!QXData->eventGuidList.At(4)->downloaded);
        // Seven ticks: one for each of events 5 to 10 and one that closes the pass. The scripted
        // fault is used up by then, so the second request for event 5 succeeds.
        QCOMPARE(RunPass(s).size(), 7);
        QCOMPARE(s.view.lines.mid(2, 6),
            QStringList(
                { "Downloading event 5 of 10 from Brevanta", "Downloading event 6 of 10 from Brevanta",
                    "Downloading event 7 of 10 from Brevanta", "Downloading event 8 of 10 from Brevanta",
                    "Downloading event 9 of 10 from Brevanta", "Downloading event 10 of 10 from Brevanta" }));
        QCOMPARE(s.view.lines.last(), QStringLiteral("All results available for offline entry"));
        QVERIFY(!s.view.bar.shown);
        // Eight requests for seven events: sample 2, the fifth event of the day, stands twice
        // because of its retry, and the three events marked before the pass are not asked for.
        QCOMPARE(EntryRequests(f.service),
            QStringList({ SampleGuid(1), SampleGuid(2), SampleGuid(2), SampleGuid(3), SampleGuid(4),
                SampleGuid(5), SampleGuid(6), SampleGuid(7) }));
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));

        // What a later start reads without a connection: the events this pass fetched stay fetched; the
        // three marked before it have no entries on disk and are fetched again.
        const QDateTime day = QXData->currentSettings.current_date;
        // Emptied first, so that what is compared below can come only from the files.
        QXData->eventGuidList.Clear();
        QXFile->LoadEventGUIDs(nullptr, day);
        QCOMPARE(QXData->eventGuidList.Count(), 10);
        for (const auto& [guid, event] : QXData->eventGuidList)
            QVERIFY2(event->downloaded == !guid.startsWith(QLatin1String("f0000000")), qPrintable(guid));
        QXData->eventResultList.Clear();
        QXFile->LoadEventResultGUIDs(day);
        QCOMPARE(QXData->eventResultList.Count(), 35);
        for (int n = 1; n <= 7; ++n)
            QVERIFY(QXFile->HasEventResultsFor(SampleGuid(n)));
    }

    // A folder gone bad during the pass: the official hears of the day's entry file once, with its name,
    // and the pass still makes every event it fetched ready for offline entry in memory.
    void aFailingSaveInThePassIsShownOnce()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        QXWeb->DownloadEventTypes(nullptr);
        Scheduler s;
        AddTenEvents();
        const QString entries = QXFile->GetEventResultGUIDFileName(QXData->currentSettings.current_date);
        // mkpath can't make a folder where a file of that name already stands, so such a file is
        // removed first.
        QFile::remove(entries);
        // A folder where the file should be: the write fails whoever runs the test.
        QVERIFY(QDir().mkpath(entries));
        // Messages from the set-up are dropped, so the count below is that of the pass alone.
        f.prompts.Clear();

        RunPass(s);
        QVERIFY(s.startup.offlineDownloadDone);
        // Seven events are fetched in this pass, yet one message is all that may come.
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY2(f.prompts.messages.front().startsWith(
                     QStringLiteral("The downloaded entries could not be saved.\n")),
            qPrintable(f.prompts.messages.front()));
        // The file by its place in the data folder.
        QVERIFY2(f.prompts.messages.front().contains(
                     QDir::toNativeSeparators(entries.mid(QXFile->GetDataFolder().size()))),
            qPrintable(f.prompts.messages.front()));
        // The message names the file by its place below the data folder; the path of the folder
        // itself must stay out of it.
        QVERIFY2(!f.prompts.messages.front().contains(QXFile->GetDataFolder()),
            qPrintable(f.prompts.messages.front()));
        QCOMPARE(EntryRequests(f.service).size(), 7);
        QCOMPARE(QXData->eventResultList.Count(), 35);
    }

    // With nothing to fetch, no request is made, so the test needs no sign-in. The first tick
    // shows the line and ends the pass; the next one idles and must not repeat the line.
    void emptyDayEndsThePassAtOnce()
    {
        ServiceFixture f;
        Scheduler s;
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::NextStepMs));
        QCOMPARE(s.view.lines, QStringList { "No results available to download for offline entry" });
        QVERIFY(s.startup.offlineDownloadDone);
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QCOMPARE(s.view.lines.size(), 1);
    }

    void eventWithoutEntrantsYetIsAskedAgainOnTheNextPass()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        QXWeb->DownloadEventTypes(nullptr);
        Scheduler s;
        const QString unpublished = QStringLiteral("e7000000-0000-4000-8000-0000000000aa");
        const auto empty = AddEvent(unpublished, "Shot Put", "Heat", "13", "M");
        const auto next = AddEvent(SampleGuid(6), "Shot Put", "Heat", "12", "F");

        // Three ticks: the event without entrants, the one with them, and the closing one. An
        // empty answer is no failure, which would give the retry interval and hold up the event
        // behind it, but it doesn't mark the event as fetched either.
        QCOMPARE(RunPass(s), QList<int>({ 50, 50, 50 }));
        QVERIFY(!empty->downloaded);
        QVERIFY(next->downloaded);
        // The prepared file reaches the disk from the background writer.
        QVERIFY(QTest::qWaitFor([] { return QXFile->HasEventResultsFor(SampleGuid(6)); }, 20000));
        QVERIFY(!QXFile->HasEventResultsFor(unpublished));
        QCOMPARE(EntryRequests(f.service), QStringList({ unpublished, SampleGuid(6) }));

        // A rebuild of the event lists starts the next pass.
        s.startup.offlineDownloadDone = false;
        f.service.ClearReceived();
        // Two ticks now: the unpublished event again and the closing one. The other event stays
        // fetched and is not asked for.
        QCOMPARE(RunPass(s), QList<int>({ 50, 50 }));
        QCOMPARE(EntryRequests(f.service), QStringList { unpublished });
    }

    void newResultFileHoldsOneNotRecordedResultPerEntrant_data()
    {
        QTest::addColumn<bool>("typeKnown");
        QTest::addColumn<bool>("simpleHJ");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("improvement");
        QTest::addColumn<bool>("markedSimple");
        QTest::addColumn<QString>("memberID");
        QTest::newRow("high jump, simple entry") << true << true << "m"
                                                 << "Up" << true << "501";
        QTest::newRow("high jump with attempts") << true << false << "m"
                                                 << "Up" << false << "501";
        // With the type unknown, the unit, the improvement and the membership number stay empty,
        // and the result isn't marked as a simple entry although the setting is on.
        QTest::newRow("unknown event type") << false << true << ""
                                            << "" << false << "";
    }
    void newResultFileHoldsOneNotRecordedResultPerEntrant()
    {
        QFETCH(bool, typeKnown);
        QFETCH(bool, simpleHJ);
        QFETCH(QString, unit);
        QFETCH(QString, improvement);
        QFETCH(bool, markedSimple);
        QFETCH(QString, memberID);
        FormsFixture f;
        QXData->currentSettings.simpleHJ = simpleHJ;
        if (typeKnown)
            AddEventType(QStringLiteral("High Jump"), QStringLiteral("m"), QStringLiteral("Up"));
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = QStringLiteral("m-1");
        member->memberID = QStringLiteral("501");
        QXData->memberList.Add(member);
        const auto event = AddEvent(QStringLiteral("ev-1"), "High Jump", "Final", "11", "M");
        RecordList<t_event_result_guids> entries;
        entries.Add(Entry(QStringLiteral("ev-1"), QStringLiteral("r-1"), QStringLiteral("m-1")));
        // Guids are compared with regard to case: EV-1 is another event than ev-1, so the three
        // entries give two results.
        entries.Add(Entry(QStringLiteral("EV-1"), QStringLiteral("r-other"), QStringLiteral("m-1")));
        // An entrant missing from the member list still gets a result, only without a membership
        // number.
        entries.Add(Entry(QStringLiteral("ev-1"), QStringLiteral("r-2"), QStringLiteral("m-unknown")));
        const QString auditLog
            = QXFile->GetDateFolder(QDateTime::currentDateTime()) + QStringLiteral("log.dat");

        // NewEventResults is static and works from the entries passed in and the shared lists, so
        // no scheduler or service is needed here.
        const auto results = DownloadScheduler::NewEventResults(*event, entries);
        QCOMPARE(results->Count(), 2);
        QCOMPARE(results->KeyAt(0), QStringLiteral("r-1"));
        QCOMPARE(results->KeyAt(1), QStringLiteral("r-2"));
        for (const auto& [key, result] : *results) {
            QCOMPARE(result->Status(), QStringLiteral("DNS"));
            QCOMPARE(result->Place, 0);
            QVERIFY(result->nominated);
            QVERIFY(!result->loading);
            QCOMPARE(result->uom(), unit);
            QCOMPARE(result->improvement, improvement);
            QCOMPARE(result->isSimpleHJ, markedSimple);
            QCOMPARE(result->eventGuid, QStringLiteral("ev-1"));
            QCOMPARE(result->heattype, QStringLiteral("Final"));
            QCOMPARE(result->BestResult(), QString());
        }
        QCOMPARE(results->At(0)->membershipNumber, memberID);
        QCOMPARE(results->At(1)->membershipNumber, QString());
        // Filling in a new result must not leave an entry in the log, so the file may not even
        // have been created.
        QVERIFY(!QFileInfo::exists(auditLog));
    }

    // What the service already holds for an entrant is in the prepared file, where the card shows it, and
    // counts as uploaded: the next upload must not send it as the official's.
    void preparedResultCarriesWhatTheServiceHolds_data()
    {
        QTest::addColumn<QString>("eventType");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("eventResult");
        QTest::addColumn<QString>("racePlace");
        QTest::addColumn<QString>("comments");
        QTest::addColumn<int>("slot");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("held");
        // The running rows expect the time in slot 1 as seconds, 00:14.62 giving 14.62. The
        // throwing rows expect the distance in slot 0, 08.40 giving 8.4.
        QTest::newRow("time, running event") << "100m"
                                             << "running"
                                             << "m.s"
                                             << "00:14.62"
                                             << "2"
                                             << "wind" << 1 << 14.62f << "OK" << 2 << true;
        QTest::newRow("distance, throwing event") << "Shot Put"
                                                  << "throwing"
                                                  << "m"
                                                  << "08.40"
                                                  << "0"
                                                  << "" << 0 << 8.4f << "OK" << 0 << true;
        // A place that can't be read as a number falls back to 0, and the distance is kept all the
        // same.
        QTest::newRow("place not a number") << "Shot Put"
                                            << "throwing"
                                            << "m"
                                            << "08.40"
                                            << "x"
                                            << "" << 0 << 8.4f << "OK" << 0 << true;
        // Without a result from the service the comment is still carried over, but the status
        // stays DNS and the result counts neither as uploaded nor as held.
        QTest::newRow("nothing held yet") << "100m"
                                          << "running"
                                          << "m.s"
                                          << ""
                                          << "0"
                                          << "late" << 1 << 0.0f << "DNS" << 0 << false;
    }
    void preparedResultCarriesWhatTheServiceHolds()
    {
        QFETCH(QString, eventType);
        QFETCH(QString, category);
        QFETCH(QString, unit);
        QFETCH(QString, eventResult);
        QFETCH(QString, racePlace);
        QFETCH(QString, comments);
        QFETCH(int, slot);
        QFETCH(float, value);
        QFETCH(QString, status);
        QFETCH(int, place);
        QFETCH(bool, held);
        FormsFixture f;
        AddEventType(eventType, unit, QStringLiteral("Down"))->eventTypeCategory = category;
        const auto event = AddEvent(QStringLiteral("ev-1"), eventType, "Final", "11", "M");
        auto entry = Entry(QStringLiteral("ev-1"), QStringLiteral("r-1"), QStringLiteral("m-1"));
        // The helper fills in High Jump, so the entry is given the type of the row here.
        entry->eventType = eventType;
        entry->eventResult = eventResult;
        entry->racePlace = racePlace;
        entry->comments = comments;
        RecordList<t_event_result_guids> entries;
        entries.Add(entry);
        const QString auditLog
            = QXFile->GetDateFolder(QDateTime::currentDateTime()) + QStringLiteral("log.dat");

        const auto results = DownloadScheduler::NewEventResults(*event, entries);
        QCOMPARE(results->Count(), 1);
        const t_result& result = *results->At(0);
        QCOMPARE(result.fieldResultFloat(slot), value);
        // With two slots, 1 - slot is the other one, so a value put in both or in the wrong one is
        // caught.
        QCOMPARE(result.fieldResultFloat(1 - slot), 0.0f);
        QCOMPARE(result.Status(), status);
        QCOMPARE(result.Place, place);
        QCOMPARE(result.comments, comments);
        QCOMPARE(result.uploaded, held);
        QCOMPARE(result.heldByService, held);
        QVERIFY(!QFileInfo::exists(auditLog));
    }

    // The sample's first 100m heat holds a time for Finn on the service: after the pass the event has
    // nothing to send, and the results screen opened without a connection shows the time on his card
    // before anything is typed.
    void serviceResultShowsOnTheCardAfterThePass()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        // The members are needed as well, since the card is found below through the member it
        // carries.
        QVERIFY(QXWeb->DownloadEventTypes(nullptr) && QXWeb->DownloadMembers(nullptr));
        Scheduler s;
        const auto event = AddEvent(SampleGuid(1), "100m", "Heat_A", "10", "M");
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::NextStepMs));
        QVERIFY(event->downloaded);
        const QString finn = QStringLiteral("6d000000-0000-4000-8000-000000000111");
        // The tick answers before its prepared file has to be on disk, so the background writer is
        // waited for.
        QVERIFY(QTest::qWaitFor([] { return QXFile->HasEventResultsFor(SampleGuid(1)); }, 20000));
        const auto prepared = QXFile->LoadEventResultsFor(SampleGuid(1));
        QVERIFY(prepared);
        const auto held = prepared->FindIf([&finn](const t_result& r) { return r.memberGuid == finn; });
        QVERIFY(held);
        QVERIFY(held->uploaded);
        QCOMPARE(prepared->Count(), 5);
        // Nothing is pending although a result stands in the file, because that result is marked
        // as uploaded.
        QCOMPARE(EventItemRules::CountResults(*prepared).pending, false);

        SampleFault down;
        down.dropConnection = true;
        down.times = -1;
        // Connections are dropped from here on, so what the card shows can come only from what the
        // pass left on the device.
        f.service.Script(down);
        Race->resize(420, 800);
        Race->show();
        Race->OpenForEvents({ event }, QStringLiteral("100m"), QStringLiteral("Heat_A"), SampleGuid(1),
            QXData->GetEvent(QStringLiteral("100m")), false);
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
        const TListBoxResults* card = nullptr;
        for (TListBoxResults* row : Race->NominatedRows())
            if (row->State().member && row->State().member->memberGuid == finn)
                card = row;
        // Null if no row carries the member, which is caught here before the card is read.
        QVERIFY(card);
        QCOMPARE(card->State().BestResult(), QStringLiteral("00:14.62"));
        QCOMPARE(card->State().Status(), QStringLiteral("OK"));
        // A picture to look at, written when ARDENTA_SCREENSHOT names a file.
        if (const QString shot = qEnvironmentVariable("ARDENTA_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(Race->grab().save(shot));
        Race->close();
    }

    void existingResultFileIsLeftAsItWas()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        QXWeb->DownloadEventTypes(nullptr);
        Scheduler s;
        const auto event = AddEvent(SampleGuid(1), "100m", "Heat_A", "10", "M");
        const QString path = QXFile->GetEventResultFileName("100m", "Heat_A", "10", "M");
        // Text that doesn't even start like a result file, so any rewriting would show in the
        // bytes. The event is marked as fetched all the same.
        const QByteArray recorded("results recorded before the download\r\n");
        QVERIFY(WriteBytes(path, recorded));

        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::NextStepMs));
        QVERIFY(event->downloaded);
        // Without this wait the bytes could be read before a pending write had its chance to
        // replace them.
        QXFile->FinishDayEntryWrite();
        QCOMPARE(ReadBytes(path), recorded);
    }

    // Opened straight after the step that fetched it, the event finds its prepared results on disk.
    void handOverFindsTheResultsTheStepPrepared()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        QXWeb->DownloadEventTypes(nullptr);
        Scheduler s;
        const auto event = AddEvent(SampleGuid(1), "100m", "Heat_A", "10", "M");
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::NextStepMs));
        PendingRace race;
        race.events.Add(event);
        // The recording view looks for the result file by this guid, so it is set beside the event
        // itself.
        race.guidText = SampleGuid(1);
        s.scheduler.StoreHandOver(std::move(race));
        // Nothing is waited for between the two ticks: the prepared file has to be there by the
        // time the hand-over is served, however far the background writer has come.
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QCOMPARE(s.view.resultsAtHandOver, QList<bool> { true });
    }

    // Results the official saves while the step's prepared file still waits for the writer are what the
    // file holds afterwards.
    void resultsSavedBeforeThePreparedFileIsWrittenAreKept()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        const QDateTime day = QXData->currentSettings.current_date;
        const auto event = AddEvent(SampleGuid(1), "100m", "Heat_A", "10", "M");
        RecordList<t_event_result_guids> entries;
        entries.Add(Entry(SampleGuid(1), QStringLiteral("r-1"), QStringLiteral("m-1")));
        const auto prepared = DownloadScheduler::NewEventResults(*event, entries);
        // The prepared file holds DNS for the entrant and the one saved below holds OK, so the
        // status read at the end tells which of the two was kept.
        QVERIFY(QXFile->PrepareEventResults("100m", "Heat_A", "10", "M", prepared.get()));

        TQXFile::ResultList entered;
        auto result = std::make_shared<t_result>();
        result->eventResultGuid = QStringLiteral("r-1");
        result->SetFieldResult(0, QStringLiteral("12.5"));
        result->SetStatus(QStringLiteral("OK"));
        entered.Add(result);
        QVERIFY(QXFile->SaveEventResults("100m", "Heat_A", "10", "M", &entered));
        const QString path = QXFile->GetEventResultFileName("100m", "Heat_A", "10", "M");
        const QByteArray saved = ReadBytes(path);
        // The merge and the wait give the prepared file its chance to be written; it has to give
        // way to the results saved meanwhile.
        QXFile->MergeEventResultGUIDs(day);
        QXFile->FinishDayEntryWrite();
        QCOMPARE(ReadBytes(path), saved);
        QCOMPARE(
            QXFile->LoadEventResults("100m", "Heat_A", "10", "M")->At(0)->Status(), QStringLiteral("OK"));
    }

    // Signing out while a step's files are being written: the write is finished, so every event the day's
    // file marks fetched has its entries and its prepared results there, and signing in again goes on
    // with the events not fetched yet.
    void signOutDuringTheWriteLeavesTheDayWhole()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        QXWeb->DownloadEventTypes(nullptr);
        Scheduler s;
        AddTenEvents();
        const QDateTime day = QXData->currentSettings.current_date;
        const QString entriesPath = QXFile->GetEventResultGUIDFileName(day);
        const QString eventsPath = QXFile->GetEventGUIDFileName(day);
        // The third of the ten events, sample 1, has the age 13, so this is the result file the
        // first tick prepares.
        const QString results = QXFile->GetEventResultFileName("100m", "Heat_A", "13", "M");
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::NextStepMs));
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::NextStepMs));

        // Called straight after the second tick, when its files may still be on their way to the
        // disk.
        EventsStartup::EndSession();
        // Five marks: the three events marked before the pass and the two just fetched, at
        // positions 3 and 5.
        QVERIFY(QTest::qWaitFor([&] { return ReadBytes(eventsPath).count("downloaded,true,") == 5; }, 20000));
        QXFile->FinishDayEntryWrite();
        QVERIFY(ReadBytes(results).startsWith("QXEventResultDataFile,"));
        // The closing line shows that the file was written to its end and not cut off.
        QVERIFY(ReadBytes(results).endsWith("endoffile\r\n"));
        const QByteArray entries = ReadBytes(entriesPath);
        QVERIFY(entries.endsWith("endoffile\r\n"));
        for (const int n : { 1, 2 })
            QVERIFY2(entries.contains(SampleGuid(n).toUtf8()), qPrintable(SampleGuid(n)));

        QVERIFY(SignIn(f));
        QXFile->LoadEventGUIDs(nullptr, day);
        QXFile->LoadEventResultGUIDs(day);
        f.service.ClearReceived();
        // The three events marked before the pass have no entries on disk: they are asked again too.
        QCOMPARE(RunPass(s).size(), 9);
        // Eight events in the order of the day: positions 1, 2 and 4, then 6 to 10. The ninth tick
        // counted above closes the pass. Samples 1 and 2 were fetched before the sign-out and are
        // not asked for again.
        QCOMPARE(EntryRequests(f.service),
            QStringList({ QStringLiteral("f0000000-0000-4000-8000-000000000001"),
                QStringLiteral("f0000000-0000-4000-8000-000000000002"),
                QStringLiteral("f0000000-0000-4000-8000-000000000004"), SampleGuid(3), SampleGuid(4),
                SampleGuid(5), SampleGuid(6), SampleGuid(7) }));
    }

    // The pass writes the day's files without a flush: a crash of the machine may take what the system had
    // not written yet. The next start finds the events whose entries or prepared results are gone not
    // fetched, and the pass fetches those again, and only those.
    void eventWhoseDataACrashTookIsFetchedAgain()
    {
        ServiceFixture f;
        QVERIFY(SignIn(f));
        QXWeb->DownloadEventTypes(nullptr);
        Scheduler s;
        // The number of the event is part of its age, 11 to 14, so each event has a result file of
        // its own.
        const auto resultFile = [](int n) {
            return QXFile->GetEventResultFileName("100m", "Heat_A", QStringLiteral("1%1").arg(n), "M");
        };
        for (int n = 1; n <= 4; ++n)
            AddEvent(SampleGuid(n), QStringLiteral("100m"), QStringLiteral("Heat_A"),
                QStringLiteral("1%1").arg(n), QStringLiteral("M"));
        RunPass(s);
        QXFile->FinishDayEntryWrite();
        const QDateTime day = QXData->currentSettings.current_date;
        const QString entriesPath = QXFile->GetEventResultGUIDFileName(day);
        const QString eventsPath = QXFile->GetEventGUIDFileName(day);
        QCOMPARE(ReadBytes(eventsPath).count("downloaded,true,"), 4);

        // Lost: the first event's entries, the text of the second's result file, the third's result file.
        QByteArray kept;
        // Splitting at the line feed leaves the carriage return in each line, so putting the feed
        // back restores the line ending. The empty piece after the last feed is skipped.
        for (const QByteArray& line : ReadBytes(entriesPath).split('\n'))
            if (!line.isEmpty() && !line.contains(SampleGuid(1).toUtf8()))
                kept += line + '\n';
        QVERIFY(WriteBytes(entriesPath, kept));
        QVERIFY(WriteBytes(resultFile(2), QByteArray()));
        QVERIFY(QFile::remove(resultFile(3)));

        QXData->eventGuidList.Clear();
        QXData->eventResultList.Clear();
        // Loading holds the marks against what is on disk: events 1 to 3 have each lost something
        // and come back as not fetched, while event 4 is whole and keeps its mark.
        QXFile->LoadDayFiles(nullptr, nullptr);
        QCOMPARE(QXData->eventGuidList.Count(), 4);
        for (int n = 1; n <= 4; ++n)
            QVERIFY2(
                QXData->eventGuidList.Find(SampleGuid(n))->downloaded == (n == 4), qPrintable(SampleGuid(n)));
        // Loading removes the emptied file. The pass leaves an existing result file as it is, so
        // one left behind could keep the prepared results from being written.
        QVERIFY(!QFileInfo::exists(resultFile(2)));

        f.service.ClearReceived();
        // The first run left the pass marked as done; without this reset RunPass would return
        // without a single tick.
        s.startup.offlineDownloadDone = false;
        RunPass(s);
        QXFile->FinishDayEntryWrite();
        QCOMPARE(EntryRequests(f.service), QStringList({ SampleGuid(1), SampleGuid(2), SampleGuid(3) }));
        QCOMPARE(ReadBytes(eventsPath).count("downloaded,true,"), 4);
        const QByteArray entries = ReadBytes(entriesPath);
        for (int n = 1; n <= 4; ++n) {
            QVERIFY2(
                ReadBytes(resultFile(n)).startsWith("QXEventResultDataFile,"), qPrintable(resultFile(n)));
            QVERIFY2(entries.contains(SampleGuid(n).toUtf8()), qPrintable(SampleGuid(n)));
        }
    }

    void changeOfDaySwitchesTheDayThenTheNextTickDownloadsItsEvents_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("signed in") << ServiceFixture::OfficialPassword
                                   << QStringList({ "memberlist/", "user/", "events/" });
        // The member list is downloaded before the sign-in and so is requested in this row too,
        // but after the rejection the event list isn't asked for.
        QTest::newRow("sign-in rejected")
            << QStringLiteral("wrong") << QStringList({ "memberlist/", "user/" });
    }
    void changeOfDaySwitchesTheDayThenTheNextTickDownloadsItsEvents()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, paths);
        ServiceFixture f;
        QVERIFY(SignIn(f));
        Scheduler s;
        AddEvent(SampleGuid(1), "100m", "Heat_A", "10", "M");
        const QDateTime next(QDate(2026, 12, 19), QTime(0, 0));
        s.view.chosenDay = next;
        s.requests.dateChangeRequested = true;

        // The first tick only switches the day: it empties the list of events, saves the settings
        // and requests the event refresh. No request goes out until the next tick.
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QCOMPARE(QXData->currentSettings.current_date, next);
        QVERIFY(QXData->eventGuidList.IsEmpty());
        QCOMPARE(s.view.calls, QStringList({ "ClearDayViews", "StartInitialLoad" }));
        QVERIFY(s.startup.reloadDayFiles);
        QVERIFY(s.requests.refreshEventsRequested);
        QVERIFY(!s.requests.dateChangeRequested);
        // The new day is in the settings file before any download for it has been tried.
        QVERIFY(ReadBytes(QXFile->GetSettingsFileName()).contains(QXFile->DateTimeText(next).toLocal8Bit()));
        QVERIFY(Requests(f.service).isEmpty());

        s.view.calls.clear();
        QXData->currentSettings.current_password = password;
        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QCOMPARE(Requests(f.service), paths);
        QCOMPARE(s.view.calls, QStringList { "RebuildViews" });
        // The request is cleared in both rows, so a rejected sign-in isn't tried again on each
        // following tick.
        QVERIFY(!s.requests.Any());
        // Left open, so that the offline pass can take up the events of the new day.
        QVERIFY(!s.startup.offlineDownloadDone);
    }

    // The chain replaces each list as its download succeeds; only the staging list is emptied first.
    void resyncLeavesTheListsToTheChainAndEmptiesTheStagingList()
    {
        // No service is needed: the view merely records ResyncAll, so the lists below stand as the
        // scheduler itself left them.
        FormsFixture f;
        Scheduler s;
        AddEventType(QStringLiteral("100m"), QStringLiteral("m.s"), QStringLiteral("Down"));
        QXData->favouriteEventList.Add(QXData->eventList.At(0));
        AddEvent(SampleGuid(1), "100m", "Heat_A", "10", "M");
        QXData->eventResultList.Add(Entry(SampleGuid(1), QStringLiteral("r-1"), QStringLiteral("m-1")));
        QXData->eventResultDownloadList.Add(
            Entry(SampleGuid(1), QStringLiteral("r-1"), QStringLiteral("m-1")));
        s.requests.resyncAllRequested = true;

        QCOMPARE(s.scheduler.Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QCOMPARE(s.view.calls, QStringList({ "ResyncAll", "HideProgress" }));
        QCOMPARE(QXData->eventList.Count(), 1);
        QCOMPARE(QXData->eventGuidList.Count(), 1);
        QVERIFY(QXData->eventResultDownloadList.IsEmpty());
        QCOMPARE(QXData->favouriteEventList.Count(), 1);
        QCOMPARE(QXData->eventResultList.Count(), 1);
    }
};

QTEST_MAIN(DownloadSchedulerTest)
#include "tst_downloadscheduler.moc"
