/*
 * Drives the events screen as a user would and checks its grouped tab, its event order tab and the
 * selection bar. Tests put events into the shared QXData list, build the views from it, then click
 * cells or move tabs and scroll bars and read the resulting widgets. Events have to be added
 * before ShowBuilt, because the views are rebuilt there. The screen, the data and the settings are
 * reached through globals, so a fresh fixture surrounds each test.
 */
#include "app/Forms.h"
#include "events/EventForm.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/SelectButton.h"
#include "events/SelectionBar.h"
#include "model/DataForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Animation.h"
#include "storage/FileForm.h"
#include "tests/events/EventTestData.h"
#include "tests/support/FormsFixture.h"
#include "widgets/FloatAnimation.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

namespace {
// Adds an event to the shared list and hands back the same pointer, which Cell later uses to find
// the widget that shows it.
std::shared_ptr<t_event_guids> Event(const QString& type, const QString& heat, const QString& age,
    const QString& gender, const QString& order = QStringLiteral("1"))
{
    auto event = std::make_shared<t_event_guids>();
    // The count is read before the Add, so the guids run g0, g1, g2 from an empty list. They stay
    // unique only while nothing is removed.
    event->eventGuid = QStringLiteral("g%1").arg(QXData->eventGuidList.Count());
    event->eventType = type;
    event->heatType = heat;
    event->age = age;
    event->gender = gender;
    // Every event has four members, which is where the "of 8" for two selected events comes from.
    event->memberCount = QStringLiteral("4");
    event->EventViewOrder = order;
    QXData->eventGuidList.Add(event->eventGuid, event);
    return event;
}

// The screen on the grouped tab, shown without its start-up step.
void ShowBuilt()
{
    QVERIFY(EventTestData::ShowQuiet());
    Events->RebuildViews();
    // Lets events already posted, such as layout requests, run before a test reads positions.
    QCoreApplication::processEvents();
}

// The tag must equal the event type exactly; with no match the result is null, so callers ask for
// types they have added.
GroupSection* Section(const QString& eventType)
{
    for (GroupSection* section : Events->GroupSections())
        if (section->Tag() == eventType)
            return section;
    return nullptr;
}

// findChildren follows the object tree, not the screen, so the list is sorted by y to make index 0
// the topmost.
QList<GroupSubSection*> SubSectionsTopDown(GroupSection* section)
{
    QList<GroupSubSection*> subs = section->findChildren<GroupSubSection*>();
    std::sort(subs.begin(), subs.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return subs;
}

// Compares pointers, not field values, so two events with the same type, heat, age and gender are
// still told apart. The search runs afresh on each call, so no test holds a cell across a rebuild.
GroupedCell* Cell(const std::shared_ptr<t_event_guids>& event)
{
    for (GroupedCell* cell : Events->LayoutGrouped->findChildren<GroupedCell*>())
        if (cell->Event() == event)
            return cell;
    return nullptr;
}

// A missing cell ends this helper at the QVERIFY, before a null widget could be clicked.
void Tap(const std::shared_ptr<t_event_guids>& event)
{
    GroupedCell* cell = Cell(event);
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton);
}
} // namespace

class EventViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before and cleanup after each test slot. The reset in cleanup matters for
    // order: assigning over a live fixture would construct the new one before destroying the old.
    void init() { fixture = std::make_unique<FormsFixture>(); }
    void cleanup() { fixture.reset(); }

    void groupedViewSortsHeatsIntoBands()
    {
        // Added out of order, so the expected order cannot come from the order of adding.
        for (const char* heat : { "Final", "Heat_B", "Heat_A", "Semi" })
            Event("100m", heat, "U10", "M");
        // Equal in every field but the guid; they must not be merged into one cell.
        Event("Long Jump", "Heat", "U11", "F");
        Event("Long Jump", "Heat", "U11", "F");
        ShowBuilt();
        QCOMPARE(Events->GroupSections().size(), 2);
        const QList<GroupSubSection*> subs = SubSectionsTopDown(Section("100m"));
        QStringList tags;
        for (GroupSubSection* sub : subs)
            tags.append(sub->Tag());
        QCOMPARE(tags, (QStringList { "Heat_A", "Heat_B", "Semi", "Final" }));
        const QColor lightBlue(0xBE, 0xE0, 0xEA);
        // The colours alternate by position from the top, beginning with white, whatever the heat
        // is.
        QCOMPARE(subs[0]->Band(), QColor(Qt::white));
        QCOMPARE(subs[1]->Band(), lightBlue);
        QCOMPARE(subs[2]->Band(), QColor(Qt::white));
        QCOMPARE(subs[3]->Band(), lightBlue);
        QVERIFY(subs[0]->y() >= GroupSection::HeaderHeight);
        // The same age and gender twice: two cells.
        QCOMPARE(Section("Long Jump")->findChildren<GroupedCell*>().size(), 2);
        // The key is the event type and the heat without its letter, joined with nothing between.
        // Heat_A and Heat_B both fall under it, Semi and Final do not, hence 2.
        QCOMPARE(Events->GroupButtons("100mHeat").size(), 2);
    }

    // Orders compare as numbers: as text, "10" would come before "9". The unreadable "x" goes
    // first, and the two events with 9 keep the order they were added in, Shot before 800m.
    void eventOrderListFollowsTheRunningOrder()
    {
        Event("100m", "Heat", "U10", "M", "10");
        Event("Shot", "Heat", "U10", "M", "9");
        Event("200m", "Heat", "U10", "M", "x");
        Event("800m", "Heat", "U10", "M", "9");
        ShowBuilt();
        QStringList types;
        for (int i = 0; i < Events->ListBox->count(); ++i)
            types.append(qobject_cast<TListBoxEvents*>(Events->ListBox->itemWidget(Events->ListBox->item(i)))
                             ->Event()
                             ->eventType);
        QCOMPARE(types, (QStringList { "200m", "Shot", "800m", "100m" }));
    }

    // Cells of different heats and genders can be selected together within 100m, but a tap in Long
    // Jump drops that selection and starts a new one.
    void aSelectionStaysInOneGroup()
    {
        const auto a = Event("100m", "Heat_A", "U10", "M");
        const auto b = Event("100m", "Heat_B", "U10", "F");
        const auto jump = Event("Long Jump", "Heat", "U11", "F");
        ShowBuilt();
        Tap(a);
        Tap(b);
        QVERIFY(Cell(a)->Button()->Selected() && Cell(b)->Button()->Selected());
        QCOMPARE(Events->LayoutSelection->LabelEventHeat->text(), QStringLiteral("100m - Heat A, B"));
        // U10F comes first although the U10M cell was tapped first, so the text does not follow
        // the order of taps.
        QCOMPARE(Events->LayoutSelection->LabelAgeGender->text(), QStringLiteral("U10F, U10M"));
        QCOMPARE(Events->LayoutSelection->LabelSelectionCounts->text(),
            QStringLiteral("0 of 8 results recorded, 0 uploaded"));
        QVERIFY(Events->LayoutSelection->ButtonSummary->isHidden());
        QVERIFY(!Events->LayoutSelection->isHidden());
        // Read without waiting, so the bar has to be at its full height by the time Tap returns.
        QCOMPARE(Events->LayoutSelection->height(), 75);

        Tap(jump);
        QVERIFY(!Cell(a)->Button()->Selected() && !Cell(b)->Button()->Selected());
        QCOMPARE(Events->LayoutSelection->LabelEventHeat->text(), QStringLiteral("Long Jump - Heat"));
        // A second tap on the only selected cell empties the selection, which closes the bar.
        Tap(jump);
        QVERIFY(Events->LayoutSelection->isHidden());
        QVERIFY(!Events->LayoutSelection->SelectionBarShown());
    }

    // The bar's texts are set while it is still shut: as it opens, each line grows back to the size its
    // text fits at the bar's full height, rather than keeping the size that fitted a sliver of it.
    void barTextsFitTheOpenedBarNotTheShutOne()
    {
        const auto event = Event("100m", "Heat_A", "U10", "M");
        ShowBuilt();
        // Set after the screen is built, so that the bar opens over time and its texts are set
        // while it is still low.
        Animation::SetScale(1);
        Tap(event);
        QVERIFY(QTest::qWaitFor(
            [] { return !Events->LayoutSelection->FloatAnimationSelectionShow->IsRunning(); }, 20000));
        QCOMPARE(Events->LayoutSelection->height(), 75);
        // The numbers are the starting point sizes. Each expected size is worked out by running a
        // second label with the same text, font and dimensions through FitText, so the test holds
        // whatever fonts the machine has.
        for (const auto& [label, size] : { std::pair { Events->LayoutSelection->LabelEventHeat, 20.0 },
                 std::pair { Events->LayoutSelection->LabelAgeGender, 15.0 },
                 std::pair { Events->LayoutSelection->LabelSelectionCounts, 12.0 } }) {
            QLabel fitted(label->text());
            fitted.setFont(label->font());
            UtilitiesUi::SetFontSize(&fitted, size);
            fitted.resize(label->size());
            UtilitiesUi::FitText(&fitted, true, true);
            QCOMPARE(label->font().pointSizeF(), fitted.font().pointSizeF());
        }
    }

    void tabChangeHidesAndReshowsTheBarAndIsSaved()
    {
        const auto a = Event("100m", "Heat_A", "U10", "M");
        ShowBuilt();
        Tap(a);
        Events->TabControl->setCurrentIndex(TEvents::TabEventOrderIndex);
        QVERIFY(Events->LayoutSelection->isHidden());
        QCOMPARE(QXData->currentSettings.eventListTab, 1);
        // Overwritten in memory, so the 1 seen after LoadSettings can only have come from what the
        // tab change saved.
        QXData->currentSettings.eventListTab = 0;
        QXFile->LoadSettings(nullptr);
        QCOMPARE(QXData->currentSettings.eventListTab, 1);

        // Going back needs no new tap: the bar, its text and the selected cell return as they
        // were.
        Events->TabControl->setCurrentIndex(TEvents::TabGroupedIndex);
        QVERIFY(!Events->LayoutSelection->isHidden());
        QVERIFY(Cell(a)->Button()->Selected());
        QCOMPARE(Events->LayoutSelection->LabelAgeGender->text(), QStringLiteral("U10M"));
    }

    void aBarTurnedWhileItMovesEndsWhereTheLastCallWants()
    {
        Animation::SetScale(1);
        Events->TabControl->setCurrentIndex(TEvents::TabGroupedIndex);
        Events->LayoutSelection->ShowSelectionBar();
        // A height above 5 proves that the opening is under way before it is turned round.
        QVERIFY(QTest::qWaitFor([] { return Events->LayoutSelection->height() > 5; }, 20000));
        Events->LayoutSelection->HideSelectionBar();
        Events->LayoutSelection->ShowSelectionBar();
        QVERIFY(QTest::qWaitFor([] { return Events->LayoutSelection->height() == 75; }, 20000));
        // Runs whatever is still pending, so a late ending of the overruled hide would show in the
        // next check.
        QTest::qWait(0);
        QVERIFY(!Events->LayoutSelection->isHidden());
        Events->LayoutSelection->HideSelectionBar();
        QVERIFY(QTest::qWaitFor([] { return Events->LayoutSelection->isHidden(); }, 20000));
        Animation::SetScale(0);
    }

    // Three types, three heats and seven ages give 63 events, enough to make the view scroll. A
    // header's y is measured inside its own section, so a header stuck to the top has a y equal to
    // the distance scrolled into that section.
    void headersStickToTheTopWhileScrolling()
    {
        for (const char* type : { "100m", "200m", "400m" })
            for (const char* heat : { "Heat_A", "Heat_B", "Final" })
                for (const char* age : { "U9", "U10", "U11", "U12", "U13", "U14", "U15" })
                    Event(type, heat, age, "M");
        ShowBuilt();
        QScrollBar* bar = Events->LayoutGrouped->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        GroupSection* first = Section("100m");
        GroupSection* second = Section("200m");
        QCOMPARE(first->y(), 0);
        QVERIFY(second->y() > 200);

        bar->setValue(100);
        QCOMPARE(first->Header()->y(), 100);
        QCOMPARE(second->Header()->y(), 0);
        // Only the last 20 pixels of the first section are in view. Its header stops at the
        // section's bottom edge instead of running over the next section.
        bar->setValue(second->y() - 20);
        QCOMPARE(first->Header()->y(), first->height() - GroupSection::HeaderHeight);
        // The first section is now out of view and its header is back at 0, while the second is
        // scrolled 30 in. setValue clamps to the maximum, so the content must reach at least this
        // far.
        bar->setValue(second->y() + 30);
        QCOMPARE(first->Header()->y(), 0);
        QCOMPARE(second->Header()->y(), 30);
        bar->setValue(0);
        for (GroupSection* section : Events->GroupSections())
            QCOMPARE(section->Header()->y(), 0);
    }

private:
    std::unique_ptr<FormsFixture> fixture;
};

// Supplies main(). The .moc include after it is needed because a Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(EventViewsTest)
#include "tst_eventviews.moc"
