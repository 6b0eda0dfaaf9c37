#include "events/EventForm.h"
#include "events/EventSelection.h"
#include "events/FlowLayout.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/ManualSelection.h"
#include "events/SelectButton.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"
#include "widgets/FloatAnimation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int SelectionBarHeight = 75;
constexpr int SelectionBarMs = 400;

QLabel* BarLabel(QWidget* parent, const char* name, qreal size)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    UtilitiesUi::SetFontSize(label, size);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// The bar's three lines share its height: a line shrinks for its height as well as its width.
void SetFitted(QLabel* label, const QString& text, qreal size)
{
    label->setText(text);
    UtilitiesUi::SetFittedFontSize(label, size, true, true);
}

QPixmap GoArrow()
{
    QPixmap arrow(48, 48);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    QPainterPath head;
    head.moveTo(18, 12);
    head.lineTo(34, 24);
    head.lineTo(18, 36);
    head.closeSubpath();
    p.setBrush(QColor(0x15, 0x63, 0x9C));
    p.drawPath(head);
    return arrow;
}

} // namespace

void TEvents::BuildSelectionBar()
{
    LayoutSelection->setAttribute(Qt::WA_StyledBackground);
    LayoutSelection->setStyleSheet(QStringLiteral("#LayoutSelection { background: #15639C; }"));
    LayoutSelection->setFixedHeight(0);
    auto* bar = new QHBoxLayout(LayoutSelection);
    bar->setContentsMargins(10, 2, 10, 2);
    ButtonSummary = new QPushButton(QStringLiteral("Summary"), LayoutSelection);
    ButtonSummary->setObjectName(QStringLiteral("ButtonSummary"));
    ButtonSummary->setProperty("styleName", QStringLiteral("detailstoolbutton"));
    ButtonSummary->setFocusPolicy(Qt::NoFocus);
    // A finger's height, in the room the bar has beside its three lines.
    ButtonSummary->setMinimumHeight(44);
    connect(ButtonSummary, &QPushButton::clicked, this, &TEvents::ButtonSummaryClick);
    bar->addWidget(ButtonSummary);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    LabelEventHeat = BarLabel(LayoutSelection, "LabelEventHeat", 20);
    LabelAgeGender = BarLabel(LayoutSelection, "LabelAgeGender", 15);
    LabelSelectionCounts = BarLabel(LayoutSelection, "LabelSelectionCounts", 12);
    for (const auto& [label, size] : { std::pair { LabelEventHeat, 20 }, std::pair { LabelAgeGender, 15 },
             std::pair { LabelSelectionCounts, 12 } }) {
        label->setMinimumWidth(1);
        // The texts are set while the bar is still shut: they fit again as it opens to its height.
        UtilitiesUi::KeepFitted(label, size, true, true);
        texts->addWidget(label);
    }
    bar->addLayout(texts, 1);
    Image = new QPushButton(LayoutSelection);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFlat(true);
    Image->setFocusPolicy(Qt::NoFocus);
    Image->setIcon(GoArrow());
    Image->setIconSize(QSize(48, 48));
    connect(Image, &QPushButton::clicked, this, &TEvents::ImageGroupedClick);
    bar->addWidget(Image);

    const auto setHeight = [this](qreal height) { LayoutSelection->setFixedHeight(qMax(0, qRound(height))); };
    FloatAnimationSelectionShow = new FloatAnimation(this, SelectionBarMs, QEasingCurve::OutBack);
    FloatAnimationSelectionShow->process = setHeight;
    FloatAnimationSelectionHide = new FloatAnimation(this, SelectionBarMs, QEasingCurve::InBack);
    FloatAnimationSelectionHide->process = setHeight;
    FloatAnimationSelectionHide->finish = [this] { SelectionBarHidden(); };

    connect(TabControl, &QTabWidget::currentChanged, this, &TEvents::TabControlChange);
    connect(LayoutGrouped->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &TEvents::LayoutGroupedViewportPositionChange);
}

void TEvents::AddEvent(const std::shared_ptr<t_event_guids>& event)
{
    AddGroupedEvent(event);
    AddEventOrderItem(event);
}

QList<GroupSection*> TEvents::GroupSections() const
{
    QList<GroupSection*> sections;
    if (QWidget* content = LayoutGrouped->widget())
        for (QObject* child : content->children())
            if (auto* section = qobject_cast<GroupSection*>(child))
                sections.append(section);
    return sections;
}

QList<TSelectButton*> TEvents::GroupButtons(const QString& key) const
{
    for (const auto& group : groupedButtons)
        if (group.first == key)
            return group.second;
    return {};
}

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
    while (at > 0) {
        auto* before = qobject_cast<TListBoxEvents*>(ListBox->itemWidget(ListBox->item(at - 1)));
        if (!before || ListBoxCompare(before, row) <= 0)
            break;
        --at;
    }
    auto* item = new QListWidgetItem;
    item->setSizeHint(row->sizeHint());
    ListBox->insertItem(at, item);
    ListBox->setItemWidget(item, row);
}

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
            GroupSubSection* subSection = subSections.at(tags.indexOf(order.at(n)));
            column->removeWidget(subSection);
            column->insertWidget(n, subSection);
            subSection->SetBand(EventSelection::BandColour(n));
        }
    }
    GroupSectionResize(section);
}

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
        HideSelectionBar();
    }
}

void TEvents::ShowBarTexts(const QString& eventHeat, const QString& ageGender, const QString& counts)
{
    SetFitted(LabelEventHeat, eventHeat, 20);
    SetFitted(LabelAgeGender, ageGender, 15);
    SetFitted(LabelSelectionCounts, counts, 12);
}

void TEvents::UpdateGroupedSelectionBar()
{
    QList<std::shared_ptr<t_event_guids>> selected;
    if (selectedGroupEvent)
        for (TSelectButton* button : GroupButtons(EventSelection::GroupKey(*selectedGroupEvent)))
            if (button->Selected())
                selected.append(static_cast<GroupedCell*>(button->parentWidget())->Event());
    const EventSelection::BarTexts bar = EventSelection::GroupedBar(selected);
    SetFitted(LabelSelectionCounts, bar.counts, 12);
    if (!bar.shown) {
        HideSelectionBar();
        return;
    }
    ShowBarTexts(bar.eventHeat, bar.ageGender, bar.counts);
    ButtonSummary->setVisible(bar.summaryVisible);
    ShowSelectionBar();
}

void TEvents::UpdateManualSelectionBar()
{
    const EventSelection::BarTexts bar = EventSelection::ManualBar(TabCustom->Choice());
    if (!bar.shown) {
        HideSelectionBar();
        return;
    }
    ShowBarTexts(bar.eventHeat, bar.ageGender, bar.counts);
    ButtonSummary->hide();
    ShowSelectionBar();
}

// A show or hide that arrives while the bar moves turns it from where it is to the new end.
void TEvents::AnimateSelectionBar(FloatAnimation* animation, int to)
{
    FloatAnimationSelectionShow->Stop();
    FloatAnimationSelectionHide->Stop();
    const int from = LayoutSelection->isHidden() ? 0 : LayoutSelection->height();
    LayoutSelection->show();
    animation->Start(from, to);
}

void TEvents::ShowSelectionBar()
{
    if (LayoutSelection->isHidden() || LayoutSelection->height() <= 1
        || FloatAnimationSelectionHide->IsRunning())
        AnimateSelectionBar(FloatAnimationSelectionShow, SelectionBarHeight);
    selectionBarShown = true;
    selectionBarRecheck = false;
}

void TEvents::HideSelectionBar()
{
    if (!LayoutSelection->isHidden() && !FloatAnimationSelectionHide->IsRunning())
        AnimateSelectionBar(FloatAnimationSelectionHide, 0);
    selectionBarShown = false;
    selectionBarRecheck = false;
}

void TEvents::SelectionBarHidden()
{
    LayoutSelection->hide();
}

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
