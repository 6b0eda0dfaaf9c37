#include "events/ListBoxEvents.h"

#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/ActivityIndicator.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Prompts.h"
#include "results/ToolIcons.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <numeric>
#include <utility>

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);
constexpr int UploadWidth = 35;
constexpr int SummaryWidth = 50;
// The narrow upload image takes taps over a finger's width.
constexpr int MinTapWidth = 44;

// The summary button's face: three lines of a list.
QImage SummaryImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(DarkBlue, size / 10.0, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i <= 3; ++i)
        p.drawLine(QPointF(size * 0.2, size * i / 4.0), QPointF(size * 0.8, size * i / 4.0));
    p.end();
    return image;
}

// Drawn once: a day's list holds a row per scheduled event, each with both buttons. Kept as images,
// which outlive the application object safely.
const QIcon& SummaryIcon()
{
    static const QImage image = SummaryImage(28);
    static const QIcon icon(QPixmap::fromImage(image));
    return icon;
}

const QIcon& UploadIcon()
{
    static const QImage image = ToolIcons::UploadCloud(32, DarkBlue, Qt::white);
    static const QIcon icon(QPixmap::fromImage(image));
    return icon;
}

// A line's height as a one-line label in that font shows it.
int LineHeight(const QFont& font, const QMargins& margins)
{
    return qCeil(QFontMetricsF(font).height()) + margins.top() + margins.bottom();
}

QFont WithPointSize(QFont font, qreal size)
{
    font.setPointSizeF(size);
    return font;
}
} // namespace

TListBoxEvents::TListBoxEvents(QWidget* owner, const std::shared_ptr<t_event_guids>& event)
    : QWidget(owner)
    , event(event)
{
    if (event)
        Build();
}

TListBoxEvents::~TListBoxEvents() = default;

void TListBoxEvents::Build()
{
    setContentsMargins(0, 5, 0, 5);
    const QFont plain = font();
    QFont larger = plain;
    larger.setPointSizeF(plain.pointSizeF() * 1.2);
    QFont bold = larger;
    bold.setBold(true);

    const EventItemRules::Texts texts = EventItemRules::TextsOf(*event);
    LabelTitle = { texts.title, true, QMargins(5, 5, 5, 0), bold, {}, {} };
    LabelEventTime = { texts.eventTime, !texts.eventTime.isEmpty(), QMargins(10, 5, 5, 0), larger, {}, {} };
    LabelEventInfo = { texts.eventInfo, !texts.eventInfo.isEmpty(), QMargins(10, 5, 5, 0), plain, {}, {} };
    LabelInfo = { QStringLiteral("No results recorded"), true, QMargins(15, 0, 5, 5), plain, {}, {} };

    // The height is the lines' in the fonts they have before the counts set their sizes.
    itemHeight = LineHeight(LabelInfo.font, LabelInfo.margins) + 5;
    itemHeight += LineHeight(LabelTitle.font, LabelTitle.margins) + 5;
    for (const Line* line : { &LabelEventTime, &LabelEventInfo })
        if (line->shown)
            itemHeight += LineHeight(line->font, line->margins) + 5;

    const std::pair<Line*, qreal> sizes[]
        = { { &LabelTitle, 15 }, { &LabelEventTime, 15 }, { &LabelEventInfo, 12 }, { &LabelInfo, 12 } };
    for (const auto& [line, size] : sizes)
        line->font = WithPointSize(line->font, size);

    if (QXWeb) {
        ButtonUpload.enabled = !QXWeb->IsBusy();
        connect(QXWeb, &TQXWeb::BusyChanged, this, [this](bool busy) {
            ButtonUpload.enabled = !busy;
            update();
        });
    }
    UpdateCounts();
}

QSize TListBoxEvents::sizeHint() const
{
    // The list gives every row its own width; only the height is the row's to say.
    return QSize(0, itemHeight + 10);
}

QList<QRect> TListBoxEvents::TapAreas() const
{
    QList<QRect> areas;
    for (const Button* button : { &ButtonUpload, &ButtonSummary })
        if (button->shown && button->enabled)
            areas.append(button->area);
    return areas;
}

void TListBoxEvents::UpdateCounts()
{
    if (!event)
        return;
    counts = EventItemRules::CountsOf(*event);
    LabelInfo.text = counts.InfoText();
    ButtonUpload.shown = counts.UploadVisible();
    ButtonSummary.shown = counts.SummaryVisible();
    PlaceButtons();
    update();
}

void TListBoxEvents::PlaceButtons()
{
    const QRect content = contentsRect();
    int right = content.right() + 1;
    for (auto [button, width] :
        { std::pair { &ButtonSummary, SummaryWidth }, std::pair { &ButtonUpload, UploadWidth } }) {
        if (!button->shown)
            continue;
        right -= std::max(width, MinTapWidth);
        button->area = QRect(right, content.top(), std::max(width, MinTapWidth), content.height());
        button->face = QRect(0, 0, width, content.height());
        button->face.moveCenter(button->area.center());
    }
    textWidth = qMax(0, right - content.left());
    linesFitted = false;
}

void TListBoxEvents::FitLines()
{
    QList<Line*> lines;
    QList<int> heights;
    for (Line* line : { &LabelTitle, &LabelEventTime, &LabelEventInfo, &LabelInfo }) {
        if (!line->shown)
            continue;
        // Fitted to where it is drawn, inside its margins: the counts line's 20 pixels of them cut off
        // the end of "uploaded" beside the buttons of a narrow screen.
        line->fitted = UtilitiesUi::FontFittingWidth(
            line->font, line->text, textWidth - line->margins.left() - line->margins.right());
        lines.append(line);
        heights.append(LineHeight(line->fitted, line->margins));
    }
    // The sized lines may need more than the item's height: as a column of labels would, the tallest
    // give up a pixel each in turn.
    const QRect content = contentsRect();
    int excess = std::accumulate(heights.begin(), heights.end(), 0) - content.height();
    while (excess-- > 0 && !heights.isEmpty())
        --*std::max_element(heights.begin(), heights.end());
    int top = content.top();
    for (int i = 0; i < lines.size(); ++i) {
        Line* line = lines.at(i);
        // The counts line sits at the bottom; the others follow each other from the top.
        if (line == &LabelInfo)
            line->box = QRect(content.left(), content.bottom() + 1 - heights.at(i), textWidth, heights.at(i));
        else
            line->box = QRect(content.left(), top, textWidth, heights.at(i));
        top += heights.at(i);
    }
    linesFitted = true;
}

void TListBoxEvents::paintEvent(QPaintEvent*)
{
    if (!event)
        return;
    // Fitted here rather than at every resize: of a day's list only the rows in sight are painted.
    if (!linesFitted)
        FitLines();
    QPainter p(this);
    p.setPen(DarkBlue);
    for (const Line* line : { &LabelTitle, &LabelEventTime, &LabelEventInfo, &LabelInfo }) {
        if (!line->shown || line->text.isEmpty())
            continue;
        p.setFont(line->fitted);
        const QRect inside = line->box.marginsRemoved(line->margins);
        p.save();
        p.setClipRect(line->box);
        p.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line->text);
        p.restore();
    }
    const std::pair<const Button*, const QIcon*> buttons[]
        = { { &ButtonUpload, &UploadIcon() }, { &ButtonSummary, &SummaryIcon() } };
    for (const auto& [button, icon] : buttons)
        if (button->shown)
            icon->paint(&p, button->face, Qt::AlignCenter,
                button->enabled && isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void TListBoxEvents::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    PlaceButtons();
    PlaceBusyLayer();
}

TListBoxEvents::Button* TListBoxEvents::ButtonAt(const QPoint& point)
{
    for (Button* button : { &ButtonUpload, &ButtonSummary })
        if (button->shown && button->enabled && button->area.contains(point))
            return button;
    return nullptr;
}

void TListBoxEvents::mousePressEvent(QMouseEvent* e)
{
    pressed = e->button() == Qt::LeftButton ? ButtonAt(e->position().toPoint()) : nullptr;
    if (!pressed)
        e->ignore();
}

void TListBoxEvents::mouseReleaseEvent(QMouseEvent* e)
{
    Button* button = std::exchange(pressed, nullptr);
    if (!button) {
        e->ignore();
        return;
    }
    if (ButtonAt(e->position().toPoint()) != button)
        return;
    if (button == &ButtonUpload)
        UploadClick();
    else
        SummaryClick();
}

// Made at the row's first upload: a day's list holds a row per scheduled event, and most never upload
// from their row.
void TListBoxEvents::BuildBusyLayer()
{
    LayoutProgress = new QWidget(this);
    LayoutProgress->setObjectName(QStringLiteral("LayoutProgress"));
    PanelProgress = new QWidget(LayoutProgress);
    PanelProgress->setObjectName(QStringLiteral("PanelProgress"));
    PanelProgress->setAttribute(Qt::WA_StyledBackground);
    PanelProgress->setStyleSheet(QStringLiteral("#PanelProgress { background: rgba(128,128,128,128); }"));
    AniIndicator = new ActivityIndicator(LayoutProgress);
    AniIndicator->setObjectName(QStringLiteral("AniIndicator"));
    LayoutProgress->hide();
    PlaceBusyLayer();
}

void TListBoxEvents::PlaceBusyLayer()
{
    if (!LayoutProgress)
        return;
    LayoutProgress->setGeometry(rect());
    PanelProgress->setGeometry(LayoutProgress->rect());
    const QSize spinner = AniIndicator->sizeHint().isValid() ? AniIndicator->sizeHint() : QSize(32, 32);
    AniIndicator->setGeometry(
        QRect(QPoint(0, 0), spinner)
            .translated(rect().center() - QPoint(spinner.width() / 2, spinner.height() / 2)));
}

bool TListBoxEvents::Busy() const
{
    return LayoutProgress && !LayoutProgress->isHidden();
}

void TListBoxEvents::ShowBusy(bool busy)
{
    if (!LayoutProgress) {
        if (!busy)
            return;
        BuildBusyLayer();
    }
    AniIndicator->SetSpinning(busy);
    LayoutProgress->setVisible(busy);
    if (busy)
        LayoutProgress->raise();
}

bool TListBoxEvents::Upload()
{
    if (CanUpload && !CanUpload(this))
        return true;
    // A second start while this item or another operation is under way.
    if (!event || Busy() || !QXWeb || QXWeb->IsBusy())
        return false;
    ShowBusy(true);
    lastUpload = {};
    if (!QXWeb->Reauthenticate()) {
        Prompts::ShowMessage(QStringLiteral("Check user credentials"));
        ShowBusy(false);
        return false;
    }
    std::shared_ptr<TQXFile::ResultList> results;
    if (QXFile->HasEventResultsFor(event->eventGuid))
        results = QXFile->LoadEventResultsFor(event->eventGuid);
    if (results) {
        lastUpload.records
            = EventItemRules::BuildUploadRecords(*event, *results, QXData->currentSettings.current_date);
        lastUpload.results.push_back(results);
    }
    QXWeb->progress = UploadProgress;
    const bool uploaded
        = QXWeb->UploadResults(lastUpload.records, TUtilities::IsHighJumpEvent(event->eventType));
    QXWeb->progress = nullptr;
    if (uploaded)
        EventItemRules::ExchangeIdentifiers(lastUpload.records);
    // Also after a failure: the batches accepted before it hold the service's identifiers and marks, which
    // a later save would otherwise lose, so they would be sent and added twice.
    if (results
        && !QXFile->SaveEventResults(
            event->eventType, event->heatType, event->age, event->gender, results.get()))
        Prompts::ShowMessage(QXFile->LastError());
    UpdateCounts();
    if (Uploaded)
        Uploaded(this);
    ShowBusy(false);
    return uploaded;
}

void TListBoxEvents::UploadClick()
{
    Upload();
}

void TListBoxEvents::SummaryClick()
{
    if (OnSummary)
        OnSummary(this);
}
