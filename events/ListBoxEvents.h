#pragma once
#include "events/EventItemRules.h"
#include "model/Records.h"
#include "widgets/TapAreas.h"

#include <QFont>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <memory>

class ActivityIndicator;
class ProgressTarget;

// One scheduled event of the Event Order list: its title, time and information, its result counts, the
// upload image that sends its results and the button that opens its summary. The texts and counts come
// from EventItemRules; the item renders them.
//
// The item paints its lines and its two buttons itself: a day's list holds a row per scheduled event, and
// under the application's style sheet every child control of every row costs a styling pass at each
// rebuild. A tap on a shown button is the item's; any other tap goes on to the list, which opens the event.
class TListBoxEvents : public QWidget, public TapAreaSource {
    Q_OBJECT
public:
    // A line of text, left-aligned in its margins, fitted to the item's width when it is painted.
    struct Line {
        QString text;
        bool shown = true;
        QMargins margins;
        // Before fitting.
        QFont font;
        // Its box within the item, and the font that fits the text into that width.
        QRect box;
        QFont fitted;
    };
    // A picture that takes taps: shown or hidden, enabled or not, and where it is.
    struct Button {
        bool shown = false;
        bool enabled = true;
        // Where a tap counts; the face is drawn in the middle of it.
        QRect area;
        QRect face;
    };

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
    QList<QRect> TapAreas() const override;

    Line LabelTitle;
    Line LabelEventTime;
    Line LabelEventInfo;
    Line LabelInfo;
    Button ButtonUpload;
    Button ButtonSummary;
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
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowBusy(bool busy);
    void BuildBusyLayer();
    void PlaceBusyLayer();
    // The buttons at the right edge in the order the counts show them; the lines get the width left.
    void PlaceButtons();
    // The lines' boxes and the fonts that fit their texts into the width the buttons leave.
    void FitLines();
    // The shown button that takes a tap at the point, or null.
    Button* ButtonAt(const QPoint& point);

    std::shared_ptr<t_event_guids> event;
    EventItemRules::Counts counts;
    EventUploadRecords lastUpload;
    int itemHeight = 0;
    int textWidth = 0;
    bool linesFitted = false;
    Button* pressed = nullptr;
};
