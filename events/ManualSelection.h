#pragma once
#include "events/EventCatalogue.h"
#include "events/EventSelection.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class TSelectButton;
class t_event_data;

// The Manual tab: the event, heat and division headings, the favourite star and the gender and age
// selectors. The event heading asks for the picker; the selection bar reads the choice from here.
class ManualSelection : public QWidget {
    Q_OBJECT
public:
    explicit ManualSelection(QWidget* parent = nullptr);

    void InitLayout();
    // Hidden headings fall back to their first item, so a hidden choice never narrows the heat name.
    void FollowManualHeadingSettings();
    // The event heading shows the picker's choice; an empty name shows the heading unchosen.
    void ShowChosenEvent(const QString& name);
    // The headings and the selected genders and ages, as the selection bar shows them.
    EventSelection::ManualChoice Choice() const;

    // The headings and the favourite star.
    void ImageFavouriteClick();
    void LabelSelectedHeatClick();
    void ButtonSelectHeatClick();
    void ComboBoxHeatClosePopup();
    void ComboBoxHeatDivisionClosePopup();

    // The selectors and the member table that counts them.
    void BuildMemberData();
    void BuildSelectors();
    void DeleteSelectors();
    void SelectorClick();
    void MeasureSelectorSection(QWidget* section);
    // The Manual tab's selector buttons: genders, or ages, in the order shown.
    QList<TSelectButton*> SelectorButtons(bool genders) const;
    int CountMembers(const QStringList& ageGenders) const;

    QWidget* EventSelectTitleBG = nullptr;
    QLabel* LabelSelectedEvent = nullptr;
    QWidget* LayoutFavouriteEvent = nullptr;
    QLabel* LabelFavouriteEvent = nullptr;
    QLabel* ImageIsFavourite = nullptr;
    QLabel* ImageIsNotFavourite = nullptr;
    QWidget* LayoutHeatSelect = nullptr;
    QWidget* LayoutEventSelectHeat = nullptr;
    QWidget* HeatSelectTitleBG = nullptr;
    QLabel* LabelSelectedHeat = nullptr;
    QWidget* LayoutEventSelectDivision = nullptr;
    QWidget* DivisionSelectTitleBG = nullptr;
    QLabel* LabelSelectedDivision = nullptr;
    QComboBox* ComboBoxHeat = nullptr;
    QComboBox* ComboBoxHeatDivision = nullptr;
    QScrollArea* LayoutAgeGenderSelect = nullptr;

signals:
    // The event heading was tapped: the picker is to open.
    void SelectEventRequested();
    // The star was tapped: the event type is to join the favourites (favourite) or leave them.
    void FavouriteChanged(const std::shared_ptr<t_event_data>& eventType, bool favourite);
    // A heading or a selector changed what the selection bar shows.
    void SelectionChanged();

private:
    void ShowFavouriteStar(const QString& name);
    void FadeFavouriteStar(QLabel* star, qreal from, qreal to, bool hideAtEnd);

    QList<QPair<QString, TSelectButton*>> genderButtons;
    QList<QPair<QString, TSelectButton*>> ageButtons;
    EventCatalogue::MemberTable memberData;
};
