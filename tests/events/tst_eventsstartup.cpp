/*
 * Drives EventsStartup, the step that signs in again, loads or downloads the lists and has the
 * events screen built, against a sample service. RecordingView takes the place of the screen and
 * notes what the step asks of it. A typical test signs in, prepares QXData, files, flags or
 * scripted faults, runs the step through RunStep, then compares the requests received, the view's
 * calls and the progress texts. Signing in comes first because the step reads the user and
 * password from QXData. The step may finish on a later turn of the event loop, so results are read
 * only after the wait.
 */
#include "events/EventsStartup.h"
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QtTest>

namespace {
// Records what the start-up step asks of the screen.
class RecordingView : public EventsScreenView {
public:
    // The label belongs to the view and the step gets a bare pointer, so the view has to be
    // declared before the step and outlive it.
    ProgressTarget* ProgressLabel() override { return &progress; }
    void ShowProgress() override { calls << QStringLiteral("ShowProgress"); }
    void HideProgress() override { calls << QStringLiteral("HideProgress"); }
    // The step sees a screen without events in these tests, whatever it asked the view to build
    // before.
    bool HasEventItems() const override { return false; }
    // Notes the date held at the moment of the call, so a date changed only afterwards would not
    // appear in the list.
    void ShowWorkingDay() override { shownDays << QXData->currentSettings.current_date; }
    void RefreshEventItems() override { calls << QStringLiteral("RefreshEventItems"); }
    void BuildPickerLists() override
    {
        calls << QStringLiteral("BuildPickerLists");
        // The lengths are taken at this call and not at the end of the test, so a list that is
        // filled too late shows up as 0.
        countsWhenBuilt = { QXData->memberList.Count(), QXData->crList.Count(), QXData->pbList.Count(),
            QXData->favouriteEventList.Count(), QXData->eventGuidList.Count(),
            QXData->eventResultList.Count() };
    }
    void BuildMemberLists() override { calls << QStringLiteral("BuildMemberLists"); }
    void RebuildViews() override { calls << QStringLiteral("RebuildViews"); }
    // Left out of the record on purpose of comparison: the expected call lists would otherwise
    // have to name it.
    void ShowManualNominationsButton(bool) override { }
    // Ends the session in QXData first and then resets the step, while that step is still running
    // further up the call stack. The step therefore has to cope with its own state changing during
    // this call.
    void SignOut() override
    {
        calls << QStringLiteral("SignOut");
        EventsStartup::EndSession();
        if (startup)
            startup->Reset();
    }

    // Not owned, and null unless a test sets it; a sign-out then ends the session without
    // resetting a step.
    EventsStartup* startup = nullptr;
    RecordingProgress progress;
    QStringList calls;
    QList<QDateTime> shownDays;
    // The lengths of the loaded lists when the chain went on to build: members, centre records, PBs,
    // favourites, scheduled events, entries.
    QList<int> countsWhenBuilt;
};

// The requests of the chain and the step, without the portraits that the member download starts.
QStringList ServiceCalls(const SampleService& service)
{
    QStringList paths;
    // Portrait requests are dropped, and of the rest only the first part of the path is kept, so
    // "events/geteventresultsbyevent" becomes "events/". Expected lists thus depend neither on the
    // number of portraits nor on parameters.
    for (const ReceivedRequest& r : service.Received())
        if (!r.path.startsWith(QLatin1String("portraits/")))
            paths << r.path.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
    return paths;
}

void SignIn(ServiceFixture& f, const QString& user, const QString& password)
{
    // This is a real request to the sample service. It is cleared from the record at the end, so a
    // "user/" found later was sent by the step itself.
    QCOMPARE(QXWeb->SignIn(user, password), srSignedIn);
    QXData->currentSettings.current_user = user;
    QXData->currentSettings.current_password = password;
    f.service.ClearReceived();
}

// The step; on a first show its file loads run on a worker, so this waits for the step's end.
bool RunStep(EventsStartup& startup)
{
    // The call can return while files are still loading. The wait keeps the event loop turning,
    // which the step needs to finish, and gives false if the flag is still set after 20 seconds.
    startup.TimerInitTimer();
    return QTest::qWaitFor([&] { return !startup.initialLoadRunning; }, 20000);
}

// One event type in the list is enough to make the step skip its downloads, so the tests that use
// this see what comes from files or from the state they set.
void HoldOneEventType()
{
    auto type = std::make_shared<t_event_data>();
    type->shortName = QStringLiteral("100m");
    QXData->eventList.Add(type);
}
} // namespace

Q_DECLARE_METATYPE(SampleFault)

class EventsStartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshInstallDownloadsEveryListInOrderThenBuilds()
    {
        // Locals are destroyed in reverse order: the step goes first, then the view it refers to,
        // and the service last.
        ServiceFixture f;
        SignIn(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        RecordingView view;
        EventsStartup startup(view);
        QVERIFY(RunStep(startup));

        // The order is part of the check. The access check comes first, the five lists follow one
        // another, and the usage record closes the step.
        QCOMPARE(ServiceCalls(f.service),
            QStringList({ "user/", "eventtype/", "memberlist/", "centrerecordlist/", "pblist/", "events/",
                "hardwareinfo/" }));
        QVERIFY(!QXData->eventList.IsEmpty() && !QXData->memberList.IsEmpty() && !QXData->crList.IsEmpty()
            && !QXData->pbList.IsEmpty() && !QXData->eventGuidList.IsEmpty());
        // All building happens between showing and hiding the overlay, and the pickers and member
        // lists are built before the views.
        QCOMPARE(view.calls,
            QStringList(
                { "ShowProgress", "BuildPickerLists", "BuildMemberLists", "RebuildViews", "HideProgress" }));
        const QStringList& texts = view.progress.texts;
        QVERIFY(texts.indexOf("Building event list...") < texts.indexOf("Downloading member list..."));
        QVERIFY(
            texts.indexOf("Downloading season event list...") < texts.indexOf("Loading local results..."));
        // The first show counts as done only now that the step has run to its end; a step ended by
        // lost access leaves the flag set.
        QVERIFY(!startup.firstShow);
        QVERIFY(!startup.initialLoadRunning);
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void userFilesLoadBehindTheOverlayWhileTheInterfaceRuns()
    {
        ServiceFixture f;
        SignIn(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        // With an event type held nothing is downloaded, so the counts checked below can come only
        // from the files written next.
        HoldOneEventType();
        using FileTestSupport::Fixture;
        using FileTestSupport::WriteBytes;
        QVERIFY(WriteBytes(QXFile->GetMemberFileName(), Fixture(QStringLiteral("member_data.dat"))));
        QVERIFY(WriteBytes(QXFile->GetCRFileName(), Fixture(QStringLiteral("cr_data.dat"))));
        QVERIFY(WriteBytes(QXFile->GetPBFileName(), Fixture(QStringLiteral("pb_data.dat"))));
        QVERIFY(WriteBytes(QXFile->GetFavouriteEventFileName(), Fixture(QStringLiteral("event_data.dat"))));
        // The names of the two day files depend on a date. They are written for today, since a
        // first show sets the working day to today.
        QVERIFY(WriteBytes(QXFile->GetEventGUIDFileName(Clock::Now()), Fixture("event_guid_data.dat")));
        QVERIFY(WriteBytes(
            QXFile->GetEventResultGUIDFileName(Clock::Now()), Fixture("event_result_guid_data.dat")));
        RecordingView view;
        EventsStartup startup(view);

        // The timer function is called directly, without RunStep, because the state halfway
        // through is what is checked next.
        startup.TimerInitTimer();
        // Back on the interface thread with the loads still to come: nothing can be installed before the
        // event loop runs again.
        QVERIFY(startup.initialLoadRunning);
        QVERIFY(startup.firstShow);
        // An empty list here shows that the load does not fill QXData within the call itself.
        QVERIFY(QXData->memberList.IsEmpty());
        QCOMPARE(view.calls, QStringList({ "ShowProgress" }));
        QVERIFY(QXFile->LoadQueueRunning());

        // A show meanwhile (the step's timer again) starts no second load: the running step ends it.
        QVERIFY(startup.Show());
        startup.TimerInitTimer();
        QVERIFY(startup.initialLoadRunning);

        QVERIFY(QTest::qWaitFor([&] { return !startup.initialLoadRunning; }, 20000));
        // Each call appears once, so the second timer call above did not build anything twice.
        QCOMPARE(view.calls,
            QStringList(
                { "ShowProgress", "BuildPickerLists", "BuildMemberLists", "RebuildViews", "HideProgress" }));
        // Two members, one centre record, two PBs, two favourites, one scheduled event and two
        // entries: the file loads had all been installed before building started.
        QCOMPARE(view.countsWhenBuilt, QList<int>({ 2, 1, 2, 2, 1, 2 }));
        QVERIFY(!startup.firstShow);
        QCOMPARE(ServiceCalls(f.service), QStringList({ "user/", "hardwareinfo/" }));
        // What the official reads, in the order the loads ran; only ever written on this thread.
        QVERIFY(!view.progress.offThread);
        const QStringList steps { "Loading member file", "Loading centre record file", "Loading PB file",
            "Loading event file", "Loading event result file", "Building event list...",
            "Loading local results..." };
        // Looks for the steps as an ordered subsequence. Starting at -1 makes the first search
        // begin at 0, and each later one begins behind the previous hit, so other texts may stand
        // in between.
        int at = -1;
        const QStringList& texts = view.progress.texts;
        for (const QString& step : steps) {
            int found = at + 1;
            // Only the beginning has to match, which leaves room for a progress text that carries
            // more behind it.
            while (found < texts.size() && !texts.at(found).startsWith(step))
                ++found;
            // A missing step leaves found at the end of the list, and the check stops the test
            // before that index is used. The message uses value(), which yields an empty string
            // for the initial -1.
            QVERIFY2(found < texts.size(), qPrintable(step + " after " + texts.value(at)));
            at = found;
        }
    }

    void eventTypesHeldMeansNoDownloadAndTheNoMembersText()
    {
        ServiceFixture f;
        SignIn(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        HoldOneEventType();
        RecordingView view;
        EventsStartup startup(view);
        QVERIFY(RunStep(startup));

        QCOMPARE(ServiceCalls(f.service), QStringList({ "user/", "hardwareinfo/" }));
        QVERIFY(view.calls.contains("RebuildViews"));
        // Nothing was downloaded and no file existed, so the member list is empty, and that
        // decides the text.
        QCOMPARE(EventsStartup::NoEventsText(false, false),
            QString("There are no members in this centre, contact your centre administration"));
    }

    void failedMemberDownloadStopsTheChainButLocalResultsLoad()
    {
        ServiceFixture f;
        SignIn(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        // Entries for today are put on disk beforehand, so a filled result list at the end must
        // have come from this file and not from the service.
        QVERIFY(FileTestSupport::WriteBytes(QXFile->GetEventResultGUIDFileName(Clock::Now()),
            FileTestSupport::Fixture(QStringLiteral("event_result_guid_data.dat"))));
        SampleFault fault;
        fault.path = QStringLiteral("memberlist/");
        fault.status = 500;
        f.service.Script(fault);
        RecordingView view;
        EventsStartup startup(view);
        QVERIFY(RunStep(startup));

        // The three lists behind the members are not requested, but the usage record still goes
        // out: the failure ends the downloads and not the whole step.
        QCOMPARE(
            ServiceCalls(f.service), QStringList({ "user/", "eventtype/", "memberlist/", "hardwareinfo/" }));
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY(!QXData->eventResultList.IsEmpty());
        QVERIFY(view.progress.texts.contains("Loading local results..."));
        QVERIFY(view.calls.contains("RebuildViews"));
    }

    void signInThatDidNotSucceedDownloadsNothing_data()
    {
        QTest::addColumn<bool>("rejected");
        QTest::newRow("srRejected") << true;
        QTest::newRow("srFailed") << false;
    }
    void signInThatDidNotSucceedDownloadsNothing()
    {
        QFETCH(bool, rejected);
        ServiceFixture f;
        SignIn(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        // The first sign-in has succeeded in either case. Here only the stored password changes,
        // so the service refuses the step's own sign-in; in the other case that request loses its
        // connection.
        if (rejected) {
            QXData->currentSettings.current_password = QStringLiteral("wrong");
        } else {
            SampleFault fault;
            fault.path = QStringLiteral("user/");
            fault.dropConnection = true;
            fault.times = -1;
            f.service.Script(fault);
        }
        RecordingView view;
        EventsStartup startup(view);
        QVERIFY(RunStep(startup));

        // Only requests for list data are filtered out and must be absent; the sign-in attempt and
        // the usage record are not judged here.
        QCOMPARE(ServiceCalls(f.service).filter(
                     QRegularExpression("^(eventtype|memberlist|centrerecordlist|pblist|events)/")),
            QStringList());
        QVERIFY(QXData->eventList.IsEmpty());
        // A refused or failed sign-in is not treated like lost access: the session stays, the
        // views are still built and no message appears.
        QVERIFY(!view.calls.contains("SignOut"));
        QVERIFY(view.calls.contains("RebuildViews"));
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void accessLostSignsOutAndEndsTheStep()
    {
        ServiceFixture f;
        // This user's sign-in is accepted by the service, so the step gets as far as checking
        // access and fails there.
        SignIn(f, QStringLiteral("spectator"), QStringLiteral("stands"));
        RecordingView view;
        EventsStartup startup(view);
        // Links the two so that SignOut resets the step as well; the checks on its flags below
        // look at the state after that reset.
        view.startup = &startup;
        QVERIFY(RunStep(startup));

        QCOMPARE(f.prompts.messages,
            QStringList({ "User spectator does not have access to Kelvaro results entry." }));
        // Not even the usage record follows, so the step ended right at the access check.
        QCOMPARE(ServiceCalls(f.service), QStringList({ "user/" }));
        QVERIFY(view.calls.contains("SignOut"));
        QVERIFY(!view.calls.contains("RebuildViews"));
        // The next user to sign in gets a full first show, with downloads and building.
        QVERIFY(startup.firstShow);
        QVERIFY(!startup.initialLoadRunning);
        QVERIFY(QXData->currentSettings.current_user.isEmpty());
        QVERIFY(QXData->currentSettings.current_password.isEmpty());
    }

    // At a step after a change of day (not a first show) and at first shows.
    void sevenDayRule_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("firstShow");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("reset");
        const qint64 week = 7 * 24 * 3600;
        // The limit is 7 * 24 * 3600 = 604800 seconds. This day is 604801 seconds old and is
        // replaced, while the next row is exactly at the limit and is kept.
        QTest::newRow("official, a second more than seven days: today")
            << "official" << false << week + 1 << true;
        QTest::newRow("official, exactly seven days: kept") << "official" << false << week << false;
        QTest::newRow("official, yesterday: kept") << "official" << false << qint64(24 * 3600) << false;
        QTest::newRow("super user, a month: kept") << "superuser" << false << 30 * 24 * 3600LL << false;
        // A first show moves to today regardless of age or level: an hour is enough here, and the
        // super user of the next row loses the month-old day that the row before let him keep.
        QTest::newRow("official, first show: today") << "official" << true << qint64(3600) << true;
        QTest::newRow("super user, first show: today") << "superuser" << true << 30 * 24 * 3600LL << true;
    }
    void sevenDayRule()
    {
        QFETCH(QString, user);
        QFETCH(bool, firstShow);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, reset);
        ServiceFixture f;
        SignIn(f, user,
            user == QLatin1String("official") ? ServiceFixture::OfficialPassword
                                              : QStringLiteral("Höhe 2 m"));
        HoldOneEventType();
        // Read once and later compared for exact equality, so the clock must give the step this
        // same instant.
        const QDateTime now = Clock::Now();
        const QDateTime day = now.addSecs(-ageSeconds);
        QXData->currentSettings.current_date = day;
        RecordingView view;
        EventsStartup startup(view);
        // Exactly one of the two flags is set, so the step is either a first show or a change of
        // day. With neither set it would merely recount the events.
        startup.firstShow = firstShow;
        startup.reloadDayFiles = !firstShow;
        QVERIFY(RunStep(startup));

        QCOMPARE(QXData->currentSettings.current_date, reset ? now : day);
        // One entry is expected: the day is shown once, and only after the rule has decided on it.
        QCOMPARE(view.shownDays, QList<QDateTime>({ reset ? now : day }));
    }

    void sevenDayRuleBoundary_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("tooOld");
        QTest::newRow("seven days less a second") << 7 * 24 * 3600LL - 1 << false;
        QTest::newRow("seven days") << 7 * 24 * 3600LL << false;
        QTest::newRow("seven days and a second") << 7 * 24 * 3600LL + 1 << true;
    }
    void sevenDayRuleBoundary()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, tooOld);
        // One second past midnight makes the dates useless as a shortcut: 604800 and 604801
        // seconds earlier both fall on 9 December, yet only the second is too old.
        const QDateTime now(QDate(2026, 12, 16), QTime(0, 0, 1));
        QCOMPARE(WorkingDay::IsTooOld(now.addSecs(-ageSeconds), now), tooOld);
    }

    void aStepThatIsNeitherFirstNorNewDayOnlyRecounts()
    {
        ServiceFixture f;
        SignIn(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        RecordingView view;
        EventsStartup startup(view);
        startup.firstShow = false;
        QVERIFY(RunStep(startup));
        // No "user/" request either: a plain step does not sign in again.
        QCOMPARE(ServiceCalls(f.service), QStringList({ "hardwareinfo/" }));
        QCOMPARE(view.calls, QStringList({ "RefreshEventItems", "HideProgress" }));
        // The day's usage record went out once: the next step sends nothing.
        f.service.ClearReceived();
        // The step is run again on the same object; what differs is that the usage record has
        // already been sent.
        QVERIFY(RunStep(startup));
        QCOMPARE(ServiceCalls(f.service), QStringList());
    }

    void changeOfDayKeepsTheOverlayForTheEventsRefresh()
    {
        ServiceFixture f;
        SignIn(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        HoldOneEventType();
        RecordingView view;
        EventsStartup startup(view);
        startup.firstShow = false;
        startup.reloadDayFiles = true;
        // A refresh of the events is still waiting, so the step leaves the overlay up for it.
        // Hiding it here would uncover the screen between the two pieces of work.
        startup.pendingRequests.refreshEventsRequested = true;
        QVERIFY(RunStep(startup));
        QVERIFY(view.calls.contains("RebuildViews"));
        QVERIFY(!view.calls.contains("HideProgress"));
        // Cleared by the step, or the following one would count as a change of day again.
        QVERIFY(!startup.reloadDayFiles);
    }

    void showForASummaryKeepsRequests()
    {
        FormsFixture f;
        RecordingView view;
        EventsStartup startup(view);
        startup.pendingRequests.refreshMembersRequested = true;
        startup.pendingRequests.dateChangeRequested = true;
        startup.shownForSummary = true;
        // Returning from a summary is no reason to run the step, so Show answers false and only
        // recounts. The flag serves for one show, and the second call answers true and drops the
        // waiting requests.
        QVERIFY(!startup.Show());
        QVERIFY(
            startup.pendingRequests.refreshMembersRequested && startup.pendingRequests.dateChangeRequested);
        QCOMPARE(view.calls, QStringList({ "RefreshEventItems" }));
        QVERIFY(!startup.shownForSummary);
        QVERIFY(startup.Show());
        QVERIFY(!startup.pendingRequests.Any());
    }

    void noEventsText_data()
    {
        QTest::addColumn<bool>("members");
        QTest::addColumn<bool>("access");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("school");
        QTest::addColumn<bool>("manualTab");
        QTest::addColumn<bool>("items");
        QTest::addColumn<QString>("text");
        const QString refresh = "No events loaded, check Brevanta and click the Refresh button to try again";
        const QString unauthorised
            = "You are not authorised to run any events, contact your centre administration";
        const QString centre = "There are no members in this centre, contact your centre administration";
        const QString club = "There are no members in your club, contact your centre administration";
        // A school GUID of this value is expected to read like an empty one, as the rows without
        // members show.
        const QString zero = ZeroGuid;
        const QString set = "5c000000-0000-4000-8000-000000000002";
        // When there are members, access decides between the refresh text and the one about
        // authorisation; a super user gets the refresh text even without an access entry.
        QTest::newRow("members, access") << true << true << "MobileUser"
                                         << "" << false << false << refresh;
        QTest::newRow("members, no access") << true << false << "MobileUser"
                                            << "" << false << false << unauthorised;
        QTest::newRow("members, super user") << true << false << "Centre SuperUser"
                                             << "" << false << false << refresh;
        QTest::newRow("no members, no school") << false << true << "MobileUser"
                                               << "" << false << false << centre;
        QTest::newRow("no members, zero school")
            << false << true << "MobileUser" << zero << false << false << centre;
        // Without members, access and level play no part: this super user has no access entry and
        // is still told about the club, because a school is set.
        QTest::newRow("no members, school set")
            << false << false << "SuperUser" << set << false << false << club;
        // On the Manual tab or with events listed, the empty text means that no panel is shown,
        // even where the other values would call for one.
        QTest::newRow("Manual tab: no panel") << false << false << "MobileUser"
                                              << "" << true << false << "";
        QTest::newRow("events listed: no panel") << false << false << "MobileUser"
                                                 << "" << false << true << "";
    }
    void noEventsText()
    {
        QFETCH(bool, members);
        QFETCH(bool, access);
        QFETCH(QString, level);
        QFETCH(QString, school);
        QFETCH(bool, manualTab);
        QFETCH(bool, items);
        QFETCH(QString, text);
        FormsFixture f;
        // The record stays blank, since having one member in the list is all the row needs.
        if (members)
            QXData->memberList.Add(std::make_shared<t_member_data>());
        if (access)
            QXData->userEventAccessList.Add(std::make_shared<t_user_event_access>());
        QXData->currentSettings.current_access_level = level;
        QXData->currentSettings.current_school_guid = school;
        QCOMPARE(EventsStartup::NoEventsText(manualTab, items), text);
    }
};

QTEST_MAIN(EventsStartupTest)
#include "tst_eventsstartup.moc"
