/*
 * Builds and runs the two automatic listings of the events screen, grouped cells and ordered rows,
 * together with the selection bar that reports on them. AddEvent feeds one shared event record to
 * both listings. Cells register their buttons in groupedButtons under a group key; a tap toggles a
 * button, records selectedGroupEvent, and the bar is then rebuilt from those two members. Changing
 * tabs saves the choice and measures the newly shown page again, and scrolling repositions the
 * group headers.
 */
#include "events/EventForm.h"
#include "events/EventSelection.h"
#include "events/FlowLayout.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/ManualSelection.h"
#include "events/SelectButton.h"
#include "events/SelectionBar.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

// The bar, the tab control and the grouped scroll area are dereferenced here, so they must already
// exist. Call it once, because a second call would connect each handler twice.
void TEvents::BuildSelectionBar()
{
    connect(LayoutSelection->ButtonSummary, &QPushButton::clicked, this, &TEvents::ButtonSummaryClick);
    connect(LayoutSelection->Image, &QPushButton::clicked, this, &TEvents::ImageGroupedClick);
    connect(TabControl, &QTabWidget::currentChanged, this, &TEvents::TabControlChange);
    connect(LayoutGrouped->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &TEvents::LayoutGroupedViewportPositionChange);
}

void TEvents::AddEvent(const std::shared_ptr<t_event_guids>& event)
{
    AddGroupedEvent(event);
    AddEventOrderItem(event);
}

// Looks only at direct children of the scrolled content, which is where AddGroupedEvent parents
// its sections. Without a content widget the list is empty.
QList<GroupSection*> TEvents::GroupSections() const
{
    QList<GroupSection*> sections;
    if (QWidget* content = LayoutGrouped->widget())
        for (QObject* child : content->children())
            if (auto* section = qobject_cast<GroupSection*>(child))
                sections.append(section);
    return sections;
}

// Searches linearly and hands back a copy of the list; an unknown key gives an empty one, so
// callers can loop over the result without a check.
QList<TSelectButton*> TEvents::GroupButtons(const QString& key) const
{
    for (const auto& group : groupedButtons)
        if (group.first == key)
            return group.second;
    return {};
}

// Finds or creates the section for the event type, then the subsection for the heat type inside
// it, and puts a new cell there. Since existing ones are looked up first, each type has one
// section and each heat type one subsection per section. A null event adds nothing.
void TEvents::AddGroupedEvent(const std::shared_ptr<t_event_guids>& event)
{
    if (!event)
        return;
    QWidget* content = LayoutGrouped->widget();
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    column->setAlignment(Qt::AlignTop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    GroupSection* section = nullptr;
    for (GroupSection* candidate : GroupSections())
        if (candidate->Tag() == event->eventType) {
            section = candidate;
            break;
        }
    if (!section) {
        section = new GroupSection(content, event->eventType);
        column->addWidget(section);
    }
    GroupSubSection* subSection = nullptr;
    for (QObject* child : section->children())
        if (auto* candidate = qobject_cast<GroupSubSection*>(child);
            candidate && candidate->Tag() == event->heatType) {
            subSection = candidate;
            break;
        }
    if (!subSection) {
        subSection = new GroupSubSection(section, event->heatType);
        section->SubSectionLayout()->addWidget(subSection);
    }

    const QString key = EventSelection::GroupKey(*event);
    auto* cell = new GroupedCell(subSection->Grid(), event, key);
    cell->OnClick = [this](GroupedCell* tapped) { GroupedCellClick(tapped); };
    subSection->Cells()->addWidget(cell);
    // The first cell with a key opens its group; later ones join it. For two events sharing a key,
    // groupedButtons holds one entry with two buttons, which is what lets a tap clear all the
    // other groups.
    for (auto& group : groupedButtons)
        if (group.first == key) {
            group.second.append(cell->Button());
            return;
        }
    groupedButtons.append({ key, { cell->Button() } });
}

void TEvents::AddEventOrderItem(const std::shared_ptr<t_event_guids>& event)
{
    if (!event)
        return;
    auto* row = new TListBoxEvents(ListBox, event);
    row->OnSummary = [this](TListBoxEvents* item) { ShowItemSummary(item); };
    row->CanUpload = [this](TListBoxEvents* item) { return CanUploadItem(item); };
    row->Uploaded = [this](TListBoxEvents* item) { ItemUploaded(item); };
    FollowWebClient();
    if (row->ButtonUpload.shown)
        LayoutUpload->show();

    // An event joins the end of those that compare equal to it.
    int at = ListBox->count();
    // Walks back from the end while the row above compares greater. If the rows compare as 1, 2,
    // 2, 5 and the new one as 2, the walk passes the 5, stops at the second 2 and inserts at index
    // 3.
    while (at > 0) {
        auto* before = qobject_cast<TListBoxEvents*>(ListBox->itemWidget(ListBox->item(at - 1)));
        if (!before || ListBoxCompare(before, row) <= 0)
            break;
        --at;
    }
    auto* item = new QListWidgetItem;
    // The list does not take a row's height from its widget, so the hint has to be copied to the
    // item. The item must also be in the list before a widget can be set on it.
    item->setSizeHint(row->sizeHint());
    ListBox->insertItem(at, item);
    ListBox->setItemWidget(item, row);
}

// Toggles the tapped cell and leaves others in the same group as they are, so several events of
// one group can be selected together. The event is remembered even when the tap deselects it,
// because the bar uses it only to find the group.
void TEvents::GroupedCellClick(GroupedCell* cell)
{
    if (!cell)
        return;
    TSelectButton* button = cell->Button();
    button->SetSelected(!button->Selected());
    selectedGroupEvent = cell->Event();
    // A selection never spans two groups.
    for (const auto& group : groupedButtons) {
        if (group.first == cell->GroupKey())
            continue;
        for (TSelectButton* other : group.second)
            if (other->Selected())
                other->SetSelected(false);
    }
    UpdateSelectionBar();
}

// With sort set, the subsections are first put in the order given by EventSelection and their
// bands recoloured by position; in both cases the section is then laid out again. A widget that is
// not a GroupSection is ignored.
void TEvents::MeasureGroupSection(QWidget* widget, bool sort)
{
    auto* section = qobject_cast<GroupSection*>(widget);
    if (!section)
        return;
    if (sort) {
        QList<GroupSubSection*> subSections;
        QStringList tags;
        for (QObject* child : section->children())
            if (auto* subSection = qobject_cast<GroupSubSection*>(child)) {
                subSections.append(subSection);
                tags.append(subSection->Tag());
            }
        const QStringList order = EventSelection::OrderSubSections(tags);
        QVBoxLayout* column = section->SubSectionLayout();
        for (int n = 0; n < order.size(); ++n) {
            // Tags and subSections run in parallel, so a tag's index finds its widget. This relies
            // on tags being unique within a section, as AddGroupedEvent keeps them.
            GroupSubSection* subSection = subSections.at(tags.indexOf(order.at(n)));
            column->removeWidget(subSection);
            column->insertWidget(n, subSection);
            subSection->SetBand(EventSelection::BandColour(n));
        }
    }
    GroupSectionResize(section);
}

// The content layout is activated at once rather than on the next event pass, because the header
// positions computed at the end read each section's y and height.
void TEvents::GroupSectionResize(QWidget* section)
{
    if (!section || !section->layout())
        return;
    section->layout()->invalidate();
    section->updateGeometry();
    if (QWidget* content = LayoutGrouped->widget())
        content->layout()->activate();
    LayoutGroupedViewportPositionChange(LayoutGrouped->verticalScrollBar()->value());
}

// Runs for every section, not just the topmost, since a changed height or scroll offset can move
// any header. newTop is the scroll bar's value in content coordinates, the same system as
// section->y().
void TEvents::LayoutGroupedViewportPositionChange(int newTop)
{
    for (GroupSection* section : GroupSections())
        section->SetHeaderTop(EventSelection::StickyHeaderTop(
            section->y(), section->height(), GroupSection::HeaderHeight, newTop));
}

void TEvents::UpdateSelectionBar()
{
    switch (TabControl->currentIndex()) {
    case TabGroupedIndex:
        UpdateGroupedSelectionBar();
        break;
    case TabCustomIndex:
        UpdateManualSelectionBar();
        break;
    default:
        LayoutSelection->HideSelectionBar();
    }
}

// Collects the events of the selected buttons in the last tapped group; before any tap the
// selection is empty. The counts are handed over even when the bar is about to be hidden.
void TEvents::UpdateGroupedSelectionBar()
{
    QList<std::shared_ptr<t_event_guids>> selected;
    if (selectedGroupEvent)
        for (TSelectButton* button : GroupButtons(EventSelection::GroupKey(*selectedGroupEvent)))
            if (button->Selected())
                selected.append(static_cast<GroupedCell*>(button->parentWidget())->Event());
    const EventSelection::BarTexts bar = EventSelection::GroupedBar(selected);
    LayoutSelection->ShowCounts(bar.counts);
    if (!bar.shown) {
        LayoutSelection->HideSelectionBar();
        return;
    }
    LayoutSelection->ShowBarTexts(bar.eventHeat, bar.ageGender, bar.counts);
    LayoutSelection->ButtonSummary->setVisible(bar.summaryVisible);
    LayoutSelection->ShowSelectionBar();
}

// Takes its texts from the manual tab's current choice instead of tapped cells, and keeps the
// summary button hidden.
void TEvents::UpdateManualSelectionBar()
{
    const EventSelection::BarTexts bar = EventSelection::ManualBar(TabCustom->Choice());
    if (!bar.shown) {
        LayoutSelection->HideSelectionBar();
        return;
    }
    LayoutSelection->ShowBarTexts(bar.eventHeat, bar.ageGender, bar.counts);
    LayoutSelection->ButtonSummary->hide();
    LayoutSelection->ShowSelectionBar();
}

// The tab index is stored before anything is refreshed. Pending events are processed between the
// steps, so layout requests are handled before sections are measured. Other handlers may run
// during those calls, which is why the index is read again afterwards instead of being kept in a
// variable.
void TEvents::TabControlChange()
{
    QXData->currentSettings.eventListTab = TabControl->currentIndex();
    SaveReport::SaveSettings();

    UpdateSelectionBar();
    QCoreApplication::processEvents();
    ShowNoEventsMessage();
    RefreshEventItems();

    TabCustom->FollowManualHeadingSettings();
    QCoreApplication::processEvents();

    if (TabControl->currentIndex() == TabGroupedIndex) {
        for (GroupSection* section : GroupSections())
            MeasureGroupSection(section, false);
    } else if (TabControl->currentIndex() == TabCustomIndex) {
        for (QWidget* section : TabCustom->findChildren<QWidget*>(QStringLiteral("SelectorSection")))
            TabCustom->MeasureSelectorSection(section);
        TabCustom->update();
    }
}
