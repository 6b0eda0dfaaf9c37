/*
 * Builds the list of upload outcomes and the panel around it, with its title, legends and close
 * button. Filling turns each usable record into a row widget whose labels are placed by hand, not
 * by a layout. Layout finds those labels again by object name, so the names given at creation and
 * those looked up must stay the same. The panel filters the events of the list's viewport to place
 * the rows again when its width changes, and refits the legends after a fill or its own resize.
 * Closing is only signalled: the panel does not hide itself.
 */
#include "service/ui/UploadStatusList.h"

#include "model/DataForm.h"
#include "model/Result.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/ui/TouchScrolling.h"
#include "service/UploadStatus.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int IdLeft = 8;
constexpr int IdWidth = 64;
// Each column starts 4 after the end of the one before: AG at 8 + 64 + 4 = 76, the name at 76 + 48
// + 4 = 128.
constexpr int AgLeft = IdLeft + IdWidth + 4;
constexpr int AgWidth = 48;
constexpr int NameLeft = AgLeft + AgWidth + 4;
constexpr int RightMargin = 8;

const QColor DarkBlue(0x15, 0x63, 0x9C);

QLabel* NewText(QWidget* row, const char* name, const QString& text)
{
    auto* label = new QLabel(text, row);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DarkBlue);
    label->setPalette(palette);
    return label;
}

QLabel* NewPicture(QWidget* parent, const QImage& image, const char* name = nullptr)
{
    auto* picture = new QLabel(parent);
    if (name)
        picture->setObjectName(QLatin1String(name));
    picture->setFixedSize(UploadStatusUi::PictureSize, UploadStatusUi::PictureSize);
    picture->setPixmap(
        QPixmap::fromImage(image.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return picture;
}
} // namespace

void UploadStatusUi::FillUploadStatusList(QListWidget* view, const RecordList<t_record_upload_data>& records)
{
    view->clear();
    for (const auto& entry : records) {
        const std::shared_ptr<t_record_upload_data>& record = entry.second;
        // A record without a result, or below without a known member, gets no row, so the list can
        // be shorter than the records or even empty.
        if (!record || !record->sourceResult)
            continue;
        const auto member = QXData->GetMember(record->sourceResult->memberGuid);
        if (!member)
            continue;
        // Made without a parent: setItemWidget below hands the row to the list, which then owns
        // it.
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("UploadStatusRow"));
        // The list's viewport would otherwise hand its own text colour down to the row.
        row->setStyleSheet(QStringLiteral("QLabel { color: #15639C; }"));
        NewText(row, "ID", member->memberID);
        NewText(row, "AG", member->ageGroup + member->gender);
        NewText(row, "Name", member->firstname + QLatin1Char(' ') + member->surname);
        const UploadStatus status = UploadStatusRules::StatusOf(*record);
        QLabel* picture = NewPicture(row, UploadStatusRules::Picture(status), "Status");
        // The tool tip leaves out the first two characters of the legend, so a legend has to begin
        // with two that can be dropped.
        picture->setToolTip(UploadStatusRules::Legend(status).mid(2));
        picture->setProperty("uploadStatus", static_cast<int>(status));
        auto* item = new QListWidgetItem(view);
        // Only the height counts here; the row's width comes from the viewport at layout.
        item->setSizeHint(QSize(0, RowHeight));
        view->setItemWidget(item, row);
        // Has to follow setItemWidget, since the layout gets the row from the item and returns
        // early without one.
        LayoutUploadStatusItem(view, item);
    }
}

void UploadStatusUi::LayoutUploadStatusItem(QListWidget* view, QListWidgetItem* item)
{
    QWidget* row = view->itemWidget(item);
    if (!row)
        return;
    // The viewport's width leaves out a visible vertical scroll bar, so the picture is not placed
    // beneath it.
    const int width = view->viewport()->width();
    row->resize(width, RowHeight);
    auto* id = row->findChild<QLabel*>(QStringLiteral("ID"));
    auto* ag = row->findChild<QLabel*>(QStringLiteral("AG"));
    auto* name = row->findChild<QLabel*>(QStringLiteral("Name"));
    auto* status = row->findChild<QLabel*>(QStringLiteral("Status"));
    if (!id || !ag || !name || !status)
        return;
    // With a viewport 400 wide the picture starts at 400 - 8 - 30 = 362, and the name gets 362 - 4
    // - 128 = 230.
    const int statusLeft = width - RightMargin - status->width();
    status->move(statusLeft, (RowHeight - status->height()) / 2);
    id->setGeometry(IdLeft, 0, IdWidth, RowHeight);
    ag->setGeometry(AgLeft, 0, AgWidth, RowHeight);
    // Below a viewport width of 170 nothing is left for the name; the limit keeps its width from
    // going negative.
    name->setGeometry(NameLeft, 0, qMax(0, statusLeft - 4 - NameLeft), RowHeight);
    // Fitting depends on the label's width, so it comes after all geometry is set.
    UtilitiesUi::FitListItemText(name);
    UtilitiesUi::FitListItemText(id);
    UtilitiesUi::FitListItemText(ag);
}

void UploadStatusUi::LayoutUploadStatusItems(QListWidget* view)
{
    for (int i = 0; i < view->count(); ++i)
        LayoutUploadStatusItem(view, view->item(i));
}

namespace {
// The close control: a white circle with a dark blue ring and cross, drawn so it needs no glyph.
class CloseCircle : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The margin leaves room for the pen, half of which falls outside the circle: a 44 wide
        // button gives a circle of 40 starting at 2, and the ring reaches out to 0.5 from the
        // edge. The cross arms are then 8 each way.
        const qreal side = std::min(width(), height()) - 4;
        const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
        p.setPen(QPen(DarkBlue, 3));
        p.setBrush(isDown() ? QColor(0xBE, 0xE0, 0xEA) : QColor(Qt::white));
        p.drawEllipse(circle);
        const qreal arm = side * 0.2;
        p.setPen(QPen(DarkBlue, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(circle.center() + QPointF(-arm, -arm), circle.center() + QPointF(arm, arm));
        p.drawLine(circle.center() + QPointF(-arm, arm), circle.center() + QPointF(arm, -arm));
    }
};
} // namespace

UploadStatusPanel::UploadStatusPanel(QWidget* parent, const QList<UploadStatus>& order)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LayoutUploadStatus"));
    auto* layout = new QVBoxLayout(this);
    // Inside the 10 wide border.
    layout->setContentsMargins(22, 18, 22, 22);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Upload Status"), this);
    title->setObjectName(QStringLiteral("LabelUploadStatusTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    closeButton = new CloseCircle(this);
    closeButton->setObjectName(QStringLiteral("LayoutSubUploadStatusClose"));
    closeButton->setFixedSize(44, 44);
    connect(closeButton, &QPushButton::clicked, this, &UploadStatusPanel::closeClicked);
    setFocusPolicy(Qt::StrongFocus);
    header->addWidget(closeButton);
    layout->addLayout(header);

    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("ListViewUploadStatus"));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setAlternatingRowColors(true);
    QPalette rows = list->palette();
    rows.setColor(QPalette::Base, Qt::white);
    rows.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF3, 0xF3));
    list->setPalette(rows);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TouchScrolling::FollowFinger(list);
    // Watches the viewport and not the list, because a scroll bar that comes or goes changes the
    // viewport's width alone.
    list->viewport()->installEventFilter(this);
    layout->addWidget(list, 1);

    auto* legends = new QGridLayout;
    legends->setHorizontalSpacing(8);
    legends->setVerticalSpacing(2);
    int line = 0;
    for (const UploadStatus status : order) {
        legends->addWidget(NewPicture(this, UploadStatusRules::Picture(status)), line, 0);
        auto* legend = NewText(this, "Legend", UploadStatusRules::Legend(status));
        // The text's own width is ignored, so a long legend cannot widen the panel and the label
        // takes the column's width, to which FitLegends then fits it.
        legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        legends->addWidget(legend, line, 1);
        ++line;
    }
    legends->setColumnStretch(1, 1);
    layout->addLayout(legends);
    UtilitiesUi::ApplyLabelTheme(this);
}

bool UploadStatusPanel::Fill(const RecordList<t_record_upload_data>& records)
{
    UploadStatusUi::FillUploadStatusList(list, records);
    FitLegends();
    // Counts rows, not records: records that were all skipped give false too.
    return list->count() > 0;
}

void UploadStatusPanel::FitLegends()
{
    // Applies any pending layout first; otherwise the legends would be fitted to outdated widths.
    layout()->activate();
    const QList<QLabel*> legends = findChildren<QLabel*>(QStringLiteral("Legend"));
    qreal size = LegendPointSize;
    for (QLabel* legend : legends) {
        QFont font = legend->font();
        // Starts from the full size each time, so text that was shrunk in a narrow panel can grow
        // again in a wider one.
        font.setPointSizeF(LegendPointSize);
        legend->setFont(font);
        UtilitiesUi::FitTextToWidth(legend);
        // Keeps the smallest fitted size: legends that fit at 11, 9 and 10 are all set to 9.
        size = qMin(size, legend->font().pointSizeF());
    }
    // One size for all, so the longest legend sets it.
    for (QLabel* legend : legends) {
        QFont font = legend->font();
        font.setPointSizeF(size);
        legend->setFont(font);
    }
}

// Escape closes the panel as its close button does.
void UploadStatusPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit closeClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UploadStatusPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes the keyboard focus on showing, so that Escape reaches keyPressEvent without a click
    // first.
    setFocus(Qt::OtherFocusReason);
}

void UploadStatusPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitLegends();
}

bool UploadStatusPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport has its new size when this event arrives. The event is passed on afterwards, so
    // the list still handles the resize itself.
    if (watched == list->viewport() && event->type() == QEvent::Resize)
        UploadStatusUi::LayoutUploadStatusItems(list);
    return QWidget::eventFilter(watched, event);
}

void UploadStatusPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(DarkBlue, 10));
    p.setBrush(Qt::white);
    // The pen is centred on the outline, so moving it in by half of 10 keeps the whole border
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 20, 20);
}
