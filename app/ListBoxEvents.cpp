/*
 * Builds one row of the event list: a stretching label describing the event and an upload label
 * that starts hidden. The event passed in must not be null, as its fields are read at once.
 */
#include "app/ListBoxEvents.h"

#include <QHBoxLayout>
#include <QLabel>

TListBoxEvents::TListBoxEvents(QWidget* owner, const std::shared_ptr<t_event_guids>& event)
    : QWidget(owner)
    , ButtonUpload(new QLabel(this))
    , LabelEvent(new QLabel(this))
    , event(event)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    // Time 09:30, Shot Put, Final, U8 and F read "09:30  Shot Put Final U8F"; trimming drops the
    // outer blanks left by empty fields.
    LabelEvent->setText(
        QStringLiteral("%1  %2 %3 %4%5")
            .arg(event->eventTime, event->eventType, event->heatType, event->age, event->gender)
            .trimmed());
    QFont font = LabelEvent->font();
    font.setPointSizeF(14);
    LabelEvent->setFont(font);
    QPalette palette = LabelEvent->palette();
    palette.setColor(QPalette::WindowText, QColor(0x15, 0x63, 0x9C));
    LabelEvent->setPalette(palette);
    row->addWidget(LabelEvent, 1);
    row->addWidget(ButtonUpload);
    ButtonUpload->hide();
    setMinimumHeight(44);
}

void TListBoxEvents::UpdateCounts() { }
