/*
 * Drives the events screen through its ways of opening a race and through the summary shown
 * afterwards. Helpers fill the global store QXData with types, records, members and events.
 * ShowBuilt then turns that store into rows and cells, so a test has to add its data before
 * calling it. In most openings a tap only leaves a pending race with the scheduler, and a Tick()
 * called by the test carries it out. Results are read back from the widgets, the pending race and
 * the day's usage log.
 */
#include "app/ApplicationEntry.h"
#include "app/Forms.h"
#include "events/DownloadScheduler.h"
#include "events/EventForm.h"
#include "events/EventSummary.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/ManualSelection.h"
#include "events/ProgressOverlay.h"
#include "events/SelectionBar.h"
#include "manual/ManualScreen.h"
#include "model/DataForm.h"
#include "platform/Clock.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tests/events/EventTestData.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QtTest>

using EventTestData::AddEvent;
using EventTestData::Placed;
using EventTestData::SaveResults;
using FileTestSupport::ReadBytes;

namespace {
// The guid is built from the name, so "100m" gets "type-100m". The grouped test expects exactly
// that text as the pending race's guid.
std::shared_ptr<t_event_data> AddEventType(const QString& name)
{
    auto type = std::make_shared<t_event_data>();
    type->shortName = name;
    type->eventTypeGuid = QStringLiteral("type-") + name;
    type->unitOfMeasure = QStringLiteral("m.s");
    type->improvement = QStringLiteral("Down");
    QXData->eventList.Add(type);
    return type;
}

// Each record stands for one event name, gender and age group. Tests count how many of them reach
// Race->currentCRs, so add one per combination that is meant to match.
void AddCR(const QString& event, const QString& gender, const QString& age)
{
    auto record = std::make_shared<t_cr_data>();
    record->eventName = event;
    record->gender = gender;
    record->age = age;
    QXData->crList.Add(record);
}

// Surname, age group and gender are the same for each member added here. A summary row therefore
// reads "Finn Kerr" and "U10M" whatever event the member ran in.
std::shared_ptr<t_member_data> AddMember(const QString& guid, const QString& id, const QString& name)
{
    auto member = std::make_shared<t_member_data>();
    member->memberGuid = guid;
    member->memberID = id;
    member->firstname = name;
    member->surname = QStringLiteral("Kerr");
    member->ageGroup = QStringLiteral("U10");
    member->gender = QStringLiteral("M");
    QXData->memberList.Add(member);
    return member;
}

// The events screen shown on a tab, built from the store, with its timers left to the test.
void ShowBuilt(int tab)
{
    QVERIFY(EventTestData::ShowQuiet(480, EventTestData::Downloads::Stopped));
    Events->RebuildViews();
    Events->TabControl->setCurrentIndex(tab);
}

// Each line loses its first and last comma-separated field, and only the message between them is
// returned. section() keeps the commas inside that range, so a message such as "Editing group 100m
// - Heat A, B - U10, U11F, M" comes back whole. Blank lines are skipped, which makes an empty list
// mean that nothing was logged.
QStringList UsageLines()
{
    const QByteArray log = ReadBytes(QXFile->GetDateFolder(Clock::Now()) + QStringLiteral("statistics.dat"));
    QStringList lines;
    for (const QByteArray& line : log.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromLocal8Bit(line.trimmed()).section(QLatin1Char(','), 1, -2);
    return lines;
}

// Texts come from the item data under the column's role, in row order, so comparing the list
// checks the sorting as well as the content.
QStringList Column(SummaryColumns::Column column)
{
    QStringList texts;
    for (int i = 0; i < Events->LayoutSummary->ListViewSummary->count(); ++i)
        texts
            << Events->LayoutSummary->ListViewSummary->item(i)->data(SummaryColumns::Role(column)).toString();
    return texts;
}

// A summary row's cell, in the events screen's coordinates.
QRect SummaryCell(int row, SummaryColumns::Column column)
{
    QWidget* viewport = Events->LayoutSummary->ListViewSummary->viewport();
    const QRect item = Events->LayoutSummary->ListViewSummary->visualItemRect(
        Events->LayoutSummary->ListViewSummary->item(row));
    // Cell() gives the column's rectangle within a row. It is moved first by the row's position in
    // the viewport, then by the viewport's position in the events screen, so that it can be
    // compared with header positions mapped to the same screen.
    const QRect cell = SummaryColumns::Cell(column, viewport->width()).translated(item.topLeft());
    return cell.translated(viewport->mapTo(Events, QPoint(0, 0)));
}

// The guids keep the list's own order, so a comparison fails on a changed order as well as on a
// missing event.
QStringList Guids(const RecordList<t_event_guids>& events)
{
    QStringList guids;
    for (const auto& entry : events)
        guids << entry.second->eventGuid;
    return guids;
}

// Gives null when the row holds no TListBoxEvents, so a test checks the pointer or the row count
// before using it.
TListBoxEvents* Item(int index)
{
    return qobject_cast<TListBoxEvents*>(Events->ListBox->itemWidget(Events->ListBox->item(index)));
}

// Cells are matched by shared pointer, not by guid: pass the very record that AddEvent returned.
// If no cell holds it, nothing is clicked and no failure is reported here, so the checks after the
// tap have to notice.
void TapCell(const std::shared_ptr<t_event_guids>& event)
{
    for (GroupedCell* cell : Events->LayoutGrouped->findChildren<GroupedCell*>())
        if (cell->Event() == event)
            QTest::mouseClick(cell, Qt::LeftButton);
}
} // namespace

// Each test builds its fixture before anything else, because the helpers work on global forms and
// the global store. Qt Test calls the private slots one by one, and a slot ending in _data
// supplies the rows for the test of the same name.
class EventOpeningsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventOrderItemIsHandedOverAtTheNextTick_data()
    {
        QTest::addColumn<bool>("typeKnown");
        QTest::newRow("known event type") << true;
        QTest::newRow("unknown event type") << false;
    }
    void eventOrderItemIsHandedOverAtTheNextTick()
    {
        QFETCH(bool, typeKnown);
        FormsFixture f;
        if (typeKnown)
            AddEventType(QStringLiteral("100m"));
        // Added for both rows of data: the record is found by the tap even when the event type is
        // unknown, so the count of 1 below holds in both cases.
        AddCR(QStringLiteral("100m"), QStringLiteral("M"), QStringLiteral("U10"));
        AddEvent(QStringLiteral("ev-1"), "100m", "Heat", "U10", "M");
        ShowBuilt(TEvents::TabEventOrderIndex);
        TListBoxEvents* item = Item(0);
        QVERIFY(item);

        // The tap alone must not show Race. It fills the form and the pending request, and the
        // screen changes only at the tick.
        QTest::mouseClick(item, Qt::LeftButton);
        QCOMPARE(Race->currentCRs.size(), 1);
        QVERIFY(!Race->isVisible());
        const PendingRequests& requests = Events->Startup().pendingRequests;
        QCOMPARE(requests.openRacePending, typeKnown);
        QCOMPARE(Events->LayoutProgress->isVisible(), typeKnown);
        // With an unknown type the tap stops before it logs or requests anything, so there is no
        // pending race to look at and no tick to run.
        if (!typeKnown) {
            QVERIFY(UsageLines().isEmpty());
            return;
        }
        // The log line and the title are already there before the tick, which shows that both
        // belong to the tap.
        QCOMPARE(UsageLines(), QStringList { "Editing 100m - Heat - U10M" });
        QCOMPARE(Race->LabelTitle->text(), QStringLiteral("100m: U10M"));
        const PendingRace& race = Events->Scheduler().Pending();
        QCOMPARE(Guids(race.events), QStringList { "ev-1" });
        QCOMPARE(race.heatText, QStringLiteral("Heat"));
        // A single item passes on the event's own guid, unlike a grouped selection, which passes
        // the event type's.
        QCOMPARE(race.guidText, QStringLiteral("ev-1"));

        // Called by hand in place of the timer. This one tick swaps the screens and takes the
        // progress overlay down, then returns the idle interval as the wait before the next tick.
        QCOMPARE(Events->Scheduler().Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QVERIFY(Race->isVisible());
        QVERIFY(Events->isHidden());
        QVERIFY(!Events->LayoutProgress->isVisible());
        // Race may still be working after it appears, so it is closed only when Busy() turns
        // false.
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
        Race->close();
    }

    void groupedSelectionOpensItsEventsWithTheEventTypesGuid()
    {
        FormsFixture f;
        AddEventType(QStringLiteral("100m"));
        AddCR(QStringLiteral("100m"), QStringLiteral("M"), QStringLiteral("U10"));
        AddCR(QStringLiteral("100m"), QStringLiteral("F"), QStringLiteral("U11"));
        const auto a = AddEvent(QStringLiteral("ev-a"), "100m", "Heat_A", "U10", "M");
        const auto b = AddEvent(QStringLiteral("ev-b"), "100m", "Heat_B", "U10", "M");
        const auto c = AddEvent(QStringLiteral("ev-c"), "100m", "Heat_A", "U11", "F");
        // Shares the type and heat of the tapped events but is never tapped, so it must not be
        // counted among the three events below.
        AddEvent(QStringLiteral("ev-other"), "100m", "Heat_A", "U12", "F");
        ShowBuilt(TEvents::TabGroupedIndex);
        TapCell(a);
        TapCell(b);
        TapCell(c);

        QTest::mouseClick(Events->LayoutSelection->Image, Qt::LeftButton);
        // Shared parts are written once: "Heat_A" and "Heat_B" become "Heat A, B", the age groups
        // become "U10, U11" and the genders "F, M", with no space between the last two lists.
        QCOMPARE(UsageLines(), QStringList { "Editing group 100m - Heat A, B - U10, U11F, M" });
        const PendingRace& race = Events->Scheduler().Pending();
        QCOMPARE(race.events.Count(), 3);
        QCOMPARE(race.heatText, QStringLiteral("Heat A, B"));
        QCOMPARE(race.guidText, QStringLiteral("type-100m"));
        QVERIFY(!race.manualTab);
        // Three events give two records: ev-a and ev-b are both U10 M and share one, while ev-c
        // matches the U11 F one.
        QCOMPARE(Race->currentCRs.size(), 2);
        QCOMPARE(Race->LabelTitle->text(), Events->LayoutSelection->LabelEventHeat->text());
        QVERIFY(!Race->isVisible());
    }

    void manualTabWithoutMembersOpensTheManualScreenAtOnce()
    {
        FormsFixture f;
        QXData->currentSettings.allowManual = true;
        AddEventType(QStringLiteral("100m"));
        ShowBuilt(TEvents::TabCustomIndex);
        // The labels are set directly instead of going through the picker. The click below takes
        // the event and heat from them, as the log line shows.
        Events->TabCustom->LabelSelectedEvent->setText(QStringLiteral("100m"));
        Events->TabCustom->LabelSelectedHeat->setText(QStringLiteral("Final"));

        Events->ImageGroupedClick();
        QCOMPARE(UsageLines(), QStringList { "Editing manual 100m - Final" });
        QVERIFY(RaceManual->isVisible());
        QVERIFY(Events->isHidden());
        // The manual screen is already up without a tick, and no race may be left pending, or a
        // later tick would open one as well.
        QVERIFY(!Events->Startup().pendingRequests.openRacePending);
        RaceManual->close();
    }

    void summaryListsPlacedResultsByPlaceInArrivalOrder()
    {
        FormsFixture f;
        AddMember(QStringLiteral("m-1"), QStringLiteral("111"), QStringLiteral("Finn"));
        AddMember(QStringLiteral("m-2"), QStringLiteral("112"), QStringLiteral("Ola"));
        AddMember(QStringLiteral("m-3"), QStringLiteral("113"), QStringLiteral("Rui"));
        const auto boys = AddEvent(QStringLiteral("ev-1"), "100m", "Heat", "U10", "M");
        const auto girls = AddEvent(QStringLiteral("ev-2"), "100m", "Heat", "U10", "F");
        // The input covers three cases: places out of order, a guid with no member in the store
        // (m-4), and a place of 0 (m-3), which must not be listed.
        SaveResults(*boys, { Placed("m-1", 2, "00:15.10"), Placed("m-4", 1, "00:14.20") });
        SaveResults(*girls, { Placed("m-2", 2, "00:15.10"), Placed("m-3", 0, "") });
        ShowBuilt(TEvents::TabEventOrderIndex);

        Events->LayoutSummary->ShowEventsSummary(QXData->eventGuidList, false);
        // Place 1 comes first although it was saved second. The two results in place 2 keep the
        // order of their events, so Finn from ev-1 stands before Ola from ev-2.
        QCOMPARE(Column(SummaryColumns::Place), QStringList({ "1", "2", "2" }));
        QCOMPARE(Column(SummaryColumns::Member), QStringList({ "", "Finn Kerr", "Ola Kerr" }));
        QCOMPARE(Column(SummaryColumns::ID), QStringList({ "", "111", "112" }));
        // This column follows the member, not the event: Ola ran in the U10F event but is stored
        // as U10 M. The subtitle below follows the events and so names U10F. The unknown member's
        // cells stay empty, yet the row is kept.
        QCOMPARE(Column(SummaryColumns::AG), QStringList({ "", "U10M", "U10M" }));
        QCOMPARE(Column(SummaryColumns::Result), QStringList({ "00:14.20", "00:15.10", "00:15.10" }));
        QCOMPARE(Events->LayoutSummary->LabelSummary->text(), QStringLiteral("100m Heat"));
        QCOMPARE(Events->LayoutSummary->LabelSubSummary->text(), QStringLiteral("U10M, U10F"));
        QVERIFY(Events->LayoutSummary->isVisible());
        QVERIFY(Events->LayoutPage->isHidden());
        QVERIFY(Events->LayoutSummary->ImageSummaryRace->isVisible());

        // The headers line up with the first row's columns.
        const QRect member = SummaryCell(0, SummaryColumns::Member);
        QCOMPARE(Events->LayoutSummary->HeaderLabelMember->mapTo(Events, QPoint(0, 0)).x(), member.x());
        QCOMPARE(Events->LayoutSummary->HeaderCellMember->width(), member.width());
        const QRect result = SummaryCell(0, SummaryColumns::Result);
        // Result is compared by its right edge, Member by its left. x() + width() is used for the
        // cell because QRect::right() would be one pixel less.
        QCOMPARE(Events->LayoutSummary->HeaderLabelResult
                     ->mapTo(Events, QPoint(Events->LayoutSummary->HeaderLabelResult->width(), 0))
                     .x(),
            result.x() + result.width());
        QCOMPARE(Events->LayoutSummary->HeaderLabelResult->text(), QStringLiteral("Result"));
    }

    void handBackWithNothingPlacedReturnsToThePage()
    {
        FormsFixture f;
        const auto event = AddEvent(QStringLiteral("ev-1"), "100m", "Heat", "U10", "M");
        SaveResults(*event, { Placed("m-1", 0, "") });
        ShowBuilt(TEvents::TabEventOrderIndex);
        // A summary left up when the official reopened its events from the arrow.
        SaveResults(*event, { Placed("m-1", 1, "00:14.00") });
        Events->LayoutSummary->ShowEventsSummary(QXData->eventGuidList, false);
        QVERIFY(Events->LayoutSummary->isVisible());
        Events->hide();
        // Saving again with place 0 leaves the event with nothing to list, so the next call has to
        // take down the summary that is still up.
        SaveResults(*event, { Placed("m-1", 0, "") });
        // Set beforehand to show that coming back to the page neither uses up a waiting request
        // nor starts the init timer.
        Events->Startup().pendingRequests.refreshPBsRequested = true;

        Events->LayoutSummary->ShowEventsSummary(QXData->eventGuidList, false);
        QVERIFY(Events->isVisible());
        QVERIFY(Events->LayoutPage->isVisible());
        QVERIFY(Events->LayoutSummary->isHidden());
        QVERIFY(Events->Startup().pendingRequests.refreshPBsRequested);
        QVERIFY(Events->TimerInit->isActive() == false);
    }

    void summaryArrowReopensExactlyTheSummarysEvents()
    {
        FormsFixture f;
        AddEventType(QStringLiteral("100m"));
        AddMember(QStringLiteral("m-1"), QStringLiteral("111"), QStringLiteral("Finn"));
        const auto boys = AddEvent(QStringLiteral("ev-1"), "100m", "Heat", "U10", "M");
        const auto girls = AddEvent(QStringLiteral("ev-2"), "100m", "Heat", "U10", "F");
        AddEvent(QStringLiteral("ev-3"), "100m", "Heat", "U11", "F");
        SaveResults(*boys, { Placed("m-1", 1, "00:14.00") });
        ShowBuilt(TEvents::TabEventOrderIndex);
        // Only two of the three events go into the summary, so the arrow would be caught if it
        // reopened the whole day's list.
        RecordList<t_event_guids> shown;
        shown.Add(boys->eventGuid, boys);
        shown.Add(girls->eventGuid, girls);

        Events->LayoutSummary->ShowEventsSummary(shown, true);
        QVERIFY(Events->LayoutSummary->SummaryShown());
        QTest::mouseClick(Events->LayoutSummary->ImageSummaryRace, Qt::LeftButton);
        QCOMPARE(Guids(Events->Scheduler().Pending().events), QStringList({ "ev-1", "ev-2" }));
        // Reopening from the arrow logs no usage line, unlike opening from an item or a group.
        QVERIFY(UsageLines().isEmpty());

        RecordList<t_result> results;
        results.Add(Placed("m-1", 1, "00:14.00"));
        // A summary made from bare results has no events to reopen, so the arrow is hidden.
        Events->LayoutSummary->ShowResultsSummary(results);
        QVERIFY(Events->LayoutSummary->ImageSummaryRace->isHidden());
        QCOMPARE(Events->LayoutSummary->LabelSubSummary->text(), QStringLiteral("U10M"));
        // Brings the arrow back first, so that its absence after the manual summary is due to that
        // call and not left over from the results summary.
        Events->LayoutSummary->ShowEventsSummary(shown, false);
        QVERIFY(!Events->LayoutSummary->ImageSummaryRace->isHidden());
        auto row = std::make_shared<TResultManual>();
        row->place = 1;
        row->resultText = QStringLiteral("00:14.00");
        Events->LayoutSummary->ShowManualSummary(QStringLiteral("100m"), QStringLiteral("Final"), { row });
        QVERIFY(Events->LayoutSummary->ImageSummaryRace->isHidden());
        QCOMPARE(Events->LayoutSummary->LabelSummary->text(), QStringLiteral("100m Final"));
        // The manual summary does not replace the remembered events: they are still those of the
        // last ShowEventsSummary call.
        QCOMPARE(Guids(Events->LayoutSummary->SummaryEvents()), QStringList({ "ev-1", "ev-2" }));
    }

    void backSlidesThePageIn()
    {
        FormsFixture f;
        AddMember(QStringLiteral("m-1"), QStringLiteral("111"), QStringLiteral("Finn"));
        const auto event = AddEvent(QStringLiteral("ev-1"), "100m", "Heat", "U10", "M");
        SaveResults(*event, { Placed("m-1", 1, "00:14.00") });
        ShowBuilt(TEvents::TabEventOrderIndex);
        Events->ShowItemSummary(Item(0));
        QVERIFY(Events->LayoutSummary->isVisible());

        QTest::mouseClick(Events->LayoutSummary->ButtonBack, Qt::LeftButton);
        QVERIFY(!Events->LayoutSummary->SummaryShown());
        QVERIFY(Events->LayoutSummary->isHidden());
        QVERIFY(Events->LayoutPage->isVisible());
        // Visibility alone would also hold for a page stopped halfway, so the geometry is checked
        // too. There is no wait after the click, so the slide has to be finished by then.
        QCOMPARE(Events->LayoutPage->geometry(), Events->rect());
    }

    void changeOfDayLeavesNothingNamingTheDeletedCells()
    {
        FormsFixture f;
        const auto event = AddEvent(QStringLiteral("ev-1"), "100m", "Heat", "U10", "M");
        ShowBuilt(TEvents::TabGroupedIndex);
        TapCell(event);
        QVERIFY(Events->LayoutSelection->SelectionBarShown());
        Events->Startup().pendingRequests.dateChangeRequested = true;

        // The day change is carried out inside this tick, which deletes the cells while one of
        // them is still selected.
        QCOMPARE(Events->Scheduler().Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        Events->TimerInit->stop();
        // The key is the event type's name followed directly by the heat, "100m" and "Heat".
        QVERIFY(Events->GroupButtons(QStringLiteral("100mHeat")).isEmpty());
        QCOMPARE(Events->ListBox->count(), 0);
        // Run after the cells are gone: a selection that still held the tapped cell would be used
        // here. With nothing selected the bar has to hide.
        Events->UpdateSelectionBar();
        QVERIFY(!Events->LayoutSelection->SelectionBarShown());
        QVERIFY(Events->Startup().reloadDayFiles);
    }

    // Runs the whole path against the service fixture: sign in, download, tap, enter a time, go
    // back and read the summary. Event types and members are fetched before the day's events are
    // shown.
    void officialTapsAnEventEntersAResultAndSeesTheSummary()
    {
        ServiceFixture f;
        QVERIFY(f.SignInAsOfficial());
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        QVERIFY(QXWeb->DownloadMembers(nullptr));
        QVERIFY(QXWeb->DownloadSeasonEventsWithProgress(nullptr, QXData->currentSettings.current_date));
        // Links leaving a result screen to showing its summary. Here the summary must come from
        // that link, as the test never calls ShowEventsSummary itself.
        ConnectResultScreensToTheSummaries();
        ShowBuilt(TEvents::TabEventOrderIndex);
        QVERIFY(Events->ListBox->count() > 0);
        TListBoxEvents* item = Item(0);
        // Copied before the tap, so the last check does not depend on the list row still existing.
        const QString eventGuid = item->Event()->eventGuid;

        QTest::mouseClick(item, Qt::LeftButton);
        QVERIFY(!Race->isVisible());
        QCOMPARE(Events->Scheduler().Tick(), std::optional<int>(DownloadScheduler::IdleMs));
        QVERIFY(Race->isVisible());
        QVERIFY(QTest::qWaitFor([] { return !Race->Busy(); }, 20000));
        QVERIFY(!Race->NominatedRows().isEmpty());
        TListBoxResults* row = Race->NominatedRows().first();
        const auto member = row->State().member;
        Race->OpenKeypad(row, 0);
        // The keys go to the Race form, so the keypad has to be open for the row first, and the
        // edit finished before going back.
        QTest::keyClicks(Race, QStringLiteral("14.62"));
        Race->ButtonFinishEditClick();

        Race->ButtonBackClick();
        // The events screen does not have to return within the click, so the test keeps the event
        // loop running until it shows.
        QVERIFY(QTest::qWaitFor([] { return Events->isVisible(); }, 20000));
        QVERIFY(!Race->isVisible());
        QVERIFY(Events->LayoutSummary->isVisible());
        QCOMPARE(Column(SummaryColumns::Place), QStringList { "1" });
        QCOMPARE(Column(SummaryColumns::Member), QStringList { member->firstname + " " + member->surname });
        // Only checks that a result is there; its exact text is left open.
        QVERIFY(!Column(SummaryColumns::Result).value(0).isEmpty());
        QCOMPARE(Guids(Events->LayoutSummary->SummaryEvents()), QStringList { eventGuid });
    }
};

// Supplies main() with an application object and runs the test class. The .moc include that
// follows is needed because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(EventOpeningsTest)
#include "tst_eventopenings.moc"
