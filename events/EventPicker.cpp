#include "events/EventForm.h"
#include "events/EventScreenWidgets.h"
#include "events/SelectButton.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Prompts.h"
#include "platform/VirtualKeyboard.h"
#include "platform/ui/TouchScrolling.h"
#include "storage/FileForm.h"
#include "support/SupportPanel.h"
#include "widgets/FloatAnimation.h"
#include "widgets/KeyboardAvoidance.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace EventScreenWidgets;

namespace {
constexpr int PickerMs = 300;
constexpr int StarMs = 200;
constexpr int RowHeight = 40;
constexpr int HeaderRole = Qt::UserRole + 1;
constexpr int SectionHeight = 200;
constexpr int SelectorButtonSize = 64;

// Escape empties the search text; Escape, Tab and Enter move on to "Select".
class FilterKeys : public QObject {
public:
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
        if (key == Qt::Key_Escape)
            edit->clear();
        if (key != Qt::Key_Escape && key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        select->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QLineEdit* edit;
    QWidget* select;
};

QListWidget* NewPickerList(const char* name)
{
    auto* list = new QListWidget;
    list->setObjectName(QLatin1String(name));
    list->setFrameShape(QFrame::NoFrame);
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
    item->setSizeHint(QSize(0, RowHeight));
    item->setData(HeaderRole, header);
}

// A Manual heading at its size, fitted to the room its backdrop may take, the backdrop then its text + 20.
void FitHeading(QLabel* label, QWidget* backdrop, int room)
{
    label->resize(qMax(1, qMin(TextWidth(label), room - 20)), backdrop->height());
    UtilitiesUi::FitText(label, true, true);
    backdrop->setFixedWidth(TextWidth(label) + 20);
}

QGraphicsOpacityEffect* OpacityOf(QWidget* widget)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    return effect;
}
} // namespace

void TEvents::BuildPicker()
{
    LayoutSelectEvent->setAutoFillBackground(true);
    auto* page = new QVBoxLayout(LayoutSelectEvent);
    page->setContentsMargins(0, 0, 0, 0);
    VertScrollBoxSelectEvents = new QScrollArea(LayoutSelectEvent);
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
    for (int i = 0; i < EventCatalogue::CategoryCount; ++i)
        TabControlEventSelect->addTab(PickerList(i + 1), EventCatalogue::CategoryTitles[std::size_t(i)]);
    for (int tab = 0; tab < 4; ++tab)
        connect(PickerList(tab), &QListWidget::itemSelectionChanged, this, &TEvents::ListBoxCatChange);
    connect(TabControlEventSelect, &QTabWidget::currentChanged, this, &TEvents::TabControlEventSelectChange);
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
    LabelClearEventSelectFilter->hide();
    filter->addWidget(LabelClearEventSelectFilter);
    connect(EditFilterEvents, &QLineEdit::textChanged, this, &TEvents::EditFilterEventsChangeTracking);
    connect(
        LabelClearEventSelectFilter, &QPushButton::clicked, this, &TEvents::LabelClearEventSelectFilterClick);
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
    LabelEventSelected->setMinimumWidth(1);
    bar->addWidget(ButtonCancelEventSelect);
    bar->addWidget(LabelEventSelected, 1);
    bar->addWidget(ButtonConfirmEventSelect);
    connect(ButtonCancelEventSelect, &QPushButton::clicked, this, &TEvents::ButtonCancelEventSelectClick);
    connect(ButtonConfirmEventSelect, &QPushButton::clicked, this, &TEvents::ButtonConfirmEventSelectClick);
    content->addWidget(bottom);
    new FilterKeys(EditFilterEvents, ButtonConfirmEventSelect);

    // The page slides out with the summary's page animation (built with the summary page).
    FloatAnimationMoveSelectEvent = new FloatAnimation(this, PickerMs, QEasingCurve::InOutSine);
    FloatAnimationMoveSelectEvent->process = [this](qreal x) { LayoutSelectEvent->move(qRound(x), 0); };
    FloatAnimationMoveSelectEvent->finish = [this] { FloatAnimationMoveSelectEventFinish(); };

    // The Manual tab's headings drop down their lists; the selectors fill the rest of the tab.
    for (QComboBox* combo : { ComboBoxHeat, ComboBoxHeatDivision }) {
        combo->setParent(combo == ComboBoxHeat ? HeatSelectTitleBG : DivisionSelectTitleBG);
        combo->setFixedHeight(1);
        combo->lower();
    }
    new EventHook(ComboBoxHeat->view()->window(), QEvent::Hide, [this] { ComboBoxHeatClosePopup(); });
    new EventHook(
        ComboBoxHeatDivision->view()->window(), QEvent::Hide, [this] { ComboBoxHeatDivisionClosePopup(); });
    new EventHook(LabelSelectedEvent, QEvent::MouseButtonRelease, [this] { ButtonSelectEventClick(); });
    new EventHook(LabelSelectedHeat, QEvent::MouseButtonRelease, [this] { LabelSelectedHeatClick(); });
    new EventHook(LabelSelectedDivision, QEvent::MouseButtonRelease, [this] { ButtonSelectHeatClick(); });
    new EventHook(ImageIsFavourite, QEvent::MouseButtonRelease, [this] { ImageFavouriteClick(); });
    new EventHook(ImageIsNotFavourite, QEvent::MouseButtonRelease, [this] { ImageFavouriteClick(); });
    new EventHook(LabelFavouriteEvent, QEvent::MouseButtonRelease, [this] { ImageFavouriteClick(); });
    for (QWidget* backdrop : { EventSelectTitleBG, HeatSelectTitleBG, DivisionSelectTitleBG })
        backdrop->layout()->setContentsMargins(10, 0, 10, 0);
    for (QLabel* star : { ImageIsFavourite, ImageIsNotFavourite }) {
        SetFontSize(star, 22);
        SetTextColour(star, QColor(0xF0, 0xB0, 0x20));
    }

    LayoutAgeGenderSelect = new QScrollArea(TabCustom);
    LayoutAgeGenderSelect->setObjectName(QStringLiteral("LayoutAgeGenderSelect"));
    LayoutAgeGenderSelect->setWidgetResizable(true);
    LayoutAgeGenderSelect->setFrameShape(QFrame::NoFrame);
    TouchScrolling::FollowFinger(LayoutAgeGenderSelect);
    auto* selectors = new QWidget;
    selectors->setObjectName(QStringLiteral("LayoutAgeGenderSelectContent"));
    auto* sections = new QVBoxLayout(selectors);
    sections->setAlignment(Qt::AlignTop);
    sections->setContentsMargins(0, 0, 0, 0);
    LayoutAgeGenderSelect->setWidget(selectors);
    auto* column = qobject_cast<QVBoxLayout*>(TabCustom->layout());
    if (QLayoutItem* stretch = column->takeAt(column->count() - 1))
        delete stretch;
    column->addWidget(LayoutAgeGenderSelect, 1);

    LayoutDisableSelectEvents->setAttribute(Qt::WA_NoSystemBackground);
    new EventHook(
        LayoutDisableSelectEvents, QEvent::MouseButtonPress, [this] { LayoutDisableSelectEventsClick(); });
    // One screen hears the keyboard at a time: the one shown.
    new EventHook(this, QEvent::Show, [this] {
        VirtualKeyboard::Listen({ [this](const QRect& bounds) { FormVirtualKeyboardShown(bounds); },
            [this] { FormVirtualKeyboardHidden(); } });
    });
}

QListWidget* TEvents::PickerList(int tab) const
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

void TEvents::FillPickerList(QListWidget* list, const QList<EventCatalogue::Row>& rows)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (const EventCatalogue::Row& row : rows) {
        auto* item = new QListWidgetItem(row.text, list);
        StyleRow(item, row.header);
    }
}

void TEvents::BuildEventTypeLists()
{
    for (int i = 0; i < EventCatalogue::CategoryCount; ++i)
        TabControlEventSelect->setTabText(i + 1, EventCatalogue::CategoryTitles[std::size_t(i)]);
    eventTypeLists.Build(QXData->eventList);
    ApplyEventFilter(EditFilterEvents->text());
}

void TEvents::ApplyEventFilter(const QString& text)
{
    int firstFound = -1;
    for (int i = 0; i < EventCatalogue::CategoryCount; ++i) {
        const auto rows = eventTypeLists.Rows(i, text);
        FillPickerList(PickerList(i + 1), rows);
        if (firstFound < 0 && !rows.empty())
            firstFound = i + 1;
    }
    // The search covers every category: a blank list on one tab turns to the first tab that has a match.
    const int tab = TabControlEventSelect->currentIndex();
    if (!text.isEmpty() && firstFound > 0 && tab >= 1 && tab <= EventCatalogue::CategoryCount
        && PickerList(tab)->count() == 0)
        TabControlEventSelect->setCurrentIndex(firstFound);
}

void TEvents::BuildFavouritesList()
{
    favouritesChanged = false;
    FillPickerList(ListBoxFavourites, EventCatalogue::FavouriteRows(QXData->favouriteEventList));
}

void TEvents::AddFavourite(const std::shared_ptr<t_event_data>& eventType)
{
    if (eventType && !QXData->favouriteEventList.Find(eventType->shortName)) {
        QXData->favouriteEventList.Add(eventType->shortName, eventType);
        favouritesChanged = true;
    }
    if (!QXFile->SaveFavouriteEvents())
        Prompts::ShowMessage(
            QStringLiteral("The favourite events could not be saved.\n") + QXFile->LastError());
}

void TEvents::RemoveFavourite(const std::shared_ptr<t_event_data>& eventType)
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

void TEvents::ButtonSelectEventClick()
{
    if (favouritesChanged)
        BuildFavouritesList();
    LayoutPage->show();
    LayoutSelectEvent->show();
    LayoutSelectEvent->raise();
    LayoutSelectEvent->setGeometry(rect());
    selectEventShown = true;
    if (TabControlEventSelect->currentIndex() < 0)
        TabControlEventSelect->setCurrentIndex(0);
    if (ListBoxFavourites->count() == 0 && TabControlEventSelect->currentIndex() == 0)
        TabControlEventSelect->setCurrentIndex(1);
    TabControlEventSelectChange();
    AnimatePicker(true);
}

void TEvents::AnimatePicker(bool in)
{
    const qreal width = this->width();
    FloatAnimationMovePage->Start(in ? 0 : -width, in ? -width : 0);
    FloatAnimationMoveSelectEvent->Start(in ? width : 0, in ? 0 : width);
}

void TEvents::HideSelectEvent()
{
    if (FloatAnimationMoveSelectEvent->IsRunning())
        return;
    LayoutPage->show();
    LayoutSelectEvent->show();
    selectEventShown = false;
    AnimatePicker(false);
}

void TEvents::FloatAnimationMoveSelectEventFinish()
{
    if (selectEventShown) {
        LayoutPage->hide();
        LayoutSelectEvent->setGeometry(rect());
    } else {
        LayoutPage->setGeometry(rect());
        LayoutPage->show();
        LayoutSelectEvent->hide();
    }
}

void TEvents::ButtonCancelEventSelectClick()
{
    HideSelectEvent();
}

void TEvents::ListBoxCatChange()
{
    const int tab = TabControlEventSelect->currentIndex();
    QListWidget* current = PickerList(tab);
    if (!current)
        return;
    for (int other = 0; other < 4; ++other)
        if (other != tab) {
            const QSignalBlocker quiet(PickerList(other));
            PickerList(other)->clearSelection();
            PickerList(other)->setCurrentItem(nullptr);
        }
    LabelEventSelected->clear();
    const QList<QListWidgetItem*> selected = current->selectedItems();
    QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    if (!item || item->data(HeaderRole).toBool())
        return;
    LabelEventSelected->setText(item->text());
    SetFontSize(LabelEventSelected, 30);
    UtilitiesUi::FitText(LabelEventSelected, true, true);
}

void TEvents::TabControlEventSelectChange()
{
    const int tab = TabControlEventSelect->currentIndex();
    LayoutFilterEvents->setVisible(tab >= 1 && tab <= 3);
}

void TEvents::ButtonConfirmEventSelectClick()
{
    const QString name = LabelEventSelected->text();
    LabelSelectedEvent->setText(name);
    if (!name.isEmpty()) {
        SetTextColour(LabelSelectedEvent, DarkBlue);
        SetFontSize(LabelSelectedEvent, 30);
        LayoutFavouriteEvent->show();
        ShowFavouriteStar(name);
    } else {
        LabelSelectedEvent->setText(QStringLiteral("Event"));
        SetTextColour(LabelSelectedEvent, Placeholder);
        SetFontSize(LabelSelectedEvent, 15);
        LayoutFavouriteEvent->hide();
    }
    FitHeading(LabelSelectedEvent, EventSelectTitleBG, TabCustom->width() - 120);
    UpdateSelectionBar();
    HideSelectEvent();
}

void TEvents::ShowFavouriteStar(const QString& name)
{
    OpacityOf(ImageIsFavourite)->setOpacity(1);
    OpacityOf(ImageIsNotFavourite)->setOpacity(1);
    const auto type = QXData->GetEvent(name);
    const bool favourite = type && QXData->favouriteEventList.Find(type->shortName);
    ImageIsFavourite->setVisible(favourite);
    ImageIsNotFavourite->setVisible(!favourite);
}

void TEvents::FadeFavouriteStar(QLabel* star, qreal from, qreal to, bool hideAtEnd)
{
    auto* fade = new FloatAnimation(star, StarMs);
    QGraphicsOpacityEffect* effect = OpacityOf(star);
    fade->process = [effect](qreal value) { effect->setOpacity(value); };
    fade->finish = [star, fade, hideAtEnd] {
        if (hideAtEnd)
            star->hide();
        fade->deleteLater();
    };
    fade->Start(from, to);
}

void TEvents::ImageFavouriteClick()
{
    favouritesChanged = true;
    const auto type = QXData->GetEvent(LabelSelectedEvent->text());
    if (!ImageIsFavourite->isHidden()) {
        RemoveFavourite(type);
        ImageIsNotFavourite->show();
        OpacityOf(ImageIsNotFavourite)->setOpacity(1);
        FadeFavouriteStar(ImageIsFavourite, 1, 0, true);
    } else {
        AddFavourite(type);
        ImageIsFavourite->show();
        FadeFavouriteStar(ImageIsFavourite, 0, 1, false);
        FadeFavouriteStar(ImageIsNotFavourite, 1, 0, true);
    }
}

void TEvents::EditFilterEventsChangeTracking()
{
    const QString text = EditFilterEvents->text();
    LabelClearEventSelectFilter->setVisible(!text.isEmpty());
    ApplyEventFilter(text);
}

void TEvents::LabelClearEventSelectFilterClick()
{
    EditFilterEvents->clear();
}

void TEvents::LabelSelectedHeatClick()
{
    ComboBoxHeat->setFixedWidth(HeatSelectTitleBG->width());
    ComboBoxHeat->move(0, HeatSelectTitleBG->height() - 1);
    ComboBoxHeat->showPopup();
}

void TEvents::ButtonSelectHeatClick()
{
    ComboBoxHeatDivision->setFixedWidth(DivisionSelectTitleBG->width());
    ComboBoxHeatDivision->move(0, DivisionSelectTitleBG->height() - 1);
    ComboBoxHeatDivision->showPopup();
}

void TEvents::ComboBoxHeatClosePopup()
{
    LabelSelectedHeat->setText(ComboBoxHeat->currentText());
    SetTextColour(LabelSelectedHeat, DarkBlue);
    SetFontSize(LabelSelectedHeat, 20);
    FitHeading(LabelSelectedHeat, HeatSelectTitleBG, TabCustom->width() / 3);
    LayoutEventSelectHeat->setFixedWidth(HeatSelectTitleBG->width() + 5);
    UpdateSelectionBar();
}

void TEvents::ComboBoxHeatDivisionClosePopup()
{
    if (ComboBoxHeatDivision->currentIndex() <= 0) {
        LabelSelectedDivision->setText(QStringLiteral("Division"));
        SetTextColour(LabelSelectedDivision, Placeholder);
        SetFontSize(LabelSelectedDivision, 15);
    } else {
        LabelSelectedDivision->setText(ComboBoxHeatDivision->currentText());
        SetTextColour(LabelSelectedDivision, DarkBlue);
        SetFontSize(LabelSelectedDivision, 20);
    }
    FitHeading(LabelSelectedDivision, DivisionSelectTitleBG, TabCustom->width() / 3);
    UpdateSelectionBar();
}

void TEvents::DeleteSelectors()
{
    genderButtons.clear();
    ageButtons.clear();
    QWidget* content = LayoutAgeGenderSelect->widget();
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

void TEvents::BuildSelectors()
{
    DeleteSelectors();
    QWidget* content = LayoutAgeGenderSelect->widget();
    auto* sections = qobject_cast<QVBoxLayout*>(content->layout());
    const auto addSection = [&](const QString& title, const QStringList& texts,
                                QList<QPair<QString, TSelectButton*>>& buttons) {
        auto* section = new QWidget(content);
        section->setObjectName(QStringLiteral("SelectorSection"));
        section->setMinimumHeight(SectionHeight);
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        auto* caption = Label(section, "SelectorTitle", title);
        caption->setContentsMargins(10, 10, 0, 5);
        QFont font = caption->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        font.setBold(true);
        caption->setFont(font);
        SetTextColour(caption, DarkBlue);
        column->addWidget(caption);
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        grid->setContentsMargins(5, 5, 5, 5);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        constexpr int Columns = 5;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            auto* button = new TSelectButton(section, Utilities->ButtonFG, Utilities->ButtonBG);
            button->SetText(texts[i]);
            button->setFixedSize(SelectorButtonSize, SelectorButtonSize);
            new EventHook(button, QEvent::MouseButtonRelease, [this] { SelectorClick(); });
            grid->addWidget(button, int(i / Columns), int(i % Columns));
            buttons.append({ texts[i], button });
        }
        column->addLayout(grid, 1);
        sections->addWidget(section);
        new EventHook(section, QEvent::Resize, [this, section] { MeasureSelectorSection(section); });
    };
    addSection(QStringLiteral("Gender"), EventCatalogue::SelectorGenders(QXData->memberList), genderButtons);
    addSection(QStringLiteral("Age"), EventCatalogue::SelectorAges(QXData->memberList), ageButtons);
    for (QWidget* section : content->findChildren<QWidget*>(QStringLiteral("SelectorSection")))
        MeasureSelectorSection(section);
    LayoutAgeGenderSelect->update();
}

QList<TSelectButton*> TEvents::SelectorButtons(bool genders) const
{
    QList<TSelectButton*> buttons;
    for (const auto& entry : genders ? genderButtons : ageButtons)
        buttons.append(entry.second);
    return buttons;
}

void TEvents::BuildMemberData()
{
    memberData.Build(QXData->memberList);
}

int TEvents::CountMembers(const QStringList& ageGenders) const
{
    return memberData.Count(ageGenders);
}

void TEvents::FormVirtualKeyboardShown(const QRect& bounds)
{
    keyboardBounds = QRect(mapFromGlobal(bounds.normalized().topLeft()), bounds.normalized().size());
    AvoidKeyboard();
    LayoutDisableSelectEvents->setGeometry(
        QRect(TabControlEventSelect->mapTo(this, QPoint(0, 0)), TabControlEventSelect->size()));
    // The cover belongs to the picker: over another panel it would swallow that panel's taps.
    if (selectEventShown) {
        LayoutDisableSelectEvents->show();
        LayoutDisableSelectEvents->raise();
    }
}

void TEvents::AvoidKeyboard()
{
    scrolledForKeyboard = false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    keyboardScrollBox
        = focus == SupportPanel->EditEmail ? SupportPanel->VertScrollBoxBackup : VertScrollBoxSelectEvents;
    QScrollBar* bar = keyboardScrollBox->verticalScrollBar();
    const KeyboardAvoidance::Scroll scroll = KeyboardAvoidance::Avoid(
        QRect(focus->mapTo(this, QPoint(0, 0)), focus->size()), bar->value(), keyboardBounds);
    if (!scroll.scrolled) {
        RestoreKeyboardScroll();
        return;
    }
    scrolledForKeyboard = true;
    QWidget* content = keyboardScrollBox->widget();
    const int bottom
        = KeyboardAvoidance::ContentBottom(content->height(), scrolledForKeyboard, keyboardBounds, height());
    content->setMinimumHeight(bottom);
    content->resize(content->width(), bottom);
    bar->setValue(scroll.viewportTop);
}

void TEvents::RestoreKeyboardScroll()
{
    if (!keyboardScrollBox)
        return;
    keyboardScrollBox->verticalScrollBar()->setValue(0);
    keyboardScrollBox->widget()->setMinimumHeight(0);
    keyboardScrollBox->widget()->resize(keyboardScrollBox->viewport()->size());
    keyboardScrollBox = nullptr;
}

void TEvents::FormVirtualKeyboardHidden()
{
    keyboardBounds = QRect();
    scrolledForKeyboard = false;
    RestoreKeyboardScroll();
    LayoutDisableSelectEvents->hide();
}

void TEvents::LayoutDisableSelectEventsClick()
{
    ButtonConfirmEventSelect->setFocus(Qt::OtherFocusReason);
}
