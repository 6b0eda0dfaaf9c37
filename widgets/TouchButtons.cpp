#include "widgets/TouchButtons.h"

#include <QComboBox>
#include <QStyledItemDelegate>

namespace {
constexpr int SmallestTap = 44;
constexpr int BoxSize = 22;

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
    setMinimumHeight(SmallestTap);
    setStyleSheet(QStringLiteral("QCheckBox { spacing: 10px; } QCheckBox::indicator { width: %1px; height: %1px; }")
                      .arg(BoxSize));
}

TouchRadioButton::TouchRadioButton(QWidget* parent)
    : QRadioButton(parent)
{
    setFixedSize(SmallestTap, SmallestTap);
    // No text: the circle sits in the middle of its square.
    setStyleSheet(QStringLiteral("QRadioButton { padding-left: %1px; } QRadioButton::indicator { width: %2px; "
                                 "height: %2px; }")
                      .arg((SmallestTap - BoxSize) / 2)
                      .arg(BoxSize));
}
