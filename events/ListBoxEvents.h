#pragma once
#include "events/EventItemRules.h"
#include "model/Records.h"

#include <QWidget>
#include <functional>
#include <memory>

class ActivityIndicator;
class ProgressTarget;
class QLabel;
class QPushButton;

// One scheduled event of the Event Order list: its title, time and information, its result counts, the
// upload image that sends its results and the button that opens its summary. The texts and counts come
// from EventItemRules; the item renders them.
class TListBoxEvents : public QWidget {
    Q_OBJECT
public:
    TListBoxEvents(QWidget* owner, const std::shared_ptr<t_event_guids>& event);
    ~TListBoxEvents() override;

    const std::shared_ptr<t_event_guids>& Event() const { return event; }
    void Build();
    // Recounts the event's recorded and uploaded results from its result file.
    void UpdateCounts();
    // Sends the event's results; true when they were accepted or CanUpload declined the item.
    bool Upload();
    void UploadClick();
    void SummaryClick();
    const EventItemRules::Counts& Counts() const { return counts; }
    // The records of the last upload, with the results they point into.
    const EventUploadRecords& LastUpload() const { return lastUpload; }
    bool Busy() const;

    QSize sizeHint() const override;

    QWidget* LayoutLabels = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelEventTime = nullptr;
    QLabel* LabelEventInfo = nullptr;
    QLabel* LabelInfo = nullptr;
    QPushButton* ButtonUpload = nullptr;
    QPushButton* ButtonSummary = nullptr;
    // The busy layer of an upload; null until the row's first upload.
    QWidget* LayoutProgress = nullptr;
    QWidget* PanelProgress = nullptr;
    ActivityIndicator* AniIndicator = nullptr;

    // Where the upload shows its progress texts; none when null.
    ProgressTarget* UploadProgress = nullptr;

    std::function<void(TListBoxEvents*)> OnSummary;
    std::function<bool(TListBoxEvents*)> CanUpload;
    std::function<void(TListBoxEvents*)> Uploaded;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowBusy(bool busy);
    void BuildBusyLayer();
    void PlaceBusyLayer();
    void FitTexts();

    std::shared_ptr<t_event_guids> event;
    EventItemRules::Counts counts;
    EventUploadRecords lastUpload;
    int itemHeight = 0;
};
