/*
 * Builds the Manual tab, where an entry is put together from an event, a heat, a division and any
 * number of genders and ages. The headings are labels on white backdrops; the heat and division
 * labels open combo boxes squeezed out of sight, and the text is copied back when the popup hides.
 * InitLayout fills the combos and resets the headings, and BuildSelectors makes the gender and age
 * buttons from the member list. Changes are announced by SelectionChanged without details, and
 * Choice then reads the state back from the labels and buttons.
 */
#include "events/ManualSelection.h"
#include "events/EventScreenWidgets.h"
#include "events/SelectButton.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/ui/TouchScrolling.h"
#include "widgets/FloatAnimation.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace EventScreenWidgets;

namespace {
constexpr int StarMs = 200;
// A minimum only. Three rows of buttons already need 3 x 64 + 2 x 10 + 10 = 222 pixels, so a
// section with eleven or more texts grows past it.
constexpr int SectionHeight = 200;
constexpr int SelectorButtonSize = 64;

// A Manual heading at its size, fitted to the room its backdrop may take, the backdrop then its text + 20.
void FitHeading(QLabel* label, QWidget* backdrop, int room)
{
    // With a room of 120, a text 150 wide gets a label of 100 and is fitted to that. A room of 20
    // or less, as on a tab not yet laid out, would give no width or a negative one, hence the
    // floor of 1.
    label->resize(qMax(1, qMin(TextWidth(label), room - 20)), backdrop->height());
    UtilitiesUi::FitText(label, true, true);
    backdrop->setFixedWidth(TextWidth(label) + 20);
}

// Returns the widget's one opacity effect, made at first use. Setting another effect would delete
// the present one, and a running fade still holds a pointer to it, so the existing effect is
// reused.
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

ManualSelection::ManualSelection(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabCustom"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    auto* headings = new QHBoxLayout;
    // The name serves both as object name and as the style sheet's id selector, so the white
    // rounded background applies to the backdrop alone and not to the label inside it.
    const auto titleBackground = [](QWidget* parent, const char* name) {
        auto* bg = new QWidget(parent);
        bg->setObjectName(QLatin1String(name));
        bg->setAttribute(Qt::WA_StyledBackground);
        bg->setStyleSheet(
            QStringLiteral("#%1 { background: white; border-radius: 5px; }").arg(QLatin1String(name)));
        bg->setFixedHeight(40);
        // The background is its text's width and 20 more: 10 each side.
        auto* row = new QHBoxLayout(bg);
        row->setContentsMargins(10, 0, 10, 0);
        return bg;
    };
    EventSelectTitleBG = titleBackground(this, "EventSelectTitleBG");
    LabelSelectedEvent = Label(EventSelectTitleBG, "LabelSelectedEvent");
    EventSelectTitleBG->layout()->addWidget(LabelSelectedEvent);
    LayoutFavouriteEvent = new QWidget(this);
    LayoutFavouriteEvent->setObjectName(QStringLiteral("LayoutFavouriteEvent"));
    auto* favourite = new QHBoxLayout(LayoutFavouriteEvent);
    favourite->setContentsMargins(0, 0, 0, 0);
    LabelFavouriteEvent = Label(LayoutFavouriteEvent, "LabelFavouriteEvent", QStringLiteral("Favourite"));
    ImageIsFavourite = Label(LayoutFavouriteEvent, "ImageIsFavourite", QStringLiteral("\u2605"));
    ImageIsNotFavourite = Label(LayoutFavouriteEvent, "ImageIsNotFavourite", QStringLiteral("\u2606"));
    for (QLabel* star : { ImageIsFavourite, ImageIsNotFavourite }) {
        star->setMinimumSize(40, 40);
        star->setAlignment(Qt::AlignCenter);
    }
    // The caption's room is its text's width at its own size, not at the size it was last fitted to, and
    // it is fitted again where it is laid out: the screen fits it while it is still hidden and has no room.
    LabelFavouriteEvent->setMinimumWidth(
        QFontMetrics(LabelFavouriteEvent->font()).horizontalAdvance(LabelFavouriteEvent->text()) + 1);
    UtilitiesUi::KeepFitted(LabelFavouriteEvent, LabelFavouriteEvent->font().pointSizeF(), true, true);
    favourite->addWidget(LabelFavouriteEvent);
    favourite->addWidget(ImageIsFavourite);
    favourite->addWidget(ImageIsNotFavourite);

    LayoutHeatSelect = new QWidget(this);
    LayoutHeatSelect->setObjectName(QStringLiteral("LayoutHeatSelect"));
    auto* heatSelect = new QHBoxLayout(LayoutHeatSelect);
    heatSelect->setContentsMargins(0, 0, 0, 0);
    LayoutEventSelectHeat = new QWidget(LayoutHeatSelect);
    LayoutEventSelectHeat->setObjectName(QStringLiteral("LayoutEventSelectHeat"));
    auto* heat = new QHBoxLayout(LayoutEventSelectHeat);
    heat->setContentsMargins(0, 0, 0, 0);
    HeatSelectTitleBG = titleBackground(LayoutEventSelectHeat, "HeatSelectTitleBG");
    LabelSelectedHeat = Label(HeatSelectTitleBG, "LabelSelectedHeat");
    HeatSelectTitleBG->layout()->addWidget(LabelSelectedHeat);
    heat->addWidget(HeatSelectTitleBG);
    LayoutEventSelectDivision = new QWidget(LayoutHeatSelect);
    LayoutEventSelectDivision->setObjectName(QStringLiteral("LayoutEventSelectDivision"));
    auto* division = new QHBoxLayout(LayoutEventSelectDivision);
    division->setContentsMargins(0, 0, 0, 0);
    DivisionSelectTitleBG = titleBackground(LayoutEventSelectDivision, "DivisionSelectTitleBG");
    LabelSelectedDivision = Label(DivisionSelectTitleBG, "LabelSelectedDivision");
    DivisionSelectTitleBG->layout()->addWidget(LabelSelectedDivision);
    division->addWidget(DivisionSelectTitleBG);
    heatSelect->addWidget(LayoutEventSelectHeat);
    heatSelect->addWidget(LayoutEventSelectDivision);

    headings->addWidget(EventSelectTitleBG);
    headings->addWidget(LayoutFavouriteEvent);
    headings->addWidget(LayoutHeatSelect);
    headings->addStretch(1);
    column->addLayout(headings);

    ComboBoxHeat = new QComboBox(this);
    ComboBoxHeat->setObjectName(QStringLiteral("ComboBoxHeat"));
    ComboBoxHeatDivision = new QComboBox(this);
    ComboBoxHeatDivision->setObjectName(QStringLiteral("ComboBoxHeatDivision"));

    // The Manual tab's headings drop down their lists; the selectors fill the rest of the tab.
    for (QComboBox* combo : { ComboBoxHeat, ComboBoxHeatDivision }) {
        // Each combo moves into its heading's backdrop, one pixel high and behind the label. It is
        // never seen itself: it holds the list and the current index, and gives the popup a place
        // to open from.
        combo->setParent(combo == ComboBoxHeat ? HeatSelectTitleBG : DivisionSelectTitleBG);
        combo->setFixedHeight(1);
        combo->lower();
    }
    // The popup's window hiding is the sign that the list has closed, whether or not an entry was
    // picked. The handler therefore reads the combo's current text rather than relying on a change
    // of index.
    new EventHook(ComboBoxHeat->view()->window(), QEvent::Hide, [this] { ComboBoxHeatClosePopup(); });
    new EventHook(
        ComboBoxHeatDivision->view()->window(), QEvent::Hide, [this] { ComboBoxHeatDivisionClosePopup(); });
    new EventHook(LabelSelectedEvent, QEvent::MouseButtonRelease, [this] { emit SelectEventRequested(); });
    new EventHook(LabelSelectedHeat, QEvent::MouseButtonRelease, [this] { LabelSelectedHeatClick(); });
    new EventHook(LabelSelectedDivision, QEvent::MouseButtonRelease, [this] { ButtonSelectHeatClick(); });
    new EventHook(ImageIsFavourite, QEvent::MouseButtonRelease, [this] { ImageFavouriteClick(); });
    new EventHook(ImageIsNotFavourite, QEvent::MouseButtonRelease, [this] { ImageFavouriteClick(); });
    // The caption and both stars lead to the same toggle, so a tap anywhere on the favourite group
    // works.
    new EventHook(LabelFavouriteEvent, QEvent::MouseButtonRelease, [this] { ImageFavouriteClick(); });
    for (QWidget* backdrop : { EventSelectTitleBG, HeatSelectTitleBG, DivisionSelectTitleBG })
        backdrop->layout()->setContentsMargins(10, 0, 10, 0);
    for (QLabel* star : { ImageIsFavourite, ImageIsNotFavourite }) {
        SetFontSize(star, 22);
        SetTextColour(star, QColor(0xF0, 0xB0, 0x20));
    }

    LayoutAgeGenderSelect = new QScrollArea(this);
    LayoutAgeGenderSelect->setObjectName(QStringLiteral("LayoutAgeGenderSelect"));
    LayoutAgeGenderSelect->setWidgetResizable(true);
    LayoutAgeGenderSelect->setFrameShape(QFrame::NoFrame);
    TouchScrolling::FollowFinger(LayoutAgeGenderSelect);
    auto* selectors = new QWidget;
    selectors->setObjectName(QStringLiteral("LayoutAgeGenderSelectContent"));
    auto* sections = new QVBoxLayout(selectors);
    // Keeps the sections together at the top when they are shorter than the scroll area, instead
    // of spreading them over its height.
    sections->setAlignment(Qt::AlignTop);
    sections->setContentsMargins(0, 0, 0, 0);
    LayoutAgeGenderSelect->setWidget(selectors);
    column->addWidget(LayoutAgeGenderSelect, 1);
}

// Fills the combos before the headings, since the heat heading takes its text from the combo's
// current entry while event and division start with a grey-style placeholder. The button lists are
// emptied here, but the button widgets stay in the scroll area until DeleteSelectors runs.
// SelectionChanged is not emitted.
void ManualSelection::InitLayout()
{
    genderButtons.clear();
    ageButtons.clear();
    UtilitiesUi::FillHeatTypeCombo(ComboBoxHeat);
    UtilitiesUi::FillDivisionCombo(ComboBoxHeatDivision);

    LabelSelectedEvent->setText(QStringLiteral("Event"));
    SetLabelTextColour(LabelSelectedEvent, Placeholder);
    UtilitiesUi::SetFontSize(LabelSelectedEvent, 15);
    UtilitiesUi::FitText(LabelSelectedEvent, true, true);
    LayoutFavouriteEvent->hide();
    EventSelectTitleBG->setFixedWidth(EventScreenWidgets::TextWidth(LabelSelectedEvent) + 20);
    LabelSelectedHeat->setText(ComboBoxHeat->currentText());
    UtilitiesUi::SetFontSize(LabelSelectedHeat, 20);
    UtilitiesUi::FitText(LabelSelectedHeat, true, true);
    HeatSelectTitleBG->setFixedWidth(EventScreenWidgets::TextWidth(LabelSelectedHeat) + 20);
    // Five pixels wider than the backdrop, which sets the heat heading apart from the division
    // beside it. Each change of the backdrop's width has to be followed here.
    LayoutEventSelectHeat->setFixedWidth(HeatSelectTitleBG->width() + 5);
    LabelSelectedDivision->setText(QStringLiteral("Division"));
    SetLabelTextColour(LabelSelectedDivision, Placeholder);
    UtilitiesUi::SetFontSize(LabelSelectedDivision, 15);
    UtilitiesUi::FitText(LabelSelectedDivision, true, true);
    DivisionSelectTitleBG->setFixedWidth(EventScreenWidgets::TextWidth(LabelSelectedDivision) + 20);
}

// Applies the settings that show or hide the heat and division headings. A hidden heading must not
// leave an old choice behind, because Choice reads the labels whether they are visible or not.
void ManualSelection::FollowManualHeadingSettings()
{
    const s_settings& s = QXData->currentSettings;
    LayoutHeatSelect->setVisible(s.showManualHeatSelection);
    if (!s.showManualHeatSelection) {
        ComboBoxHeat->setCurrentIndex(0);
        ComboBoxHeatDivision->setCurrentIndex(0);
        // No popup closes here, so the handlers are called directly to copy the reset entries into
        // the labels. Each call emits SelectionChanged: with both settings off that makes three
        // signals in one pass.
        ComboBoxHeatClosePopup();
        ComboBoxHeatDivisionClosePopup();
    }
    LayoutEventSelectDivision->setVisible(s.showManualDivisionSelection);
    if (!s.showManualDivisionSelection) {
        ComboBoxHeatDivision->setCurrentIndex(0);
        ComboBoxHeatDivisionClosePopup();
    }
    UtilitiesUi::FitText(LabelFavouriteEvent, true, true);
}

// Shows the event's name large with its favourite star, or, for an empty name, returns to the
// placeholder and hides the star.
void ManualSelection::ShowChosenEvent(const QString& name)
{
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
    // Comes after the text and font size are set, as the fitting measures both. A tab 400 wide
    // leaves the backdrop a room of 280, and so the label at most 260.
    FitHeading(LabelSelectedEvent, EventSelectTitleBG, width() - 120);
    emit SelectionChanged();
}

// Takes the headings' texts as they stand, so with nothing chosen the event reads "Event" and the
// division "Division". Genders and ages follow the order of their buttons.
EventSelection::ManualChoice ManualSelection::Choice() const
{
    EventSelection::ManualChoice choice;
    choice.event = LabelSelectedEvent->text();
    choice.heat = LabelSelectedHeat->text();
    choice.division = LabelSelectedDivision->text();
    for (const auto& [gender, button] : genderButtons)
        if (button->Selected())
            choice.genders.append(gender);
    for (const auto& [age, button] : ageButtons)
        if (button->Selected())
            choice.ages.append(age);
    // Counting is offered only while the member data is open; otherwise countMembers is left
    // unset. The function captures this panel, so the choice must not be used for counting after
    // the panel is gone.
    if (memberData.IsOpen())
        choice.countMembers = [this](const QStringList& ageGenders) { return CountMembers(ageGenders); };
    return choice;
}

void ManualSelection::ShowFavouriteStar(const QString& name)
{
    // An earlier fade may have left a star at opacity 0, where show() alone would not bring it
    // back.
    OpacityOf(ImageIsFavourite)->setOpacity(1);
    OpacityOf(ImageIsNotFavourite)->setOpacity(1);
    const auto type = QXData->GetEvent(name);
    // The favourites are searched by the type's short name, not by the name on the heading. A name
    // without a type counts as not favourite.
    const bool favourite = type && QXData->favouriteEventList.Find(type->shortName);
    ImageIsFavourite->setVisible(favourite);
    ImageIsNotFavourite->setVisible(!favourite);
}

// Runs one fade on the star's shared effect. With hideAtEnd the star is also hidden, not just
// transparent, since ImageFavouriteClick tells the state from which star is hidden.
void ManualSelection::FadeFavouriteStar(QLabel* star, qreal from, qreal to, bool hideAtEnd)
{
    auto* fade = new FloatAnimation(star, StarMs);
    QGraphicsOpacityEffect* effect = OpacityOf(star);
    fade->process = [effect](qreal value) { effect->setOpacity(value); };
    fade->finish = [star, fade, hideAtEnd] {
        if (hideAtEnd)
            star->hide();
        // finish is called by the animation itself, so its deletion waits for the event loop.
        fade->deleteLater();
    };
    fade->Start(from, to);
}

// Switches the mark to the opposite of what the stars show. The list of favourites isn't written
// here: FavouriteChanged carries the event type and the new state to whoever listens.
void ManualSelection::ImageFavouriteClick()
{
    const auto type = QXData->GetEvent(LabelSelectedEvent->text());
    // isHidden tells whether the star itself was hidden; isVisible would also be false whenever a
    // parent is not on show.
    if (!ImageIsFavourite->isHidden()) {
        emit FavouriteChanged(type, false);
        // The outline star stands at full strength at once and the filled one fades away over it.
        // The other way round, the two cross-fade.
        ImageIsNotFavourite->show();
        OpacityOf(ImageIsNotFavourite)->setOpacity(1);
        FadeFavouriteStar(ImageIsFavourite, 1, 0, true);
    } else {
        emit FavouriteChanged(type, true);
        ImageIsFavourite->show();
        FadeFavouriteStar(ImageIsFavourite, 0, 1, false);
        FadeFavouriteStar(ImageIsNotFavourite, 1, 0, true);
    }
}

void ManualSelection::LabelSelectedHeatClick()
{
    ComboBoxHeat->setFixedWidth(HeatSelectTitleBG->width());
    // Sets the one-pixel combo on the backdrop's last row, y = 39 for a height of 40, so that the
    // list drops from the heading's lower edge at the heading's width.
    ComboBoxHeat->move(0, HeatSelectTitleBG->height() - 1);
    ComboBoxHeat->showPopup();
}

// Opens the division list, despite the name; LabelSelectedHeatClick opens the heat list.
void ManualSelection::ButtonSelectHeatClick()
{
    ComboBoxHeatDivision->setFixedWidth(DivisionSelectTitleBG->width());
    ComboBoxHeatDivision->move(0, DivisionSelectTitleBG->height() - 1);
    ComboBoxHeatDivision->showPopup();
}

void ManualSelection::ComboBoxHeatClosePopup()
{
    LabelSelectedHeat->setText(ComboBoxHeat->currentText());
    SetTextColour(LabelSelectedHeat, DarkBlue);
    SetFontSize(LabelSelectedHeat, 20);
    // Heat and division may each take a third of the tab: at 360 wide the backdrop gets a room of
    // 120 and its label 100.
    FitHeading(LabelSelectedHeat, HeatSelectTitleBG, width() / 3);
    LayoutEventSelectHeat->setFixedWidth(HeatSelectTitleBG->width() + 5);
    emit SelectionChanged();
}

void ManualSelection::ComboBoxHeatDivisionClosePopup()
{
    // Entry 0 stands for no division, and an empty combo reports -1; both bring back the
    // placeholder.
    if (ComboBoxHeatDivision->currentIndex() <= 0) {
        LabelSelectedDivision->setText(QStringLiteral("Division"));
        SetTextColour(LabelSelectedDivision, Placeholder);
        SetFontSize(LabelSelectedDivision, 15);
    } else {
        LabelSelectedDivision->setText(ComboBoxHeatDivision->currentText());
        SetTextColour(LabelSelectedDivision, DarkBlue);
        SetFontSize(LabelSelectedDivision, 20);
    }
    FitHeading(LabelSelectedDivision, DivisionSelectTitleBG, width() / 3);
    emit SelectionChanged();
}

// The lists are emptied first, so they never hold pointers to deleted buttons. The content's
// layout is not a widget and therefore survives for the next build. Deletion is immediate, so this
// must not run from within an event of one of the buttons, which includes a listener answering
// SelectorClick's signal.
void ManualSelection::DeleteSelectors()
{
    genderButtons.clear();
    ageButtons.clear();
    QWidget* content = LayoutAgeGenderSelect->widget();
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

// Replaces all selector buttons with new ones for the present member list. What was selected
// before is not carried over.
void ManualSelection::BuildSelectors()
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
            // Fills rows of five from the left: index 7 goes to row 1, column 2.
            grid->addWidget(button, int(i / Columns), int(i % Columns));
            // The text is kept beside the button because Choice returns it as the gender or age.
            buttons.append({ texts[i], button });
        }
        // The stretch gives spare height to the grid, so the caption stays directly above its
        // buttons when the section is held at its minimum.
        column->addLayout(grid, 1);
        sections->addWidget(section);
        new EventHook(section, QEvent::Resize, [this, section] { MeasureSelectorSection(section); });
    };
    addSection(QStringLiteral("Gender"), EventCatalogue::SelectorGenders(QXData->memberList), genderButtons);
    addSection(QStringLiteral("Age"), EventCatalogue::SelectorAges(QXData->memberList), ageButtons);
    // Both sections are measured once more now that the second one has joined the layout.
    for (QWidget* section : content->findChildren<QWidget*>(QStringLiteral("SelectorSection")))
        MeasureSelectorSection(section);
    LayoutAgeGenderSelect->update();
}

// The pointers are good until the next DeleteSelectors or BuildSelectors call.
QList<TSelectButton*> ManualSelection::SelectorButtons(bool genders) const
{
    QList<TSelectButton*> buttons;
    for (const auto& entry : genders ? genderButtons : ageButtons)
        buttons.append(entry.second);
    return buttons;
}

// BuildSelectors reads the same member list but doesn't call this, so a changed list needs both
// calls.
void ManualSelection::BuildMemberData()
{
    memberData.Build(QXData->memberList);
}

int ManualSelection::CountMembers(const QStringList& ageGenders) const
{
    return memberData.Count(ageGenders);
}

void ManualSelection::SelectorClick()
{
    emit SelectionChanged();
}

void ManualSelection::MeasureSelectorSection(QWidget* section)
{
    if (!section || !section->layout())
        return;
    // invalidate drops the layout's cached sizes, and updateGeometry then has the enclosing layout
    // ask for the new ones.
    section->layout()->invalidate();
    section->updateGeometry();
    section->update();
}
