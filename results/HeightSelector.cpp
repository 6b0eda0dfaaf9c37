/*
 * Shows an overlay in which a height is picked on a vertical scale or stepped with four buttons,
 * then handed to a callback on confirmation. The value and its y position on the bar are kept as a
 * pair: dragging derives the value from y, while SetValue and the layout derive y from the value.
 * The scale needs its limits from ShowHeightSelector and its pixel range from LayoutHeightSelector
 * before either conversion makes sense. The track bar only paints this state and forwards pointer
 * input, and a single-shot timer repeats a held step button.
 */
#include "results/HeightSelector.h"

#include "widgets/Animate.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
// These two colours also appear as #15639C and #BEE0EA in the style sheet of the constructor, so a
// change has to be made in both places.
const QColor DarkBlue(0x15, 0x63, 0x9C);
const QColor LightBlue(0xBE, 0xE0, 0xEA);
// Same order as the button texts in the constructor; the two arrays are paired by index.
constexpr double Steps[4] = { 0.1, 0.01, -0.01, -0.1 };
constexpr int BarWidth = 30;
// Room above and below the bar for the value labels. They are 30 pixels high and centred on the
// pointer, so at the top end, y = 15, they start exactly at 0 and are not cut off.
constexpr int BarMargin = 15;

QString Metres(double value)
{
    return Heights::HeightText(value) + QLatin1Char('m');
}

// The tick on the confirm button.
QIcon TickIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DarkBlue);
    painter.drawEllipse(QRectF(2, 2, 44, 44));
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({ QPointF(13, 25), QPointF(21, 33), QPointF(35, 16) }));
    return QIcon(pixmap);
}
} // namespace

// The scale bar with the chosen height: a pointer at each side of the bar, a line across it and the value
// on both sides. Pointer input goes to the selector.
class TrackBar : public QWidget {
public:
    TrackBar(QWidget* parent, HeightSelector* owner)
        : QWidget(parent)
        , selector(owner)
    {
    }

    // Used both for painting and for the scale in LayoutHeightSelector, which keeps the drawn bar
    // and the value conversion in agreement. A widget 310 wide puts the bar from x = 140 to 170.
    QRectF BarRect() const
    {
        return { (width() - BarWidth) / 2.0, static_cast<qreal>(BarMargin), static_cast<qreal>(BarWidth),
            std::max(0.0, height() - 2.0 * BarMargin) };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar = BarRect();
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, DarkBlue);
        fill.setColorAt(1, LightBlue);
        p.setPen(QPen(DarkBlue, 1));
        p.setBrush(fill);
        p.drawRoundedRect(bar, BarWidth / 2.0, BarWidth / 2.0);

        // Already in this widget's coordinates, as the scale is taken from BarRect and the mouse
        // handlers pass local positions.
        const qreal y = selector->Y();
        p.setPen(QPen(DarkBlue, 2));
        p.drawLine(QPointF(bar.left() - 12, y), QPointF(bar.right() + 12, y));
        p.setPen(Qt::NoPen);
        p.setBrush(DarkBlue);
        p.drawPolygon(QPolygonF({ QPointF(bar.left() - 22, y - 9), QPointF(bar.left() - 4, y),
            QPointF(bar.left() - 22, y + 9) }));
        p.drawPolygon(QPolygonF({ QPointF(bar.right() + 22, y - 9), QPointF(bar.right() + 4, y),
            QPointF(bar.right() + 22, y + 9) }));

        QFont font = p.font();
        font.setPixelSize(18);
        font.setBold(true);
        const QString text = selector->ValueText();
        // Fitted: the labels give way to a narrow bar area rather than overlap the pointers.
        const qreal room = bar.left() - 26;
        // Shrinks by one pixel at a time and stops at 8, even if the text is still too wide, so
        // that it stays readable and the loop ends.
        while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(text) > room)
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.setPen(DarkBlue);
        p.drawText(QRectF(0, y - 15, room, 30), Qt::AlignRight | Qt::AlignVCenter, text);
        p.drawText(QRectF(bar.right() + 26, y - 15, room, 30), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            selector->LayoutTrackBarMouseDown(event->position().y());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        selector->LayoutTrackBarMouseMove(event->position().y());
    }
    // The release of whichever button ends the drag, though only the left one can start it.
    void mouseReleaseEvent(QMouseEvent*) override { selector->LayoutTrackBarMouseUp(); }
    void leaveEvent(QEvent*) override { selector->LayoutTrackBarMouseLeave(); }

private:
    HeightSelector* selector;
};

// On Windows draggable is false: presses and moves on the bar leave the height alone, and it is
// changed by the step buttons only.
HeightSelector::HeightSelector(QWidget* parent)
    : QWidget(parent)
#ifdef Q_OS_WIN
    , draggable(false)
#else
    , draggable(true)
#endif
{
    setObjectName(QStringLiteral("LayoutHeightSelection"));
    // A QWidget subclass does not paint a style sheet background without this attribute, and the
    // dimmed backdrop would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#LayoutHeightSelection { background: rgba(0,0,0,128); }"
                                 "#HeightSelectionBox { background: white; border-radius: 8px; }"
                                 "QLabel { color: #15639C; }"
                                 "QPushButton { background: white; color: #15639C; border: 1px solid #15639C;"
                                 " border-radius: 5px; font-size: 16px; }"
                                 "QPushButton:pressed { background: #BEE0EA; }"
                                 "#ButtonConfirm { border: none; }"));
    box = new QWidget(this);
    box->setObjectName(QStringLiteral("HeightSelectionBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    labelTitle = new QLabel(box);
    labelTitle->setAlignment(Qt::AlignCenter);
    labelTitle->setWordWrap(true);
    QFont title = labelTitle->font();
    title.setPixelSize(18);
    title.setBold(true);
    labelTitle->setFont(title);
    labelMaxHeight = new QLabel(box);
    labelMinHeight = new QLabel(box);
    for (QLabel* l : { labelMaxHeight, labelMinHeight })
        l->setAlignment(Qt::AlignCenter);
    trackBar = new TrackBar(box, this);
    layoutHeightTuning = new QWidget(box);
    // The minus is U+2212, which is outside Latin-1, hence the conversion with fromUtf8 below.
    const char* const texts[4] = { "+0.1", "+0.01", "\u22120.01", "\u22120.1" };
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(texts[i]), layoutHeightTuning);
        button->setFocusPolicy(Qt::NoFocus);
        const double step = Steps[i];
        // Bound to pressed and not clicked: the first step comes as the button goes down, and
        // holding it can repeat the step until the release.
        connect(button, &QPushButton::pressed, this, [this, step] { ButtonFineTuneMouseDown(step); });
        // A held button that the pointer leaves is released as well.
        connect(button, &QPushButton::released, this, &HeightSelector::ButtonFineTuneMouseUp);
        fineTuneButtons[i] = button;
    }
    buttonCancel = new QPushButton(QStringLiteral("Cancel"), box);
    buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttonConfirm = new QPushButton(box);
    buttonConfirm->setObjectName(QStringLiteral("ButtonConfirm"));
    buttonConfirm->setIcon(TickIcon());
    buttonConfirm->setIconSize(QSize(48, 48));
    buttonConfirm->setToolTip(QStringLiteral("Confirm"));
    for (QPushButton* b : { buttonCancel, buttonConfirm })
        b->setFocusPolicy(Qt::NoFocus);
    connect(buttonCancel, &QPushButton::clicked, this, &HeightSelector::ButtonCancelClick);
    connect(buttonConfirm, &QPushButton::clicked, this, &HeightSelector::ButtonConfirmClick);

    timerFineTune = new QTimer(this);
    // Fires once per start. Each tick sets the next wait itself, so the pace can change while a
    // button is held.
    timerFineTune->setSingleShot(true);
    connect(timerFineTune, &QTimer::timeout, this, &HeightSelector::TimerFineTuneTimer);
    // An explicit hide keeps the selector from appearing together with its parent;
    // ShowHeightSelector brings it up.
    hide();
}

// Can be called while the selector is already open: the new title, limits and value take over, and
// an earlier callback is dropped without being called.
void HeightSelector::ShowHeightSelector(
    const QString& title, double min, double max, double current, std::function<void(double)> confirm)
{
    selectorConfirm = std::move(confirm);
    scale.limits = { min, max };
    labelTitle->setText(title);
    labelMinHeight->setText(QStringLiteral("Minimum: ") + Metres(min));
    labelMaxHeight->setText(QStringLiteral("Maximum: ") + Metres(max));
    // Ends a drag or a held step left from an earlier opening; a pending tick would otherwise
    // change the new value.
    trackDragging = false;
    fineTune.Release();
    timerFineTune->stop();
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // Comes before SetValue, which needs the bar's current top and height to place the pointer.
    LayoutHeightSelector();
    SetValue(current);
    if (isHidden() || !Animate::FadeShown(this))
        Animate::Fade(this, true, 300);
    LayoutHeightSelector();
}

void HeightSelector::ShowHeightSelectorFromMin(
    const QString& title, double min, double max, std::function<void(double)> confirm)
{
    ShowHeightSelector(title, min, max, min, std::move(confirm));
}

// ShowHeightSelector does not touch the button, so it stays hidden until Close arranges for it to
// return.
void HeightSelector::HideCancel()
{
    buttonCancel->hide();
}

bool HeightSelector::Shown() const
{
    return Animate::FadeShown(this);
}

// Asks for the button's own hidden flag, not its visibility, so the answer does not depend on
// whether the selector is on screen.
bool HeightSelector::CancelShown() const
{
    return !buttonCancel->isHidden();
}

QString HeightSelector::Title() const
{
    return labelTitle->text();
}
QString HeightSelector::MinText() const
{
    return labelMinHeight->text();
}
QString HeightSelector::MaxText() const
{
    return labelMaxHeight->text();
}
QString HeightSelector::ValueText() const
{
    return Metres(selectorValue);
}

// The way in for a value that does not come from a drag. It is clamped to the limits first, then
// turned into y, so the painted pointer and ValueText agree.
void HeightSelector::SetValue(double value)
{
    selectorValue = scale.ClampValue(value);
    selectorY = scale.ClampY(scale.YOfValue(selectorValue));
    trackBar->update();
}

// Leaves selectorValue and selectorConfirm alone; the confirm handler still needs both after
// closing, and the cancel handler clears the callback itself.
void HeightSelector::Close()
{
    fineTune.Release();
    timerFineTune->stop();
    trackDragging = false;
    // The first height is confirmed without Cancel; every later opening offers it again.
    Animate::Fade(this, false, 300, [this] { buttonCancel->show(); });
}

// The callback is discarded, so the caller hears nothing of a cancelled choice.
void HeightSelector::ButtonCancelClick()
{
    selectorConfirm = nullptr;
    Close();
}

void HeightSelector::ButtonConfirmClick()
{
    // A click that arrives when the selector no longer counts as shown is ignored.
    if (!Shown())
        return;
    Close();
    // The callback is taken out of the member and run last, after Close. It may therefore open the
    // selector again for another height: neither its new callback nor the new opening is undone
    // afterwards. An empty callback just closes.
    if (auto confirm = std::exchange(selectorConfirm, nullptr))
        confirm(selectorValue);
}

void HeightSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutHeightSelector();
}

// Places everything from the current size and can be repeated freely, since the chosen value is
// kept and only its y is recomputed. At 1000 by 800 the box is 400 by 760 at (300, 20). Below the
// minimum of 200 by 300 the box keeps that size and reaches past the edges, still centred.
void HeightSelector::LayoutHeightSelector()
{
    const int w = width();
    const int h = height();
    const int bw = std::max(200, std::min(400, w - 20));
    const int bh = std::max(300, h - 40);
    box->setGeometry((w - bw) / 2, (h - bh) / 2, bw, bh);
    labelTitle->setGeometry(10, 10, bw - 20, 50);
    labelMaxHeight->setGeometry(0, 65, bw, 20);
    const int trackTop = 90;
    const int trackBottom = bh - 95;
    labelMinHeight->setGeometry(0, trackBottom + 5, bw, 20);
    constexpr int TuneWidth = 70;
    trackBar->setGeometry(TuneWidth + 10, trackTop, bw - TuneWidth - 20, std::max(0, trackBottom - trackTop));
    // A quarter of the height, but at least 120. At a height of 800 this gives 200, so each of the
    // four buttons has a 50 pixel slot and is 46 high, with a gap of 4 between them.
    const int tuneHeight = std::max(120, h / 4);
    layoutHeightTuning->setGeometry(
        10, trackTop + (trackBottom - trackTop - tuneHeight) / 2, TuneWidth, tuneHeight);
    const int buttonHeight = tuneHeight / 4;
    for (int i = 0; i < 4; ++i)
        fineTuneButtons[i]->setGeometry(0, i * buttonHeight + 2, TuneWidth, buttonHeight - 4);
    buttonCancel->setGeometry(15, bh - 65, 110, 50);
    buttonConfirm->setGeometry(bw - 75, bh - 70, 60, 60);

    // Read after trackBar has its new geometry, because BarRect depends on it. With an old scale
    // the pointer would be drawn at the wrong height for the value.
    const QRectF bar = trackBar->BarRect();
    scale.top = bar.top();
    scale.height = bar.height();
    selectorY = scale.ClampY(scale.YOfValue(selectorValue));
    trackBar->update();
}

// The press itself counts as a move, so the pointer jumps to the pressed spot without waiting for
// a drag.
void HeightSelector::LayoutTrackBarMouseDown(double y)
{
    trackDragging = true;
    LayoutTrackBarMouseMove(y);
}

void HeightSelector::LayoutTrackBarMouseMove(double y)
{
    if (!trackDragging || !draggable)
        return;
    // Clamped before the conversion: a drag beyond an end of the bar stays at that end. The
    // pointer keeps the position of the drag and is not recalculated from the resulting value.
    selectorY = scale.ClampY(y);
    selectorValue = scale.ValueAtY(selectorY);
    trackBar->update();
}

void HeightSelector::LayoutTrackBarMouseUp()
{
    trackDragging = false;
}

// Leaving the bar ends the drag for good; coming back has no effect until the next press.
void HeightSelector::LayoutTrackBarMouseLeave()
{
    trackDragging = false;
}

void HeightSelector::ButtonFineTuneMouseDown(double step)
{
    // Cancels a tick still pending from an earlier press, so two repeats cannot overlap.
    timerFineTune->stop();
    const int interval = fineTune.Press(step, selectorValue, scale.limits);
    // Passes the value through the clamp and moves the pointer to it, as Press knows nothing of
    // the bar.
    SetValue(selectorValue);
    // A positive interval is the wait in milliseconds before the first repeat; otherwise the press
    // remains a single step.
    if (interval > 0)
        timerFineTune->start(interval);
}

// Both are needed: Release ends the held step, and stopping the timer removes the tick already
// scheduled.
void HeightSelector::ButtonFineTuneMouseUp()
{
    fineTune.Release();
    timerFineTune->stop();
}

// One repeat of the held step. Tick returns the wait for the next one, and a result of zero or
// less ends the chain because the timer is not started again.
void HeightSelector::TimerFineTuneTimer()
{
    timerFineTune->stop();
    const int interval = fineTune.Tick(selectorValue, scale.limits);
    SetValue(selectorValue);
    if (interval > 0)
        timerFineTune->start(interval);
}
