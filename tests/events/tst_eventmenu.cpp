/*
 * Qt Test cases that drive the menu, the change-date panel, the progress overlay and the settings
 * boxes of the events window. A test creates its fixture first, shows the window, acts through a
 * click, a signal or a direct handler call, and then checks widgets, raised requests, recorded
 * prompts and files. The tests work on the shared objects Events, QXData, QXFile and QXWeb, so
 * values that the window must start with are set before it is shown. Confirming a day or asking
 * for a refresh only raises a flag in the pending requests; tests that need the work done run the
 * scheduler themselves.
 */
#include "app/Forms.h"
#include "events/ChangeDatePanel.h"
#include "events/DownloadScheduler.h"
#include "events/EventMenu.h"
#include "events/EventPicker.h"
#include "events/ManualSelection.h"
#include "events/ProgressOverlay.h"
#include "model/ui/ActivityIndicator.h"
#include "platform/Clock.h"
#include "tests/events/EventTestData.h"
#include "tests/support/EventsTestSupport.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using EventsTestSupport::SignInAsTheLoginScreenDoes;

namespace {
// Centre and user are filled in before the window is shown, as if someone had signed in. The
// helper returns void because QVERIFY leaves its function with a plain return. The default width
// of 480 lies below 500, where the page margins begin.
void ShowBuilt(int width = 480)
{
    QXData->currentSettings.current_centre = QStringLiteral("Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    QVERIFY(EventTestData::ShowQuiet(width));
}

// The search goes by object name through the whole window and gives null when nothing matches, so
// the names in the data rows must equal the boxes' object names exactly.
QCheckBox* Box(const QString& name)
{
    return Events->findChild<QCheckBox*>(name);
}

// The setting of a box as read back from the settings file.
bool StoredSetting(const QString& box)
{
    // The load comes before the read, so that the value compared is the one in the file and not
    // the one the click left in memory. It works on the shared currentSettings, which later steps
    // of the calling test see as well.
    QXFile->LoadSettings(nullptr);
    const s_settings& s = QXData->currentSettings;
    if (box == QLatin1String("CheckBoxAutoUpload"))
        return s.autoUpload;
    if (box == QLatin1String("CheckBoxFieldCountBack"))
        return s.fieldCountBack;
    if (box == QLatin1String("CheckBoxStartNominated"))
        return s.startNominated;
    if (box == QLatin1String("CheckBoxShowManualHeatSelection"))
        return s.showManualHeatSelection;
    if (box == QLatin1String("CheckBoxShowManualDivisionSelection"))
        return s.showManualDivisionSelection;
    // The fallback serves CheckBoxSimpleHJ. A new box needs a branch of its own above, or its row
    // would be compared with simpleHJ.
    return s.simpleHJ;
}

// The order counts: the busy-client test collects the names of disabled controls in this order and
// compares them with a fixed list.
QList<QWidget*> BusyControls()
{
    return { Events->LayoutMenuPage->ButtonSignOut, Events->LayoutMenuPage->ButtonResyncAll,
        Events->LayoutChangeDate->LayoutDateConfirm, Events->LayoutMenuPage->ButtonBackup };
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself
// but fills the table for the slot of the same name, which then runs once per row.
class EventMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Refused and requested are separate columns because a confirmed day can be neither: the day
    // in use closes the panel without a message and without a request.
    void changeOfDayKeepsTheSevenDayRule_data()
    {
        QTest::addColumn<bool>("superUser");
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("requested");
        QTest::newRow("six days back") << false << 6 << false << true;
        // Today counts as the first of the seven days, so six days back is the seventh and still
        // allowed, while seven days back is the eighth and refused.
        QTest::newRow("seven days back") << false << 7 << true << false;
        // A negative count lies in the future: -1 is negated again when the date is set and gives
        // addDays(1).
        QTest::newRow("tomorrow") << false << -1 << false << true;
        QTest::newRow("super user, a month back") << true << 30 << false << true;
        QTest::newRow("the day in use") << false << 0 << false << false;
    }
    void changeOfDayKeepsTheSevenDayRule()
    {
        QFETCH(bool, superUser);
        QFETCH(int, daysBack);
        QFETCH(bool, refused);
        QFETCH(bool, requested);
        FormsFixture f;
        ShowBuilt();
        // The day in use is pinned to today, so that daysBack is also the distance from the
        // current day and the row with 0 really picks the day already open.
        QXData->currentSettings.current_date = Clock::Now();
        QXData->currentSettings.current_access_level = superUser ? QStringLiteral("SuperUser") : QString();
        Events->LayoutMenuPage->ShowMenu();
        Events->LayoutChangeDate->ShowChangeDate();
        QVERIFY(Events->LayoutMenuPage->isHidden());
        QVERIFY(!Events->LayoutChangeDate->isHidden());
        QCOMPARE(
            Events->LayoutChangeDate->LabelChangeDate->text(), Events->LayoutChangeDate->DateEdit->text());

        // The date is put straight into the edit, without the calendar. With daysBack 30 this is a
        // day 30 days ago, which the super user row may still request.
        Events->LayoutChangeDate->DateEdit->setDate(Clock::Now().date().addDays(-daysBack));
        Events->LayoutChangeDate->ButtonConfirmClick();
        QCOMPARE(f.prompts.messages,
            refused
                ? QStringList { "You do not have permission to enter results for this date. Results can be "
                                "entered for the last seven days: today and the six days before it." }
                : QStringList());
        // A refusal leaves the panel open for another choice; otherwise it closes, even when the
        // day did not change.
        QCOMPARE(Events->LayoutChangeDate->isHidden(), !refused);
        QCOMPARE(Events->Startup().pendingRequests.dateChangeRequested, requested);
        QCOMPARE(Events->LayoutProgress->isHidden(), !requested);
        // Confirming must not move the current date by itself. It stays today while the request is
        // pending; the scheduler's tick makes the change, as the test of failing settings saves
        // shows.
        QCOMPARE(QXData->currentSettings.current_date.date(), Clock::Now().date());
    }

    void theDatePickerShowsThePickedDay()
    {
        FormsFixture f;
        ShowBuilt();
        Events->LayoutChangeDate->ShowChangeDate();
        Events->LayoutChangeDate->ButtonDateChangeClick();
        // The calendar sits inside a popup, so window() is used to reach the top-level widget
        // whose visibility tells whether the picker is open.
        QWidget* popup = Events->LayoutChangeDate->DatePicker->window();
        QVERIFY(popup->isVisible());
        QVERIFY(!Events->LayoutProgress->isHidden());
        // The overlay serves here only as a backdrop, so its activity indicator must stay hidden.
        // isVisibleTo asks about the indicator relative to Events, whether or not the window
        // itself is on screen.
        QVERIFY2(!Events->LayoutProgress->AniIndicator->isVisibleTo(Events),
            "nothing is busy behind the calendar");
        const QDate day = Clock::Now().date().addDays(-2);
        // Emitting the calendar's own signal stands in for a tap on a day, without having to find
        // the cell's position on the current month page.
        emit Events->LayoutChangeDate->DatePicker->clicked(day);
        QVERIFY(!popup->isVisible());
        QVERIFY(Events->LayoutProgress->isHidden());
        QCOMPARE(Events->LayoutChangeDate->DateEdit->date(), day);
        QCOMPARE(
            Events->LayoutChangeDate->LabelChangeDate->text(), Events->LayoutChangeDate->DateEdit->text());
        // The edit holds the date but stays hidden; what the user reads is the label, which
        // therefore has to carry the same text.
        QVERIFY(Events->LayoutChangeDate->DateEdit->isHidden());
    }

    void checkBoxesSaveTheirSettingAtOnce_data()
    {
        QTest::addColumn<QString>("box");
        // Each name is both the row's title and its value. StoredSetting must know every name
        // listed here.
        for (const char* box : { "CheckBoxAutoUpload", "CheckBoxFieldCountBack", "CheckBoxStartNominated",
                 "CheckBoxShowManualHeatSelection", "CheckBoxShowManualDivisionSelection",
                 "CheckBoxSimpleHJ" })
            QTest::newRow(box) << QString::fromLatin1(box);
    }
    void checkBoxesSaveTheirSettingAtOnce()
    {
        QFETCH(QString, box);
        FormsFixture f;
        ShowBuilt();
        QCheckBox* check = Box(box);
        QVERIFY(check);
        // The test starts from whatever state the box has and flips it twice, so saving is checked
        // for switching on and for switching off. Setting the state it already has would emit no
        // toggled signal and prove nothing.
        const bool was = check->isChecked();
        check->setChecked(!was);
        QCOMPARE(StoredSetting(box), !was);
        check->setChecked(was);
        QCOMPARE(StoredSetting(box), was);
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void simpleHighJumpSwitchNeverHidesResults_data()
    {
        QTest::addColumn<bool>("simpleBefore");
        QTest::addColumn<bool>("yes");
        // The two loops give four rows: both directions of the switch, each answered with yes and
        // with no.
        for (bool simple : { false, true })
            for (bool yes : { true, false })
                QTest::addRow(
                    "%s, %s", simple ? "simple to attempts" : "attempts to simple", yes ? "yes" : "no")
                    << simple << yes;
    }
    // The switch names the high-jump events whose results it would no longer show and asks first; after
    // a yes such an event does not open the other way, so that its athletes never get a second result.
    void simpleHighJumpSwitchNeverHidesResults()
    {
        QFETCH(bool, simpleBefore);
        QFETCH(bool, yes);
        FormsFixture f;
        // Set before the window is built, so that the box starts in this state without a click
        // that would ask the question.
        QXData->currentSettings.simpleHJ = simpleBefore;
        ShowBuilt();
        // Two high-jump events are added, but only this one gets results. The question must
        // therefore name 12F and leave out 13F.
        const auto entered = EventTestData::AddEvent(
            QStringLiteral("e-hj-12"), QStringLiteral("High Jump"), QStringLiteral("Final"), "12", "F");
        EventTestData::AddEvent(
            QStringLiteral("e-hj-13"), QStringLiteral("High Jump"), QStringLiteral("Final"), "13", "F");
        TQXFile::ResultList results;
        auto result = std::make_shared<t_result>();
        result->memberGuid = QStringLiteral("m-1");
        result->eventGuid = entered->eventGuid;
        result->isSimpleHJ = simpleBefore;
        // The result is of the kind in use before the switch: a height of 0.85 with status OK for
        // the simple way, or No Jump without a height for attempts. Both must count as entered
        // results.
        result->SetStatus(simpleBefore ? QStringLiteral("OK") : QStringLiteral("No Jump"));
        if (simpleBefore)
            result->SetFieldResult(1, QStringLiteral("0.85"));
        results.Add(QStringLiteral("r-1"), result);
        // The results have to be in their file before the box is clicked, filed under the same
        // name, round, and the values 12 and F as the event added above.
        QVERIFY(QXFile->SaveEventResults(
            QStringLiteral("High Jump"), QStringLiteral("Final"), "12", "F", &results));

        QCheckBox* check = Box(QStringLiteral("CheckBoxSimpleHJ"));
        QCOMPARE(check->isChecked(), simpleBefore);
        // The answer is queued ahead of the click because the question is asked and answered while
        // click() is still running.
        f.prompts.QueueAnswer(yes ? PromptButton::Yes : PromptButton::No);
        check->click();
        QCOMPARE(f.prompts.questions.size(), 1);
        const QString question = f.prompts.questions.front();
        QVERIFY2(question.contains(
                     simpleBefore ? QStringLiteral("the simple way") : QStringLiteral("with attempts"))
                && question.contains(QStringLiteral("High Jump 12F"))
                && !question.contains(QStringLiteral("13F")),
            qPrintable(question));
        // Only a yes changes the mode. From attempts (false), yes gives true and no keeps false;
        // box and settings file must both agree with that.
        const bool simpleNow = yes ? !simpleBefore : simpleBefore;
        QCOMPARE(check->isChecked(), simpleNow);
        QCOMPARE(StoredSetting(QStringLiteral("CheckBoxSimpleHJ")), simpleNow);

        RecordList<t_event_guids> events;
        events.Add(entered->eventGuid, entered);
        Events->OpenRace(events, QStringLiteral("High Jump"), QStringLiteral("Final"), entered->eventGuid,
            std::make_shared<t_event_data>(), false);
        // An empty pending name means that the event was not handed to the scheduler. After a yes,
        // opening is refused with one message naming the event; after a no, it opens silently.
        QCOMPARE(Events->Scheduler().Pending().name.isEmpty(), yes);
        QCOMPARE(f.prompts.messages.size(), yes ? 1 : 0);
        if (yes)
            QVERIFY2(f.prompts.messages.front().contains(QStringLiteral("High Jump 12F")),
                qPrintable(f.prompts.messages.front()));

        // Switched back, the event opens again, and nothing is asked while no results would be hidden.
        if (yes) {
            // The recorded question and message are cleared, so that the empty list checked below
            // speaks for the second click alone. No answer is queued, since none should be needed.
            f.prompts.Clear();
            check->click();
            QCOMPARE(check->isChecked(), simpleBefore);
            QVERIFY(f.prompts.questions.isEmpty());
            Events->OpenRace(events, QStringLiteral("High Jump"), QStringLiteral("Final"), entered->eventGuid,
                std::make_shared<t_event_data>(), false);
            QCOMPARE(Events->Scheduler().Pending().name, QStringLiteral("High Jump"));
        }
    }

    void aFailedSettingsSaveIsShown()
    {
        FormsFixture f;
        ShowBuilt();
        // The file has to go first, because mkpath cannot create a folder where a file of that
        // name stands. The folder then makes the save fail.
        QFile::remove(QXFile->GetSettingsFileName());
        QVERIFY(QDir().mkpath(QXFile->GetSettingsFileName()));
        Events->LayoutMenuPage->CheckBoxAutoUpload->toggle();
        QCOMPARE(f.prompts.messages.size(), 1);
        const QString message = f.prompts.messages.first();
        QVERIFY(message.startsWith("The settings could not be saved."));
        // In plain words, with the file by its place in the data folder.
        QVERIFY2(message.contains("\nA folder stands where the file belongs.\n"), qPrintable(message));
        QVERIFY2(message.contains("settings.dat"), qPrintable(message));
        // The message may name the file only relative to the data folder, so the fixture's root
        // path must not appear in it.
        QVERIFY2(!message.contains(f.Root()), qPrintable(message));
    }

    void heatSelectionOffResetsBothHeadings()
    {
        FormsFixture f;
        // All three settings are in place before the window is built; the heat and division boxes
        // are then also checked explicitly.
        QXData->currentSettings.allowManual = true;
        QXData->currentSettings.showManualHeatSelection = true;
        QXData->currentSettings.showManualDivisionSelection = true;
        ShowBuilt();
        Events->LayoutMenuPage->CheckBoxShowManualHeatSelection->setChecked(true);
        Events->LayoutMenuPage->CheckBoxShowManualDivisionSelection->setChecked(true);
        // Setting an index from code opens no list, so the close handler is called by hand to
        // complete the pick as a user's choice would. Heat goes to 2 and division to 1, so that a
        // later 0 can only come from the reset.
        Events->TabCustom->ComboBoxHeat->setCurrentIndex(2);
        Events->TabCustom->ComboBoxHeatClosePopup();
        Events->TabCustom->ComboBoxHeatDivision->setCurrentIndex(1);
        Events->TabCustom->ComboBoxHeatDivisionClosePopup();
        QCOMPARE(Events->TabCustom->LabelSelectedDivision->text(),
            Events->TabCustom->ComboBoxHeatDivision->itemText(1));

        // Switching heat selection off also locks the division box and clears both picks. The
        // headings differ: heat returns to the text of its first entry, division to the plain word
        // "Division".
        Events->LayoutMenuPage->CheckBoxShowManualHeatSelection->setChecked(false);
        QVERIFY(!Events->LayoutMenuPage->CheckBoxShowManualDivisionSelection->isEnabled());
        QVERIFY(Events->TabCustom->LayoutHeatSelect->isHidden());
        QCOMPARE(Events->TabCustom->ComboBoxHeat->currentIndex(), 0);
        QCOMPARE(Events->TabCustom->ComboBoxHeatDivision->currentIndex(), 0);
        QCOMPARE(Events->TabCustom->LabelSelectedHeat->text(), Events->TabCustom->ComboBoxHeat->itemText(0));
        QCOMPARE(Events->TabCustom->LabelSelectedDivision->text(), QString("Division"));
        Events->LayoutMenuPage->CheckBoxShowManualHeatSelection->setChecked(true);
        QVERIFY(Events->LayoutMenuPage->CheckBoxShowManualDivisionSelection->isEnabled());
        QVERIFY(!Events->TabCustom->LayoutHeatSelect->isHidden());
    }

    void aPendingRefreshKeepsTheMenuOpen()
    {
        FormsFixture f;
        ShowBuilt();
        Events->LayoutMenuPage->ShowMenu();
        QVERIFY(!Events->LayoutMenuPage->isHidden());
        // The tap raises the request and shows its progress row at 0. From here on, neither a tap
        // on the panel nor the Back key may close the menu.
        QTest::mouseClick(Events->LayoutMenuPage->ButtonRefreshPBs, Qt::LeftButton);
        QVERIFY(Events->Startup().pendingRequests.refreshPBsRequested);
        QVERIFY(!Events->LayoutMenuPage->LayoutProgressBarPBs->isHidden());
        QCOMPARE(Events->LayoutMenuPage->ProgressBarPBs->value(), 0);
        QTest::mouseClick(Events->LayoutMenuPage->PanelMenu, Qt::LeftButton, {}, QPoint(400, 400));
        QVERIFY(!Events->LayoutMenuPage->isHidden());
        QTest::keyClick(Events, Qt::Key_Back);
        QVERIFY(!Events->LayoutMenuPage->isHidden());
        // The scheduler hides the row's layout once it has served the request.
        Events->LayoutMenuPage->LayoutProgressBarPBs->hide();
        // This is the same tap at 400, 400 that was ignored before. Only the progress row was
        // hidden in between, and the test did not clear the request, so it is the row that keeps
        // the menu open.
        QTest::mouseClick(Events->LayoutMenuPage->PanelMenu, Qt::LeftButton, {}, QPoint(400, 400));
        QVERIFY(Events->LayoutMenuPage->isHidden());
    }

    // At the trackside without a link, a resync must leave the day open: every list, its file and the
    // Event Order list stay as they were.
    void failedResyncLeavesTheDayAsItWas_data()
    {
        // The rows lose the link at different stages, so that lists fetched before the break are
        // also shown to leave the day's data alone.
        QTest::addColumn<QString>("failingPath");
        QTest::newRow("no connection") << "";
        QTest::newRow("link lost after the event types") << "memberlist/";
        QTest::newRow("link lost after the members") << "centrerecordlist/";
    }
    void failedResyncLeavesTheDayAsItWas()
    {
        QFETCH(QString, failingPath);
        ServiceFixture f;
        SignInAsTheLoginScreenDoes(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        // The day is kept in a local because both the season download and the name of the event
        // file depend on it, before and after the resync.
        const QDateTime day = QXData->currentSettings.current_date;
        // The && chain stops at the first download that fails, so the comparison starts only from
        // a complete set of lists and files.
        QVERIFY(QXWeb->DownloadEventTypes(nullptr) && QXWeb->DownloadMembers(nullptr)
            && QXWeb->DownloadCentreRecords(nullptr) && QXWeb->DownloadPersonalBests(nullptr)
            && QXWeb->DownloadSeasonEvents(day));
        // The files compared are those the downloads wrote, under the signed-in centre, read once the
        // portrait walk that the members started has saved them; no offline pass writes the day's files
        // before they are read.
        QVERIFY(QTest::qWaitFor([] { return !QXWeb->PortraitWalkRunning(); }, 20000));
        QVERIFY(EventTestData::ShowQuiet(480, EventTestData::Downloads::Stopped));
        Events->RebuildViews();
        const int items = Events->ListBox->count();
        // An empty list would still be equal after a resync that lost everything, so the starting
        // count must be above zero.
        QVERIFY(items > 0);
        const QList<int> counts { QXData->eventList.Count(), QXData->memberList.Count(),
            QXData->crList.Count(), QXData->pbList.Count(), QXData->eventGuidList.Count() };
        const QStringList files { QXFile->GetEventFileName(), QXFile->GetMemberFileName(),
            QXFile->GetCRFileName(), QXFile->GetPBFileName(), QXFile->GetEventGUIDFileName(day) };
        QList<QByteArray> bytes;
        for (const QString& file : files) {
            bytes << FileTestSupport::ReadBytes(file);
            // Two files that could not be read would compare as equal, so every file must have
            // content before the link is cut.
            QVERIFY2(!bytes.back().isEmpty(), qPrintable(file));
        }

        SampleFault drop;
        drop.path = failingPath;
        drop.dropConnection = true;
        drop.times = -1;
        f.service.Script(drop);
        // The link stays lost: the offline pass that the resync starts fetches no entries either.
        SampleFault entries = drop;
        entries.path = QStringLiteral("events/geteventresultsbyevent/");
        f.service.Script(entries);
        Events->LayoutMenuPage->ButtonResyncAllClick();
        // An interval of 0 fires as soon as the event loop runs, which happens inside the wait
        // below. The wait ends when the scheduler has cleared the request, or fails after 20
        // seconds.
        Events->TimerDownload->start(0);
        QVERIFY(QTest::qWaitFor([] { return !Events->Startup().pendingRequests.resyncAllRequested; }, 20000));
        // The offline pass that follows is not under test, but what it and a portrait walk may be writing is.
        Events->TimerDownload->stop();
        QXFile->FinishDayEntryWrite();
        QVERIFY(QTest::qWaitFor([] { return !QXWeb->PortraitWalkRunning(); }, 20000));

        QCOMPARE(Events->ListBox->count(), items);
        QVERIFY(Events->LayoutNoEvents->isHidden());
        QCOMPARE(QList<int>({ QXData->eventList.Count(), QXData->memberList.Count(), QXData->crList.Count(),
                     QXData->pbList.Count(), QXData->eventGuidList.Count() }),
            counts);
        // The files are compared byte for byte, so even a rewrite that keeps the same number of
        // records would be noticed if it changed the content.
        for (int i = 0; i < files.size(); ++i)
            QVERIFY2(FileTestSupport::ReadBytes(files[i]) == bytes[i], qPrintable(files[i]));
    }

    // The two requests show progress differently: a resync closes the menu and covers the page
    // with the overlay, while a refresh of the events uses a row in the menu and no overlay.
    void resyncAllRaisesItsRequestUnderTheProgressOverlay()
    {
        FormsFixture f;
        ShowBuilt();
        Events->LayoutMenuPage->ShowMenu();
        Events->LayoutMenuPage->ButtonResyncAllClick();
        QVERIFY(Events->Startup().pendingRequests.resyncAllRequested);
        QVERIFY(Events->LayoutMenuPage->isHidden());
        QVERIFY(!Events->LayoutProgress->isHidden());
        // The overlay left by the resync is hidden by hand; otherwise the last check could not
        // tell whether the refresh had shown it.
        Events->LayoutProgress->hide();
        Events->ButtonRefreshClick();
        QVERIFY(Events->Startup().pendingRequests.refreshEventsRequested);
        QVERIFY(!Events->LayoutMenuPage->LayoutProgressBarEvents->isHidden());
        QVERIFY(Events->LayoutProgress->isHidden());
    }

    void hardwareBackClosesWhatIsOpen_data()
    {
        // The value is the object name of the layer. It selects how the layer is opened and is
        // also used to find the widget afterwards.
        QTest::addColumn<QString>("layer");
        QTest::newRow("menu") << "LayoutMenuPage";
        QTest::newRow("change-date panel") << "LayoutChangeDate";
        QTest::newRow("picker") << "LayoutSelectEvent";
    }
    void hardwareBackClosesWhatIsOpen()
    {
        QFETCH(QString, layer);
        FormsFixture f;
        ShowBuilt();
        if (layer == QLatin1String("LayoutMenuPage"))
            Events->LayoutMenuPage->ShowMenu();
        else if (layer == QLatin1String("LayoutChangeDate"))
            Events->LayoutChangeDate->ShowChangeDate();
        else
            Events->LayoutSelectEvent->ButtonSelectEventClick();
        QWidget* open = Events->findChild<QWidget*>(layer);
        QVERIFY(!open->isHidden());
        // FormKeyDown takes the key by reference and sets it to 0 once it has handled it, hence
        // the variable. Only the open layer closes; the page below stays.
        int key = TEvents::HardwareBackKey;
        Events->FormKeyDown(key);
        QCOMPARE(key, 0);
        QVERIFY(open->isHidden());
        QVERIFY(!Events->LayoutPage->isHidden());
        // With nothing left to close, an ordinary key must come back unchanged, so that it is
        // still available to others.
        int other = Qt::Key_A;
        Events->FormKeyDown(other);
        QCOMPARE(other, int(Qt::Key_A));
    }

    void pageMarginsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("margin");
        // The rows sit on both sides of each step: the margin is 0 up to 499, 5 from 500 to 699
        // and 10 from 700.
        QTest::newRow("499") << 499 << 0;
        QTest::newRow("500") << 500 << 5;
        QTest::newRow("600") << 600 << 5;
        QTest::newRow("699") << 699 << 5;
        QTest::newRow("700") << 700 << 10;
    }
    void pageMarginsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, margin);
        FormsFixture f;
        ShowBuilt(width);
        const QMargins margins = Events->LayoutMain->layout()->contentsMargins();
        QCOMPARE(margins.left(), margin);
        QCOMPARE(margins.right(), margin);
    }

    void closingTheEventsWindowEndsTheApplication()
    {
        FormsFixture f;
        const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
        // The flag applies to the whole application. It is switched off so that closing the last
        // window here does not end the test run, and the saved value is put back at the end.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The splash form is shown first, so that its disappearance can be put down to closing the
        // events window.
        Splash->show();
        ShowBuilt();
        Events->close();
        QVERIFY(!Splash->isVisible());
        QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    }

    void theControlsThatChangeTheLoginWaitWhileTheClientIsBusy()
    {
        ServiceFixture f;
        SignInAsTheLoginScreenDoes(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        ShowBuilt();
        Events->LayoutMenuPage->ShowMenu();
        for (QWidget* control : BusyControls())
            QVERIFY(control->isEnabled());
        SampleFault slow;
        slow.path = QStringLiteral("events/geteventresultsbyevent/");
        // The reply is held back for 1500 ms, and the timer below fires after 300 ms, so its
        // checks fall inside the wait.
        slow.delayMs = 1500;
        f.service.Script(slow);
        QStringList disabledDuringWait;
        QString userAfterTap;
        // DownloadEventResults returns only when the reply is in, but runs an event loop
        // meanwhile, so this timer can act in the middle of the call. The locals it captures by
        // reference are still alive then.
        QTimer::singleShot(300, Events, [&] {
            for (QWidget* control : BusyControls())
                if (!control->isEnabled())
                    disabledDuringWait.append(control->objectName());
            // A tap on a disabled button must do nothing. The user is noted at once, because after
            // the download it would no longer show what happened during the wait.
            QTest::mouseClick(Events->LayoutMenuPage->ButtonSignOut, Qt::LeftButton);
            userAfterTap = QXData->currentSettings.current_user;
        });
        QXWeb->DownloadEventResults(QStringLiteral("e7000000-0000-4000-8000-000000000001"));
        QCOMPARE(disabledDuringWait,
            QStringList({ "ButtonSignOut", "ButtonResyncAll", "LayoutDateConfirm", "ButtonBackup" }));
        QCOMPARE(userAfterTap, QString("official"));
        QVERIFY(Events->isVisible());
        for (QWidget* control : BusyControls())
            QVERIFY(control->isEnabled());
        // The same tap works once the client is idle, which shows that the earlier one was stopped
        // by the waiting and not by a missed button.
        QTest::mouseClick(Events->LayoutMenuPage->ButtonSignOut, Qt::LeftButton);
        QVERIFY(QXData->currentSettings.current_user.isEmpty());
    }

    // Every path that writes the settings says so when the file cannot be written, with its name and the
    // system's reason: unsaved, a sign-out would leave the next start signed in as this official.
    void aSettingsSaveThatFailsIsShown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("sign out") << "sign out";
        QTest::newRow("change of day") << "change of day";
        QTest::newRow("tab change") << "tab change";
        QTest::newRow("sign in") << "sign in";
    }
    void aSettingsSaveThatFailsIsShown()
    {
        QFETCH(QString, path);
        ServiceFixture f;
        SignInAsTheLoginScreenDoes(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        QVERIFY(EventTestData::ShowQuiet());
        // Messages from signing in and showing the window are dropped, so that the first one found
        // below belongs to the path under test.
        f.prompts.Clear();
        // A folder where the file should be: the write fails whoever runs the test.
        const QString settings = QXFile->GetSettingsFileName();
        QVERIFY(QFile::remove(settings));
        QVERIFY(QDir().mkpath(settings));

        if (path == QLatin1String("sign out")) {
            // Not the first start: the login screen writes nothing of its own.
            QXData->currentSettings.firstTime = false;
            Events->ButtonSignOutClick();
            QVERIFY(Main->isVisible());
        } else if (path == QLatin1String("change of day")) {
            Events->LayoutChangeDate->ShowChangeDate();
            Events->LayoutChangeDate->DateEdit->setDate(Clock::Now().date().addDays(-1));
            Events->LayoutChangeDate->ButtonConfirmClick();
            QVERIFY(Events->Startup().pendingRequests.dateChangeRequested);
            // Confirming the day only raises the request; one tick run by hand serves it, and this
            // is where the new date is set. The date must change even though the save fails.
            Events->Scheduler().Tick();
            QCOMPARE(QXData->currentSettings.current_date.date(), Clock::Now().date().addDays(-1));
        } else if (path == QLatin1String("tab change")) {
            // Selecting the current tab again would emit no change, so another one is chosen: 1
            // when the current tab is 0, and 0 otherwise.
            Events->TabControl->setCurrentIndex(Events->TabControl->currentIndex() == 0 ? 1 : 0);
        } else {
            // The silent sign-in again of the events screen's start-up.
            QVERIFY(QXWeb->Reauthenticate());
        }
        QVERIFY(!f.prompts.messages.isEmpty());
        const QString& message = f.prompts.messages.front();
        QVERIFY2(
            message.startsWith(QStringLiteral("The settings could not be saved.\n")), qPrintable(message));
        // The file by its place in the data folder.
        QVERIFY2(message.contains(QDir::toNativeSeparators(settings.mid(QXFile->GetDataFolder().size()))),
            qPrintable(message));
        // The full path of the data folder must not appear; the message gives only the part that
        // remains after cutting the folder's length off the settings path.
        QVERIFY2(!message.contains(QXFile->GetDataFolder()), qPrintable(message));
    }

    void signOutAndAnotherSignInDownloadsEverythingAgain()
    {
        ServiceFixture f;
        SignInAsTheLoginScreenDoes(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        Events->show();
        QVERIFY(EventsTestSupport::RunStartUpStep());
        QVERIFY(!QXData->eventList.IsEmpty());
        Events->LayoutSelectEvent->AddFavourite(QXData->eventList.begin()->second);
        // The name is taken while the first user is signed in, because it differs between users
        // and could not be asked for after the sign-out.
        const QString officialFavourites = QXFile->GetFavouriteEventFileName();
        Events->LayoutMenuPage->ShowMenu();
        QCOMPARE(Events->LayoutMenuPage->LabelUser->text(), QString("official"));
        QCOMPARE(
            Events->LayoutMenuPage->LabelMembersLoaded->text(), QString::number(QXData->memberList.Count()));

        Events->ButtonSignOutClick();
        QVERIFY(Events->isHidden());
        QVERIFY(Main->isVisible());
        QVERIFY(
            QXData->memberList.IsEmpty() && QXData->eventList.IsEmpty() && QXData->eventGuidList.IsEmpty());
        // Signing out empties the downloaded lists but not the favourites in memory, although the
        // selector shows no buttons for them until events are loaded again.
        QCOMPARE(QXData->favouriteEventList.Count(), 1);
        QVERIFY(Events->TabCustom->SelectorButtons(true).isEmpty());
        // The date in memory is blanked before the reload, so that today's date checked below must
        // come from loading the settings. The empty login values likewise show that the sign-out
        // reached the file.
        QXData->currentSettings.current_date = QDateTime();
        QXFile->LoadSettings(nullptr);
        const s_settings& s = QXData->currentSettings;
        for (const QString& value : { s.current_centre, s.current_guid, s.current_school_guid, s.current_user,
                 s.current_password, s.current_pin, s.current_access_level })
            QVERIFY(value.isEmpty());
        QCOMPARE(s.current_date.date(), Clock::Now().date());

        // A different user signs in through the same service, so the start-up step has to fill the
        // emptied lists again before the selector can show its buttons.
        SignInAsTheLoginScreenDoes(f, QStringLiteral("superuser"), QStringLiteral("Höhe 2 m"));
        Main->hide();
        Events->show();
        QVERIFY(EventsTestSupport::RunStartUpStep());
        QVERIFY(!f.service.ReceivedFor("eventtype/").isEmpty());
        QVERIFY(!f.service.ReceivedFor("memberlist/").isEmpty());
        QVERIFY(!f.service.ReceivedFor("events/geteventsforcentre/").isEmpty());
        QVERIFY(!QXData->memberList.IsEmpty());
        QVERIFY(!Events->TabCustom->SelectorButtons(true).isEmpty());
        // Favourites are the user's own: the first user's file still holds theirs.
        QVERIFY(QFile::exists(officialFavourites));
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without that the program would not link.
QTEST_MAIN(EventMenuTest)
#include "tst_eventmenu.moc"
