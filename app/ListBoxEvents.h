#pragma once
#include "model/Records.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

// One scheduled event of the Event Order list, with its result counts and its upload image. Its counts,
// upload and summary come with the upload build; for now it shows the event.
class TListBoxEvents : public QWidget {
    Q_OBJECT
public:
    TListBoxEvents(QWidget* owner, const std::shared_ptr<t_event_guids>& event);

    const std::shared_ptr<t_event_guids>& Event() const { return event; }
    // Recounts the event's recorded and uploaded results.
    void UpdateCounts();
    // Shown when the event holds results not uploaded yet.
    QLabel* ButtonUpload = nullptr;
    QLabel* LabelEvent = nullptr;

    std::function<void(TListBoxEvents*)> OnSummary;
    std::function<bool(TListBoxEvents*)> CanUpload;
    std::function<void(TListBoxEvents*)> Uploaded;

private:
    std::shared_ptr<t_event_guids> event;
};
