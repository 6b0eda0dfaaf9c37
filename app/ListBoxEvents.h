#pragma once
#include "model/Records.h"

#include <QWidget>
#include <memory>

class QLabel;

// One scheduled event of the Event Order list, with its result counts and its upload image. Its content
// comes with the upload build; for now it holds the event only.
class TListBoxEvents : public QWidget {
    Q_OBJECT
public:
    TListBoxEvents(QWidget* owner, const std::shared_ptr<t_event_guids>& event);

    const std::shared_ptr<t_event_guids>& Event() const { return event; }
    // Recounts the event's recorded and uploaded results.
    void UpdateCounts();
    // Shown when the event holds results not uploaded yet.
    QLabel* ButtonUpload = nullptr;

private:
    std::shared_ptr<t_event_guids> event;
};
