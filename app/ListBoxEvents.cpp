#include "app/ListBoxEvents.h"

#include <QLabel>

TListBoxEvents::TListBoxEvents(QWidget* owner, const std::shared_ptr<t_event_guids>& event)
    : QWidget(owner)
    , ButtonUpload(new QLabel(this))
    , event(event)
{
    ButtonUpload->hide();
}

void TListBoxEvents::UpdateCounts() { }
