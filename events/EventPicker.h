#pragma once
#include "events/EventCatalogue.h"

#include <QWidget>
#include <memory>

class FloatAnimation;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTabWidget;
class t_event_data;

// The event picker: the layer that slides in over the page with the favourites and the event types by
// category, searched by name. The page under it is the screen's: the picker asks for it to be shown and
// slid, and hands the chosen event back.
class EventPicker : public QWidget {
    Q_OBJECT
public:
    explicit EventPicker(QWidget* parent);

    void InitLayout();

    // Opening, closing and the choice.
    void ButtonSelectEventClick();
    void HideSelectEvent();
    void ButtonCancelEventSelectClick();
    void ButtonConfirmEventSelectClick();
    void FloatAnimationMoveSelectEventFinish();
    void ListBoxCatChange();
    void TabControlEventSelectChange();
    bool SelectEventShown() const { return selectEventShown; }

    // The lists, their search and the favourites.
    void EditFilterEventsChangeTracking();
    void LabelClearEventSelectFilterClick();
    void ApplyEventFilter(const QString& text);
    void BuildEventTypeLists();
    void BuildFavouritesList();
    // Adds the event type to the favourites and saves them; a missing event type changes nothing.
    void AddFavourite(const std::shared_ptr<t_event_data>& eventType);
    void RemoveFavourite(const std::shared_ptr<t_event_data>& eventType);
    // The Manual heading's star: the Favourites list is built again at the next opening, whatever changed.
    void ChangeFavourite(const std::shared_ptr<t_event_data>& eventType, bool favourite);
    QListWidget* PickerList(int tab) const;

    QScrollArea* VertScrollBoxSelectEvents = nullptr;
    QWidget* LayoutSelectEvents = nullptr;
    QTabWidget* TabControlEventSelect = nullptr;
    QListWidget* ListBoxFavourites = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QListWidget* ListBox3 = nullptr;
    QWidget* LayoutFilterEvents = nullptr;
    QLineEdit* EditFilterEvents = nullptr;
    QPushButton* LabelClearEventSelectFilter = nullptr;
    QPushButton* ButtonCancelEventSelect = nullptr;
    QPushButton* ButtonConfirmEventSelect = nullptr;
    QLabel* LabelEventSelected = nullptr;

signals:
    // The page under the picker is to be shown: the picker opens over it or slides off it.
    void PageNeeded();
    // The page slides aside (in) or back (not in), beside the picker, as the picker starts its own slide.
    void PageSlide(bool in);
    // The slide ended with the picker shown, the page covered, or with the picker gone.
    void SlideEnded(bool shown);
    // "Select": the chosen event's name, empty when none is chosen.
    void EventChosen(const QString& name);

private:
    void FillPickerList(QListWidget* list, const QList<EventCatalogue::Row>& rows);
    void AnimatePicker(bool in);

    EventCatalogue::Lists eventTypeLists;
    FloatAnimation* FloatAnimationMoveSelectEvent = nullptr;
    bool selectEventShown = false;
    bool favouritesChanged = false;
};
