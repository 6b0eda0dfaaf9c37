/*
 * Lets the official pick an event type from a sliding page with a favourites tab and three
 * searchable category tabs. ButtonSelectEventClick slides it in; "Select" emits EventChosen with
 * the text of LabelEventSelected, and both buttons slide it out again. That label is the only
 * record of the choice: ListBoxCatChange writes it and keeps at most one list with a selection.
 * Changes to the favourites are saved at once, but their list is rebuilt only at the next opening,
 * through favouritesChanged. The page beneath is moved and hidden by whoever listens to PageSlide
 * and SlideEnded.
 */
#include "events/EventPicker.h"
#include "events/EventScreenWidgets.h"
#include "model/DataForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Prompts.h"
#include "platform/ui/TouchScrolling.h"
#include "storage/FileForm.h"
#include "widgets/FloatAnimation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace EventScreenWidgets;

namespace {
constexpr int PickerMs = 300;
constexpr int RowHeight = 40;
// Marks a row as a heading, so that ListBoxCatChange can refuse it as a choice.
constexpr int HeaderRole = Qt::UserRole + 1;

// Escape empties the search text; Escape, Tab and Enter move on to "Select".
class FilterKeys : public QObject {
public:
    // The edit is the parent and deletes the filter with itself, so nobody has to keep the
    // pointer.
    FilterKeys(QLineEdit* edit, QWidget* select)
        : QObject(edit)
        , edit(edit)
        , select(select)
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Clearing emits textChanged, so the lists are refilled in full before the focus moves on.
        if (key == Qt::Key_Escape)
            edit->clear();
        if (key != Qt::Key_Escape && key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        select->setFocus(Qt::TabFocusReason);
        // The key ends here: the edit doesn't see Enter, and Tab doesn't also move the focus along
        // the normal tab order.
        return true;
    }

private:
    QLineEdit* edit;
    QWidget* select;
};

QListWidget* NewPickerList(const char* name)
{
    // Made without a parent; addTab takes ownership of the list.
    auto* list = new QListWidget;
    list->setObjectName(QLatin1String(name));
    list->setFrameShape(QFrame::NoFrame);
    // A tap on a row leaves the keyboard focus in the search field.
    list->setFocusPolicy(Qt::NoFocus);
    TouchScrolling::FollowFinger(list);
    return list;
}

void StyleRow(QListWidgetItem* item, bool header)
{
    QFont font = item->font();
    font.setPointSizeF(header ? 20 : 16);
    font.setBold(true);
    item->setFont(font);
    if (header)
        item->setForeground(DarkBlue);
    // Only the height matters here; the width of 0 asks for no room across.
    item->setSizeHint(QSize(0, RowHeight));
    item->setData(HeaderRole, header);
}
} // namespace

EventPicker::EventPicker(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LayoutSelectEvent"));
    hide();
    TabControlEventSelect = new QTabWidget(this);
    TabControlEventSelect->setObjectName(QStringLiteral("TabControlEventSelect"));
    LabelEventSelected = Label(this, "LabelEventSelected");

    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    VertScrollBoxSelectEvents = new QScrollArea(this);
    VertScrollBoxSelectEvents->setObjectName(QStringLiteral("VertScrollBoxSelectEvents"));
    VertScrollBoxSelectEvents->setWidgetResizable(true);
    VertScrollBoxSelectEvents->setFrameShape(QFrame::NoFrame);
    VertScrollBoxSelectEvents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VertScrollBoxSelectEvents->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TouchScrolling::FollowFinger(VertScrollBoxSelectEvents);
    page->addWidget(VertScrollBoxSelectEvents);
    LayoutSelectEvents = new QWidget;
    LayoutSelectEvents->setObjectName(QStringLiteral("LayoutSelectEvents"));
    auto* content = new QVBoxLayout(LayoutSelectEvents);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    VertScrollBoxSelectEvents->setWidget(LayoutSelectEvents);

    TabControlEventSelect->setParent(LayoutSelectEvents);
    TabControlEventSelect->setDocumentMode(true);
    ListBoxFavourites = NewPickerList("ListBoxFavourites");
    ListBox1 = NewPickerList("ListBox1");
    ListBox2 = NewPickerList("ListBox2");
    ListBox3 = NewPickerList("ListBox3");
    TabControlEventSelect->addTab(ListBoxFavourites, QStringLiteral("Favourites"));
    // Favourites hold tab 0, so category i is on tab i + 1. This shift by one recurs wherever tabs
    // and categories meet.
    for (int i = 0; i < EventCatalogue::CategoryCount; ++i)
        TabControlEventSelect->addTab(PickerList(i + 1), EventCatalogue::CategoryTitles[std::size_t(i)]);
    for (int tab = 0; tab < 4; ++tab)
        connect(PickerList(tab), &QListWidget::itemSelectionChanged, this, &EventPicker::ListBoxCatChange);
    // Connected only after the tabs are added: the first addTab already emits currentChanged, and
    // the slot uses LayoutFilterEvents, which is created further down.
    connect(
        TabControlEventSelect, &QTabWidget::currentChanged, this, &EventPicker::TabControlEventSelectChange);
    content->addWidget(TabControlEventSelect, 1);

    LayoutFilterEvents = new QWidget(LayoutSelectEvents);
    LayoutFilterEvents->setObjectName(QStringLiteral("LayoutFilterEvents"));
    LayoutFilterEvents->setFixedHeight(52);
    auto* filter = new QHBoxLayout(LayoutFilterEvents);
    filter->setContentsMargins(10, 0, 10, 0);
    filter->addWidget(Label(LayoutFilterEvents, "LabelFilterEvents", QStringLiteral("Search")));
    EditFilterEvents = new QLineEdit(LayoutFilterEvents);
    EditFilterEvents->setObjectName(QStringLiteral("EditFilterEvents"));
    EditFilterEvents->setMinimumHeight(44);
    filter->addWidget(EditFilterEvents, 1);
    LabelClearEventSelectFilter
        = Button(LayoutFilterEvents, "LabelClearEventSelectFilter", QStringLiteral("X"));
    LabelClearEventSelectFilter->setFlat(true);
    LabelClearEventSelectFilter->setFixedSize(44, 44);
    // Shown only while there is text to clear; EditFilterEventsChangeTracking switches it.
    LabelClearEventSelectFilter->hide();
    filter->addWidget(LabelClearEventSelectFilter);
    connect(EditFilterEvents, &QLineEdit::textChanged, this, &EventPicker::EditFilterEventsChangeTracking);
    connect(LabelClearEventSelectFilter, &QPushButton::clicked, this,
        &EventPicker::LabelClearEventSelectFilterClick);
    content->addWidget(LayoutFilterEvents);

    auto* bottom = new QWidget(LayoutSelectEvents);
    bottom->setObjectName(QStringLiteral("LayoutSelectEventBottom"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("#LayoutSelectEventBottom { background: #15639C; } QLabel { color: "
                                         "white; } QPushButton { color: white; background: transparent; "
                                         "border: none; font-size: 16px; }"));
    bottom->setFixedHeight(50);
    auto* bar = new QHBoxLayout(bottom);
    ButtonCancelEventSelect = Button(bottom, "ButtonCancelEventSelect", QStringLiteral("Cancel"));
    ButtonConfirmEventSelect = Button(bottom, "ButtonConfirmEventSelect", QStringLiteral("Select"));
    ButtonConfirmEventSelect->setFocusPolicy(Qt::StrongFocus);
    ButtonConfirmEventSelect->setProperty("styleName", QStringLiteral("ButtonMobileStyle"));
    ButtonCancelEventSelect->setProperty("styleName", QStringLiteral("ButtonMobileStyle"));
    for (QPushButton* button : { ButtonCancelEventSelect, ButtonConfirmEventSelect })
        button->setMinimumSize(64, 44);
    LabelEventSelected->setParent(bottom);
    LabelEventSelected->setAlignment(Qt::AlignCenter);
    // An explicit minimum replaces the one the text would ask for, so a long event name can't push
    // the two buttons aside.
    LabelEventSelected->setMinimumWidth(1);
    bar->addWidget(ButtonCancelEventSelect);
    bar->addWidget(LabelEventSelected, 1);
    bar->addWidget(ButtonConfirmEventSelect);
    connect(ButtonCancelEventSelect, &QPushButton::clicked, this, &EventPicker::ButtonCancelEventSelectClick);
    connect(
        ButtonConfirmEventSelect, &QPushButton::clicked, this, &EventPicker::ButtonConfirmEventSelectClick);
    content->addWidget(bottom);
    new FilterKeys(EditFilterEvents, ButtonConfirmEventSelect);

    FloatAnimationMoveSelectEvent = new FloatAnimation(this, PickerMs, QEasingCurve::InOutSine);
    // Each step moves the picker itself; the page beneath is moved separately by the listener to
    // PageSlide.
    FloatAnimationMoveSelectEvent->process = [this](qreal x) { move(qRound(x), 0); };
    FloatAnimationMoveSelectEvent->finish = [this] { FloatAnimationMoveSelectEventFinish(); };
}

void EventPicker::InitLayout()
{
    LabelEventSelected->clear();
    TabControlEventSelect->setCurrentIndex(0);
}

// Gives null for an index outside 0 to 3, including the -1 a tab widget reports when no tab is
// current, so callers working from currentIndex() must check.
QListWidget* EventPicker::PickerList(int tab) const
{
    switch (tab) {
    case 0:
        return ListBoxFavourites;
    case 1:
        return ListBox1;
    case 2:
        return ListBox2;
    case 3:
        return ListBox3;
    default:
        return nullptr;
    }
}

void EventPicker::FillPickerList(QListWidget* list, const QList<EventCatalogue::Row>& rows)
{
    // Emptying the list would otherwise report a changed selection, and ListBoxCatChange would
    // wipe the chosen name. The list's model is a separate object and isn't blocked, so the view
    // still follows the new rows.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const EventCatalogue::Row& row : rows) {
        auto* item = new QListWidgetItem(row.text, list);
        StyleRow(item, row.header);
    }
}

// To be called when the event list has changed. The search text in force is applied again, so the
// tabs keep showing its matches.
void EventPicker::BuildEventTypeLists()
{
    for (int i = 0; i < EventCatalogue::CategoryCount; ++i)
        TabControlEventSelect->setTabText(i + 1, EventCatalogue::CategoryTitles[std::size_t(i)]);
    eventTypeLists.Build(QXData->eventList);
    ApplyEventFilter(EditFilterEvents->text());
}

void EventPicker::ApplyEventFilter(const QString& text)
{
    // Holds a tab number, not a category: 1 to 3, or -1 while no category has a match.
    int firstFound = -1;
    for (int i = 0; i < EventCatalogue::CategoryCount; ++i) {
        const auto rows = eventTypeLists.Rows(i, text);
        FillPickerList(PickerList(i + 1), rows);
        if (firstFound < 0 && !rows.empty())
            firstFound = i + 1;
    }
    // The search covers every category: a blank list on one tab turns to the first tab that has a match.
    const int tab = TabControlEventSelect->currentIndex();
    // Example: on tab 1 with a text found only in the third category, firstFound is 3, tab 1 is
    // empty and tab 3 comes to the front. Favourites aren't searched, so tab 0 is left alone, as
    // is a tab that has matches of its own.
    if (!text.isEmpty() && firstFound > 0 && tab >= 1 && tab <= EventCatalogue::CategoryCount
        && PickerList(tab)->count() == 0)
        TabControlEventSelect->setCurrentIndex(firstFound);
}

void EventPicker::BuildFavouritesList()
{
    favouritesChanged = false;
    FillPickerList(ListBoxFavourites, EventCatalogue::FavouriteRows(QXData->favouriteEventList));
}

// Favourites are keyed by short name, so one already held isn't added twice. The save runs in
// either case, and a failure is reported with the storage's error text.
void EventPicker::AddFavourite(const std::shared_ptr<t_event_data>& eventType)
{
    if (eventType && !QXData->favouriteEventList.Find(eventType->shortName)) {
        QXData->favouriteEventList.Add(eventType->shortName, eventType);
        favouritesChanged = true;
    }
    if (!QXFile->SaveFavouriteEvents())
        Prompts::ShowMessage(
            QStringLiteral("The favourite events could not be saved.\n") + QXFile->LastError());
}

// An event that isn't among the favourites, or a null one, leaves the list unchanged; the save
// still runs.
void EventPicker::RemoveFavourite(const std::shared_ptr<t_event_data>& eventType)
{
    if (eventType) {
        const int at = QXData->favouriteEventList.IndexOf(eventType->shortName);
        if (at >= 0) {
            QXData->favouriteEventList.RemoveAt(at);
            favouritesChanged = true;
        }
    }
    if (!QXFile->SaveFavouriteEvents())
        Prompts::ShowMessage(
            QStringLiteral("The favourite events could not be saved.\n") + QXFile->LastError());
}

// Sets the flag whether or not the list really changes, so the next opening rebuilds the
// favourites in any case.
void EventPicker::ChangeFavourite(const std::shared_ptr<t_event_data>& eventType, bool favourite)
{
    favouritesChanged = true;
    if (favourite)
        AddFavourite(eventType);
    else
        RemoveFavourite(eventType);
}

// Opens the picker. The flag and the tab are settled before the slide starts, because the end of
// the slide reads selectEventShown.
void EventPicker::ButtonSelectEventClick()
{
    if (favouritesChanged)
        BuildFavouritesList();
    emit PageNeeded();
    show();
    raise();
    setGeometry(parentWidget()->rect());
    selectEventShown = true;
    if (TabControlEventSelect->currentIndex() < 0)
        TabControlEventSelect->setCurrentIndex(0);
    // With no favourites yet, the first category is more use than an empty list.
    if (ListBoxFavourites->count() == 0 && TabControlEventSelect->currentIndex() == 0)
        TabControlEventSelect->setCurrentIndex(1);
    // Called directly because currentChanged is emitted only when the index changes; the search
    // row must be right even if the tab stayed the same.
    TabControlEventSelectChange();
    AnimatePicker(true);
}

// The picker enters from the right as the page leaves to the left: with a parent 800 wide it runs
// from 800 to 0, and from 0 to 800 on the way out.
void EventPicker::AnimatePicker(bool in)
{
    const qreal width = parentWidget()->width();
    emit PageSlide(in);
    FloatAnimationMoveSelectEvent->Start(in ? width : 0, in ? 0 : width);
}

void EventPicker::HideSelectEvent()
{
    // A second tap during a slide is ignored; otherwise the flag would flip and the slide start
    // again from the wrong end.
    if (FloatAnimationMoveSelectEvent->IsRunning())
        return;
    emit PageNeeded();
    show();
    selectEventShown = false;
    AnimatePicker(false);
}

void EventPicker::FloatAnimationMoveSelectEventFinish()
{
    // Emitted before the picker hides, so on the way out the listener has the page back in place
    // while the picker still exists on screen.
    emit SlideEnded(selectEventShown);
    if (selectEventShown)
        setGeometry(parentWidget()->rect());
    else
        hide();
}

void EventPicker::ButtonCancelEventSelectClick()
{
    HideSelectEvent();
}

// Keeps one choice across the four lists. The list of the current tab decides, not the one that
// sent the signal.
void EventPicker::ListBoxCatChange()
{
    const int tab = TabControlEventSelect->currentIndex();
    QListWidget* current = PickerList(tab);
    if (!current)
        return;
    for (int other = 0; other < 4; ++other)
        if (other != tab) {
            // Blocked so that clearing the other lists doesn't call this slot again for each of
            // them.
            const QSignalBlocker quiet(PickerList(other));
            PickerList(other)->clearSelection();
            PickerList(other)->setCurrentItem(nullptr);
        }
    LabelEventSelected->clear();
    const QList<QListWidgetItem*> selected = current->selectedItems();
    QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    // A heading can be selected like any row but isn't an event, so the label stays empty.
    if (!item || item->data(HeaderRole).toBool())
        return;
    LabelEventSelected->setText(item->text());
    // Fitting starts from 30 points for each name, so a short name after a long one is large
    // again.
    SetFontSize(LabelEventSelected, 30);
    UtilitiesUi::FitText(LabelEventSelected, true, true);
}

void EventPicker::TabControlEventSelectChange()
{
    const int tab = TabControlEventSelect->currentIndex();
    LayoutFilterEvents->setVisible(tab >= 1 && tab <= 3);
}

// Sends the label's text as it stands, which is empty when no event row is chosen; the receiver
// has to cope with that. The signal goes out before the slide begins.
void EventPicker::ButtonConfirmEventSelectClick()
{
    emit EventChosen(LabelEventSelected->text());
    HideSelectEvent();
}

void EventPicker::EditFilterEventsChangeTracking()
{
    const QString text = EditFilterEvents->text();
    LabelClearEventSelectFilter->setVisible(!text.isEmpty());
    ApplyEventFilter(text);
}

void EventPicker::LabelClearEventSelectFilterClick()
{
    // The textChanged signal this sets off does the rest: it hides the button and refills the
    // lists.
    EditFilterEvents->clear();
}
