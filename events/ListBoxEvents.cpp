#include "events/ListBoxEvents.h"

#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "model/ui/ActivityIndicator.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Prompts.h"
#include "results/ToolIcons.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);

QLabel* NewItemLabel(QWidget* parent, const char* name, QMargins margins)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(false);
    label->setContentsMargins(margins);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DarkBlue);
    label->setPalette(palette);
    return label;
}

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
QIcon SummaryIcon()
{
    static const QImage image = SummaryImage(28);
    return QIcon(QPixmap::fromImage(image));
}

QIcon UploadIcon()
{
    static const QImage image = ToolIcons::UploadCloud(32, DarkBlue, Qt::white);
    return QIcon(QPixmap::fromImage(image));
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
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    LayoutLabels = new QWidget(this);
    LayoutLabels->setObjectName(QStringLiteral("LayoutLabels"));
    auto* labels = new QVBoxLayout(LayoutLabels);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(0);
    LabelInfo = NewItemLabel(LayoutLabels, "LabelInfo", QMargins(15, 0, 5, 5));
    LabelInfo->setText(QStringLiteral("No results recorded"));
    LabelTitle = NewItemLabel(LayoutLabels, "LabelTitle", QMargins(5, 5, 5, 0));
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    LabelTitle->setFont(bold);
    LabelEventTime = NewItemLabel(LayoutLabels, "LabelEventTime", QMargins(10, 5, 5, 0));
    UtilitiesUi::SetFontSize(LabelEventTime, LabelEventTime->font().pointSizeF() * 1.2);
    LabelEventInfo = NewItemLabel(LayoutLabels, "LabelEventInfo", QMargins(10, 5, 5, 0));

    const EventItemRules::Texts texts = EventItemRules::TextsOf(*event);
    LabelTitle->setText(texts.title);
    LabelEventTime->setText(texts.eventTime);
    LabelEventTime->setVisible(!texts.eventTime.isEmpty());
    LabelEventInfo->setText(texts.eventInfo);
    LabelEventInfo->setVisible(!texts.eventInfo.isEmpty());
    labels->addWidget(LabelTitle);
    labels->addWidget(LabelEventTime);
    labels->addWidget(LabelEventInfo);
    labels->addStretch(1);
    labels->addWidget(LabelInfo);

    itemHeight = LabelInfo->sizeHint().height() + 5;
    itemHeight += LabelTitle->sizeHint().height() + 5;
    for (QLabel* line : { LabelEventTime, LabelEventInfo })
        if (!line->isHidden())
            itemHeight += line->sizeHint().height() + 5;

    ButtonUpload = new QPushButton(this);
    ButtonUpload->setObjectName(QStringLiteral("ButtonUpload"));
    ButtonUpload->setFlat(true);
    ButtonUpload->setFocusPolicy(Qt::NoFocus);
    ButtonUpload->setIcon(UploadIcon());
    ButtonUpload->setIconSize(QSize(32, 32));
    ButtonUpload->setFixedWidth(35);
    ButtonSummary = new QPushButton(this);
    ButtonSummary->setObjectName(QStringLiteral("ButtonSummary"));
    ButtonSummary->setProperty("style", QStringLiteral("drawertoolbutton"));
    ButtonSummary->setFlat(true);
    ButtonSummary->setFocusPolicy(Qt::NoFocus);
    ButtonSummary->setIcon(SummaryIcon());
    ButtonSummary->setIconSize(QSize(28, 28));
    ButtonSummary->setFixedWidth(50);
    row->addWidget(LayoutLabels, 1);
    row->addWidget(ButtonUpload);
    row->addWidget(ButtonSummary);
    connect(ButtonUpload, &QPushButton::clicked, this, &TListBoxEvents::UploadClick);
    connect(ButtonSummary, &QPushButton::clicked, this, &TListBoxEvents::SummaryClick);

    ButtonUpload->hide();
    ButtonUpload->raise();

    if (QXWeb) {
        ButtonUpload->setEnabled(!QXWeb->IsBusy());
        connect(QXWeb, &TQXWeb::BusyChanged, ButtonUpload,
            [this](bool busy) { ButtonUpload->setEnabled(!busy); });
    }
    UpdateCounts();
}

QSize TListBoxEvents::sizeHint() const
{
    // The list gives every row its own width; only the height is the row's to say.
    return QSize(0, itemHeight + 10);
}

void TListBoxEvents::UpdateCounts()
{
    if (!event || !LabelInfo)
        return;
    counts = EventItemRules::CountsOf(*event);
    LabelInfo->setText(counts.InfoText());
    ButtonUpload->setVisible(counts.UploadVisible());
    ButtonSummary->setVisible(counts.SummaryVisible());
    FitTexts();
}

void TListBoxEvents::FitTexts()
{
    const std::pair<QLabel*, qreal> sizes[]
        = { { LabelTitle, 15 }, { LabelEventTime, 15 }, { LabelEventInfo, 12 }, { LabelInfo, 12 } };
    for (const auto& [label, size] : sizes) {
        UtilitiesUi::SetFontSize(label, size);
        // Before its layout has placed it a label has no width of its own to fit to; the row's resize
        // fits it once it has one.
        if (label->testAttribute(Qt::WA_Resized) && label->width() > 0)
            UtilitiesUi::FitTextToWidth(label);
    }
}

void TListBoxEvents::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!LabelInfo)
        return;
    PlaceBusyLayer();
    FitTexts();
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
