/*
 * Opens the results screens and the summary from what the official picks on the events screen: a
 * row of the day's list, the selected grouped cells, a manual choice of event, ages and genders,
 * or a summary. The openers for the day's events first refill Race->currentCRs, then go through
 * OpenRace, which stores a PendingRace with the scheduler and covers the screen; the race opens
 * later, when the scheduler calls HandOver on its view. The manual opener skips the scheduler and
 * opens its screen at once. EventsSchedulerView is the scheduler's access to the form's widgets,
 * and BuildSummaryAndScheduler has to run before any opener or timer tick needs the scheduler.
 */
#include "events/ChangeDatePanel.h"
#include "events/DownloadScheduler.h"
#include "events/EventForm.h"
#include "events/EventMenu.h"
#include "events/EventPicker.h"
#include "events/EventScreenWidgets.h"
#include "events/EventSelection.h"
#include "events/EventSummary.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/ManualSelection.h"
#include "events/ProgressOverlay.h"
#include "events/SelectButton.h"
#include "events/SelectionBar.h"
#include "events/SimpleHJSwitch.h"
#include "manual/RaceManualForm.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Prompts.h"
#include "results/RaceForm.h"
#include "storage/FileForm.h"
#include "storage/StatisticsForm.h"
#include "widgets/FloatAnimation.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>

// The download scheduler's view of the events screen.
class EventsSchedulerView : public DownloadSchedulerView {
public:
    // Keeps only a reference, so the form has to outlive the view.
    explicit EventsSchedulerView(TEvents& form)
        : form(form)
    {
    }

    bool FormVisible() const override { return form.isVisible(); }
    // isHidden() tells whether the overlay itself was hidden, so it still counts as shown while
    // the whole screen is out of sight; isVisible() would say no then.
    bool ProgressOverlayShown() const override { return !form.LayoutProgress->isHidden(); }

    // Second half of OpenRace: lifts the cover, opens the results from the stored race and only
    // then hides this screen.
    void HandOver(const PendingRace& race) override
    {
        form.LayoutProgress->hide();
        QList<std::shared_ptr<t_event_guids>> events;
        for (const auto& entry : race.events)
            events.append(entry.second);
        // Takes the plain list of events, without the GUID keys they were stored under.
        Race->OpenForEvents(events, race.name, race.heatText, race.guidText, race.eventType, race.manualTab);
        form.LayoutSelection->HideSelectionBar();
        form.hide();
    }

    // The change-date panel's day.
    QDateTime ChosenDay() const override
    {
        // Before the panel has built its date editor the saved current date stands in. A date
        // taken from the editor starts at midnight.
        if (form.LayoutChangeDate->DateEdit)
            return QDateTime(form.LayoutChangeDate->DateEdit->date(), QTime(0, 0));
        return QXData->currentSettings.current_date;
    }

    // The grouped cells go, so nothing may name them any more: a selection-bar update before the rebuild
    // would otherwise read deleted buttons.
    void ClearDayViews() override
    {
        form.ClearViews();
        form.selectedGroupEvent.reset();
    }

    void StartInitialLoad() override { form.TimerInit->start(); }
    void ResyncAll() override { form.Startup().ResyncAll(); }
    void HideProgress() override { form.HideProgress(); }

    // The list's enum value is the index into the array, so the order members, CRs, PBs, events
    // must match the order of Refresh. ShowLoadedCount and HideRefreshBar rest on the same order.
    ProgressTarget* RefreshBar(Refresh list) override
    {
        const EventMenu& menu = *form.LayoutMenuPage;
        QProgressBar* const progressBars[]
            = { menu.ProgressBarMembers, menu.ProgressBarCRs, menu.ProgressBarPBs, menu.ProgressBarEvents };
        auto& bar = bars[int(list)];
        // The view owns the wrapper. A second refresh of the same list replaces it, which ends the
        // life of the pointer handed out before; the caller must not keep it past that.
        bar = std::make_unique<FittedProgress>(nullptr, progressBars[int(list)]);
        return bar.get();
    }

    void ShowLoadedCount(Refresh list, int count) override
    {
        const EventMenu& menu = *form.LayoutMenuPage;
        QLabel* const labels[]
            = { menu.LabelMembersLoaded, menu.LabelCRsLoaded, menu.LabelPBsLoaded, menu.LabelEventsLoaded };
        labels[int(list)]->setText(QString::number(count));
    }

    void HideRefreshBar(Refresh list) override
    {
        const EventMenu& menu = *form.LayoutMenuPage;
        QWidget* const layouts[] = { menu.LayoutProgressBarMembers, menu.LayoutProgressBarCRs,
            menu.LayoutProgressBarPBs, menu.LayoutProgressBarEvents };
        layouts[int(list)]->hide();
    }

    void RebuildMemberTable() override { form.TabCustom->BuildMemberData(); }
    void FollowAllowManual() override { form.FollowAllowManual(); }
    void RebuildViews() override { form.BuildEventLists(true); }

    void ShowDownloadLine(const QString& text, bool barShown, int maximum, int value) override
    {
        form.DownloadProgress->setVisible(barShown);
        if (barShown) {
            // The maximum goes first because QProgressBar ignores a value outside its range: going
            // from 10 of 10 to 15 of 20 the other way round would lose the 15.
            form.DownloadProgress->setMaximum(maximum);
            form.DownloadProgress->setValue(value);
        }
        QLabel* label = form.LabelDownloadProgress;
        label->setText(text);
        QFont font = label->font();
        // Back to 12 points before fitting, so that a size fitted to an earlier text doesn't carry
        // over to this one.
        font.setPointSizeF(12);
        label->setFont(font);
        UtilitiesUi::FitText(label, true, true);
    }

private:
    TEvents& form;
    std::unique_ptr<FittedProgress> bars[4];
};

// Expects the picker, the summary page, the list box and the page to exist already, as it connects
// to all of them.
void TEvents::BuildSummaryAndScheduler()
{
    FloatAnimationMovePage = new FloatAnimation(this, EventScreenWidgets::SlideMs, QEasingCurve::InOutSine);
    FloatAnimationMovePage->process = [this](qreal x) { LayoutPage->move(qRound(x), 0); };
    // The page slides away under the picker and the summary and comes back as they leave; covered, it is
    // hidden, so that nothing paints under them.
    const auto slidePage = [this](bool out) {
        LayoutPage->show();
        const int w = width();
        // On a screen 800 wide the page runs from 0 to -800 on its way out and from -800 to 0 on
        // its way back.
        FloatAnimationMovePage->Start(out ? 0 : -w, out ? -w : 0);
    };
    const auto coverPage = [this](bool covered) {
        if (covered) {
            LayoutPage->hide();
        } else {
            // The slide leaves the page at a moved position, and the window may have changed size
            // while the page was hidden, so it gets the full area again before it shows.
            LayoutPage->setGeometry(rect());
            LayoutPage->show();
        }
    };
    connect(LayoutSelectEvent, &EventPicker::PageSlide, this, slidePage);
    connect(LayoutSelectEvent, &EventPicker::SlideEnded, this, coverPage);
    // What the official asks of the summary the screen does.
    connect(LayoutSummary, &SummaryPage::Opening, this,
        [this] { ShowManualNominationsButton(QXFile->HasNominations()); });
    connect(LayoutSummary, &SummaryPage::ScreenShowRequested, this, [this, coverPage](bool covered) {
        // The flag and the page's state are set before show(), so the screen comes up with them
        // already in place.
        startup.shownForSummary = true;
        coverPage(covered);
        show();
        UpdateSelectionBar();
    });
    connect(LayoutSummary, &SummaryPage::PageSlide, this, slidePage);
    connect(LayoutSummary, &SummaryPage::PageCovered, this, [this] {
        // A slide still under way is ended first, so that it doesn't go on moving a page that is
        // now hidden.
        FloatAnimationMovePage->Stop();
        LayoutPage->hide();
    });
    connect(LayoutSummary, &SummaryPage::SlideFinished, this, [this, coverPage](bool shown) {
        coverPage(shown);
        UpdateSelectionBar();
    });
    connect(LayoutSummary, &SummaryPage::RaceRequested, this, &TEvents::OpenSummaryRace);
    connect(LayoutSummary, &SummaryPage::Dismissed, this, &TEvents::PromptFeedback);
    connect(ListBox, &QListWidget::itemClicked, this, &TEvents::ListBoxItemClick);
    // The view comes first because the scheduler is constructed on it.
    schedulerView = std::make_unique<EventsSchedulerView>(*this);
    scheduler = std::make_unique<DownloadScheduler>(*schedulerView, startup);
}

void TEvents::TimerDownloadTimer()
{
    // Off for the tick: a download below waits in the event loop, and ticks must never overlap.
    TimerDownload->stop();
    const std::optional<int> next = scheduler->Tick();
    // The tick may name the wait until the next one; when it doesn't, the timer goes on with the
    // interval it had.
    TimerDownload->start(next.value_or(TimerDownload->interval()));
}

// Adds the centre record for one event, gender and age to the results screen's list. No record
// means nothing is added. Callers clear the list first, otherwise the records of the race opened
// before would stay in it.
void TEvents::AddCentreRecord(const QString& eventName, const QString& gender, const QString& age)
{
    const auto record = QXData->GetCR(eventName, gender, age);
    if (!record)
        return;
    // Compared by text, not by pointer: several age groups or members can lead to the same record,
    // which should be listed once.
    for (const auto& held : Race->currentCRs)
        if (held->ToString() == record->ToString())
            return;
    Race->currentCRs.append(record);
}

void TEvents::ListBoxItemClick(QListWidgetItem* item)
{
    // A row whose widget is of another type, or that has none, gives null here, and OpenItemEvent
    // ignores that.
    OpenItemEvent(qobject_cast<TListBoxEvents*>(ListBox->itemWidget(item)));
}

// Opens a single event of the day. The list handed on has one entry, so OpenRace builds the title
// from that event's age and gender.
void TEvents::OpenItemEvent(TListBoxEvents* item)
{
    if (!item || !item->Event())
        return;
    const std::shared_ptr<t_event_guids> event = item->Event();
    RecordList<t_event_guids> events;
    events.Add(event->eventGuid, event);
    Race->currentCRs.clear();
    AddCentreRecord(event->eventType, event->gender, event->age);
    const auto eventType = QXData->GetEvent(event->eventType);
    if (!eventType)
        return;
    LayoutSelectEvent->AddFavourite(eventType);
    Statistics->Log(QStringLiteral("Editing ") + event->eventType + QStringLiteral(" - ") + event->heatType
        + QStringLiteral(" - ") + event->age + event->gender);
    OpenRace(events, event->eventType, event->heatType, event->eventGuid, eventType, ManualTabCurrent());
}

// Opens the selection of the tab in front; on the other tabs the click does nothing.
void TEvents::ImageGroupedClick()
{
    switch (TabControl->currentIndex()) {
    case TabGroupedIndex:
        OpenGroupedSelection();
        break;
    case TabCustomIndex:
        OpenManualSelection();
        break;
    default:
        break;
    }
}

namespace {
void AddDistinct(QStringList& list, const QString& text)
{
    if (!list.contains(text))
        list.append(text);
}

// Ages, then genders, each sorted without regard to case and joined with ", ": "U10, U11F, M".
QString AgesAndGenders(QStringList ages, QStringList genders)
{
    ages.sort(Qt::CaseInsensitive);
    genders.sort(Qt::CaseInsensitive);
    return ages.join(QStringLiteral(", ")) + genders.join(QStringLiteral(", "));
}
} // namespace

// Opens the selected cells of one group as a single race. Ages, genders and divisions are
// collected without repeats, for the heat text and the usage log.
void TEvents::OpenGroupedSelection()
{
    if (!selectedGroupEvent)
        return;
    Race->currentCRs.clear();
    QStringList ages;
    QStringList genders;
    QStringList divisions;
    RecordList<t_event_guids> events;
    std::shared_ptr<t_event_data> eventType;
    QString heatType;
    for (TSelectButton* button : GroupButtons(EventSelection::GroupKey(*selectedGroupEvent))) {
        if (!button->Selected())
            continue;
        // The cast is unchecked: GroupButtons must return only buttons that sit directly in a
        // GroupedCell.
        const std::shared_ptr<t_event_guids> event
            = static_cast<GroupedCell*>(button->parentWidget())->Event();
        if (!event)
            continue;
        AddDistinct(ages, event->age);
        AddDistinct(genders, event->gender);
        AddCentreRecord(event->eventType, event->gender, event->age);
        AddDistinct(divisions, TUtilities::DivisionOf(event->heatType));
        // The heat type comes from the first selected event only, while the divisions of all of
        // them are joined on behind it. The test has to stand before the Add below, which makes
        // the list non-empty.
        if (events.IsEmpty())
            heatType = TUtilities::HeatTypeOf(event->heatType);
        events.Add(event->eventGuid, event);
        eventType = QXData->GetEvent(event->eventType);
    }
    if (events.IsEmpty() || !eventType)
        return;
    LayoutSelectEvent->AddFavourite(eventType);
    const QString heatText = heatType + Utilities->JoinDivisions(divisions);
    Statistics->Log(QStringLiteral("Editing group ") + eventType->shortName + QStringLiteral(" - ") + heatText
        + QStringLiteral(" - ") + AgesAndGenders(ages, genders));
    // New entrants take the event type's GUID; the results screen relies on it.
    OpenRace(events, eventType->shortName, heatText, eventType->eventTypeGuid, eventType, false);
}

// Opens a race put together on the manual tab. With members in the chosen ages and genders it
// opens the results for them; with none it opens the manual screen for the event and heat alone.
void TEvents::OpenManualSelection()
{
    Race->currentCRs.clear();
    QString eventName = TabCustom->LabelSelectedEvent->text();
    // "Event" is the label's text while no event is chosen, so it must not be looked up as a name.
    if (eventName == QLatin1String("Event"))
        eventName.clear();
    const QString heatName = Utilities->MakeHeatName(
        TabCustom->LabelSelectedHeat->text(), TabCustom->LabelSelectedDivision->text());
    const auto eventType = QXData->GetEvent(eventName);

    // The selector buttons may show their texts in another letter case than the members' records hold.
    QList<std::shared_ptr<t_member_data>> members;
    QStringList ages;
    QStringList genders;
    // Each selected gender is paired with each selected age: F and M with U10 and U11 give four
    // passes over the member list.
    for (TSelectButton* gender : TabCustom->SelectorButtons(true)) {
        if (!gender->Selected())
            continue;
        for (TSelectButton* age : TabCustom->SelectorButtons(false)) {
            if (!age->Selected())
                continue;
            for (const auto& entry : QXData->memberList) {
                const auto& member = entry.second;
                if (!member || member->ageGroup.compare(age->Text(), Qt::CaseInsensitive) != 0
                    || member->gender.compare(gender->Text(), Qt::CaseInsensitive) != 0)
                    continue;
                members.append(member);
                AddDistinct(ages, member->ageGroup);
                AddDistinct(genders, member->gender);
                if (eventType)
                    AddCentreRecord(eventType->shortName, member->gender, member->ageGroup);
            }
        }
    }
    // Without a known event nothing opens and the screen stays as it is.
    if (!eventType)
        return;

    const QString usage
        = QStringLiteral("Editing manual ") + eventType->shortName + QStringLiteral(" - ") + heatName;
    if (members.isEmpty()) {
        LayoutSelectEvent->AddFavourite(eventType);
        Statistics->Log(usage);
        RaceManual->OpenManual(eventType, heatName);
    } else {
        // The same guard as an event of the day: a heat whose high jumps were entered the other way would
        // open without them.
        RecordList<t_event_guids> groups;
        for (const auto& member : members) {
            const QString key = member->ageGroup + QLatin1Char('/') + member->gender;
            if (groups.Find(key))
                continue;
            auto group = std::make_shared<t_event_guids>();
            group->eventType = eventName;
            group->heatType = heatName;
            group->age = member->ageGroup;
            group->gender = member->gender;
            groups.Add(key, group);
        }
        if (const QStringList other = SimpleHJSwitch::EnteredTheOtherWay(groups); !other.isEmpty()) {
            Prompts::ShowMessage(SimpleHJSwitch::NotOpened(other));
            // Leaves before the bar and the screen are hidden, so the official keeps the selection
            // and can change it.
            return;
        }
        Race->LabelTitle->setText(LayoutSelection->LabelEventHeat->text());
        LayoutSelectEvent->AddFavourite(eventType);
        Statistics->Log(usage + QStringLiteral(" - ") + AgesAndGenders(ages, genders));
        Race->OpenForMembers(members, eventName, heatName);
    }
    LayoutSelection->HideSelectionBar();
    hide();
}

// Opens the events a summary shows. The first one supplies the name, heat, GUID and event type for
// the whole race, so it must not be null; later null entries are only skipped when centre records
// are gathered.
void TEvents::OpenSummaryRace(const RecordList<t_event_guids>& summaryEvents)
{
    if (summaryEvents.IsEmpty() || !summaryEvents.At(0))
        return;
    const std::shared_ptr<t_event_guids> event = summaryEvents.At(0);
    const auto eventType = QXData->GetEvent(event->eventType);
    LayoutSelectEvent->AddFavourite(eventType);
    if (!eventType)
        return;
    Race->currentCRs.clear();
    for (const auto& entry : summaryEvents)
        if (entry.second)
            AddCentreRecord(entry.second->eventType, entry.second->gender, entry.second->age);
    OpenRace(
        summaryEvents, event->eventType, event->heatType, event->eventGuid, eventType, ManualTabCurrent());
}

void TEvents::ShowItemSummary(TListBoxEvents* item)
{
    if (!item || !item->Event())
        return;
    RecordList<t_event_guids> events;
    events.Add(item->Event()->eventGuid, item->Event());
    LayoutSummary->ShowEventsSummary(events, true);
}

void TEvents::ButtonSummaryClick()
{
    ShowGroupSummary(true);
}

// Shows the summary of the group's selected cells, chosen the same way as in OpenGroupedSelection.
// With no group, or no selected cell holding an event, nothing is shown.
void TEvents::ShowGroupSummary(bool animate)
{
    if (!selectedGroupEvent)
        return;
    RecordList<t_event_guids> events;
    for (TSelectButton* button : GroupButtons(EventSelection::GroupKey(*selectedGroupEvent)))
        if (button->Selected())
            if (const auto& event = static_cast<GroupedCell*>(button->parentWidget())->Event())
                events.Add(event->eventGuid, event);
    if (!events.IsEmpty())
        LayoutSummary->ShowEventsSummary(events, animate);
}

// Shared last step for the day's events: checks the high jump entry, sets the title and leaves the
// race with the scheduler. Race->currentCRs must be filled by then. It doesn't open the results
// itself; HandOver does.
void TEvents::OpenRace(const RecordList<t_event_guids>& events, const QString& name, const QString& heatText,
    const QString& guidText, const std::shared_ptr<t_event_data>& eventType, bool manualTab)
{
    // Entered the other way, the results would not show and the athletes could be given a second result.
    if (const QStringList other = SimpleHJSwitch::EnteredTheOtherWay(events); !other.isEmpty()) {
        Prompts::ShowMessage(SimpleHJSwitch::NotOpened(other));
        return;
    }
    QString title = LayoutSelection->LabelEventHeat->text();
    // A single event gets its own title, such as "100m: U10F" from the name 100m, age U10 and
    // gender F. Several events keep the selection bar's text.
    if (events.Count() == 1 && events.At(0))
        title = name + QStringLiteral(": ") + events.At(0)->age + events.At(0)->gender;
    Race->LabelTitle->setText(title);
    QFont font = Race->LabelTitle->font();
    // Starts from 20 points each time, so that the size fitted to a longer title before isn't
    // kept.
    font.setPointSizeF(20);
    Race->LabelTitle->setFont(font);
    UtilitiesUi::FitTextToWidth(Race->LabelTitle);

    PendingRace race;
    race.events = events;
    race.name = name;
    race.heatText = heatText;
    race.guidText = guidText;
    race.eventType = eventType;
    race.manualTab = manualTab;
    scheduler->StoreHandOver(std::move(race));

    // The screen stays covered until the tick hands over.
    LayoutProgress->LabelProgress->clear();
    // Covers without a delay, so that no further click reaches the screen between storing the race
    // and the hand-over; HandOver takes the cover off.
    LayoutProgress->CoverAtOnce();
    LayoutProgress->raise();
}
