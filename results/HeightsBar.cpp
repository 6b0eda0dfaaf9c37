/*
 * Builds the strip with two buttons beside a scrollable height list, and switches it between
 * hidden, growing and full height. LayoutForFormHeight chooses the full height, which GrowIn then
 * animates towards, so it should run before the growth starts. The grow pointer is shared: it
 * tells the layout whether an animation currently owns the widget's height.
 */
#include "results/HeightsBar.h"

#include "results/ListBoxHeights.h"
#include "widgets/Animate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVariantAnimation>

namespace {
const QColor DarkBlue(0x15, 0x63, 0x9C);

// The add button's plus and the edit toggle's pencil, drawn so that they need no font glyph.
QIcon BarIcon(bool plus)
{
    constexpr int Size = 32;
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DarkBlue, 3, Qt::SolidLine, Qt::RoundCap));
    if (plus) {
        painter.drawLine(QPointF(16, 6), QPointF(16, 26));
        painter.drawLine(QPointF(6, 16), QPointF(26, 16));
    } else {
        // Moving the origin to the centre first lets the pencil be drawn upright around (0, 0) and
        // tilted as a whole by the rotation.
        painter.translate(16, 16);
        painter.rotate(45);
        painter.setPen(QPen(DarkBlue, 2));
        painter.drawRect(QRectF(-3.5, -12, 7, 18));
        painter.setBrush(DarkBlue);
        painter.drawPolygon(QPolygonF({ QPointF(-3.5, 6), QPointF(3.5, 6), QPointF(0, 12) }));
    }
    return QIcon(pixmap);
}
} // namespace

HeightsBar::HeightsBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LayoutHeights"));
    // A QWidget subclass paints its style sheet background only with this attribute; the sheet
    // finds the widget by the object name set above.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#LayoutHeights { background: white; border-bottom: 1px solid #BEE0EA; }"
                       "QPushButton { background: white; border: 1px solid #15639C; border-radius: 4px; }"
                       "QPushButton:checked { background: #BEE0EA; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buttonColumn = new QWidget(this);
    buttonAddHeight = new QPushButton(buttonColumn);
    buttonAddHeight->setObjectName(QStringLiteral("ButtonAddHeight"));
    buttonAddHeight->setIcon(BarIcon(true));
    buttonAddHeight->setToolTip(QStringLiteral("Add height"));
    buttonEditHeight = new QPushButton(buttonColumn);
    buttonEditHeight->setObjectName(QStringLiteral("ButtonEditHeight"));
    buttonEditHeight->setIcon(BarIcon(false));
    buttonEditHeight->setToolTip(QStringLiteral("Edit heights"));
    buttonEditHeight->setCheckable(true);
    // Clicking these buttons must not take the keyboard focus from the widget that has it.
    for (QPushButton* b : { buttonAddHeight, buttonEditHeight })
        b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(buttonColumn);

    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    list = new HeightList;
    list->setObjectName(QStringLiteral("ListBoxHeights"));
    // The list was created without a parent; setWidget hands its ownership to the scroll area.
    scroll->setWidget(list);
    QScroller::grabGesture(scroll->viewport(), QScroller::TouchGesture);
    row->addWidget(scroll, 1);
    Collapse();
}

void HeightsBar::LayoutForFormHeight(int height)
{
    fullHeight = height >= 800 ? 100 : 50;
    // Each button is at least a finger's 44 px each way.
    if (fullHeight == 100) {
        buttonColumn->setFixedWidth(50);
        buttonAddHeight->setGeometry(0, 0, 50, 56);
        buttonEditHeight->setGeometry(0, 56, 50, fullHeight - 56);
    } else {
        buttonColumn->setFixedWidth(88);
        buttonAddHeight->setGeometry(0, 0, 44, fullHeight);
        buttonEditHeight->setGeometry(44, 0, 44, fullHeight);
    }
    for (QPushButton* b : { buttonAddHeight, buttonEditHeight })
        b->setIconSize(QSize(24, 24));
    // During a growth the animation sets the height, so a new full height is left to its finishing
    // callback, which reads fullHeight again.
    if (Shown() && !grow)
        setFixedHeight(fullHeight);
}

void HeightsBar::Collapse()
{
    // Stopped before the height is reset, so that a running tween cannot open the strip again.
    Animate::Stop(grow);
    setFixedHeight(0);
    hide();
}

void HeightsBar::GrowIn()
{
    Animate::Stop(grow);
    show();
    // Starts from the present height, so a restart does not jump to 0. The elastic curve
    // overshoots its target, and the finishing callback settles on the exact height.
    grow = Animate::Tween(
        this, height(), fullHeight, 1500, QEasingCurve::OutElastic,
        [this](qreal value) { setFixedHeight(std::max(0, qRound(value))); },
        [this] { setFixedHeight(fullHeight); });
}

bool HeightsBar::SettleGrowth()
{
    return Animate::Complete(grow);
}

void HeightsBar::ScrollToItem(int index)
{
    // At gives null for an index outside the list, which then scrolls nothing.
    if (TListBoxHeights* item = list->At(index))
        scroll->ensureWidgetVisible(item, 0, 0);
}
