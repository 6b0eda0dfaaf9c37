#include "widgets/TouchButtons.h"

#include <algorithm>

#include <QComboBox>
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
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, SmallestTap));
    }
};
} // namespace

void UseFingerRows(QComboBox* combo)
{
    combo->setItemDelegate(new FingerRowDelegate(combo));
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
    return QRect(margins.left() + BoxSize + CaptionGap, 0,
        std::max(0, width - margins.left() - margins.right() - BoxSize - CaptionGap), height);
}

int TouchCheckBox::heightForWidth(int width) const
{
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
    return { contentsMargins().left() + BoxSize + CaptionGap, SmallestTap };
}

void TouchCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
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
    setFixedSize(SmallestTap, SmallestTap);
    // No text: the circle sits in the middle of its square.
    setStyleSheet(
        QStringLiteral("QRadioButton { padding-left: %1px; } QRadioButton::indicator { width: %2px; "
                       "height: %2px; }")
            .arg((SmallestTap - BoxSize) / 2)
            .arg(BoxSize));
}
