/*
 * Makes combo box rows, check boxes and radio buttons at least 44 px high for a finger. A delegate
 * raises the row height while an event filter corrects the popup's geometry each time it is shown.
 * The check box measures and paints its wrapped caption through one shared rectangle, so the
 * height it asks a layout for matches what it draws.
 */
#include "widgets/TouchButtons.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {
constexpr int SmallestTap = 44;
constexpr int BoxSize = 22;
constexpr int CaptionGap = 10;
constexpr int CaptionPadding = 4;

class FingerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The zero width leaves the row's own width alone; only a height under 44 is raised.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, SmallestTap));
    }
};
// The platform places a combo box's list by the display, so beside the bottom of a window it ran past the
// window's edge: the list is kept inside the window the combo box stands in, and scrolls when taller.
class ListInsideWindow : public QObject {
public:
    explicit ListInsideWindow(QComboBox* combo)
        : QObject(combo)
        , combo(combo)
    {
        // The view's window is the popup that holds the list, so the filter sees the popup being
        // shown, not the combo box.
        combo->view()->window()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Fit(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void Fit(QWidget* list) const
    {
        const QWidget* window = combo->window();
        // The popup is a window of its own with geometry in screen coordinates, so the room is
        // mapped to them too.
        const QRect room(window->mapToGlobal(QPoint(0, 0)), window->size());
        QRect placed = list->geometry();
        placed.setSize(placed.size().boundedTo(room.size()));
        // The size is bounded first, or the upper limit could fall below the lower one, which
        // std::clamp does not allow. In a room from 0 to 800, a 300 px list at 700 moves up to
        // 500.
        placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
        placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
        if (placed != list->geometry())
            list->setGeometry(placed);
    }

    QComboBox* combo;
};
} // namespace

void UseFingerRows(QComboBox* combo)
{
    // The combo box does not take ownership of a delegate set on it; as parent it deletes both
    // objects.
    combo->setItemDelegate(new FingerRowDelegate(combo));
    new ListInsideWindow(combo);
}

TouchCheckBox::TouchCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(BoxSize));
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRect TouchCheckBox::CaptionRect(int width, int height) const
{
    const QMargins margins = contentsMargins();
    // With no margins, a 200 px widget gives a caption 168 px wide starting at 32; a widget too
    // narrow gets width 0, not a negative one.
    return QRect(margins.left() + BoxSize + CaptionGap, 0,
        std::max(0, width - margins.left() - margins.right() - BoxSize - CaptionGap), height);
}

int TouchCheckBox::heightForWidth(int width) const
{
    // The height of 10000 only leaves room for wrapping. Text 40 px high gives 48 with padding,
    // while 20 px gives 28 and is raised to 44.
    const QRect caption = fontMetrics().boundingRect(CaptionRect(width, 10000), Qt::TextWordWrap, text());
    return std::max(SmallestTap, caption.height() + 2 * CaptionPadding);
}

QSize TouchCheckBox::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width
        = margins.left() + margins.right() + BoxSize + CaptionGap + fontMetrics().horizontalAdvance(text());
    return { width, heightForWidth(width) };
}

QSize TouchCheckBox::minimumSizeHint() const
{
    // Leaves out the caption's width, so a layout may narrow the widget and make the text wrap.
    return { contentsMargins().left() + BoxSize + CaptionGap, SmallestTap };
}

void TouchCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Centres the box vertically beside the caption, however many lines that takes: at height 44
    // it starts at 11.
    option.rect = QRect(contentsMargins().left(), (height() - BoxSize) / 2, BoxSize, BoxSize);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(
        CaptionRect(width(), height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

TouchRadioButton::TouchRadioButton(QWidget* parent)
    : QRadioButton(parent)
{
    // The 22 px circle leaves 22 px of the square's width, so the left padding is half of that,
    // 11.
    setFixedSize(SmallestTap, SmallestTap);
    // No text: the circle sits in the middle of its square.
    setStyleSheet(
        QStringLiteral("QRadioButton { padding-left: %1px; } QRadioButton::indicator { width: %2px; "
                       "height: %2px; }")
            .arg((SmallestTap - BoxSize) / 2)
            .arg(BoxSize));
}
