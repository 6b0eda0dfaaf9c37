/*
 * Helpers that fit text into controls, fill combo boxes, colour labels and report progress. The
 * fitting functions measure the text in a font and lower its point size until it fits; they do not
 * enlarge it, so callers that reuse a control set the wanted size again first. KeepFitted repeats
 * that on each resize through an event filter owned by the control. Progress calls wrap the label
 * and bar in a FittedProgress, through which TUtilities writes its text and numbers.
 */
#include "model/ui/UtilitiesUi.h"

#include "model/UtilitiesForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>

namespace {
const QColor labelColour = QColor::fromRgba(0xFF15639C);

// The empty string for any other kind of control makes FitText leave it alone, just as it does a
// control without text.
QString ControlText(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

// The size the text takes in the font: the widest line, and the height of all lines (wrapped at the
// control's width when it wraps words).
QSizeF TextSize(const QFont& font, const QString& text, qreal wrapWidth)
{
    // The height of 1e6 is practically unlimited, so wrapped text can take as many lines as it
    // needs and its full height is measured.
    const QFontMetricsF metrics(font);
    if (wrapWidth > 0)
        return metrics.boundingRect(QRectF(0, 0, wrapWidth, 1e6), Qt::TextWordWrap, text).size();
    return metrics.size(0, text);
}

void FillCombo(QComboBox* combo, const QStringList& items)
{
    if (!combo)
        return;
    // Remember the text, not the index, as clear() drops the selection and the new list may be
    // ordered differently. A text that is not found gives -1 and so selects index 0. Slots
    // connected to the combo's index changes can run during the refill.
    const QString selected = combo->currentText();
    combo->clear();
    combo->addItems(items);
    const int index = combo->findText(selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}
} // namespace

void UtilitiesUi::FitText(QWidget* control, bool fitToWidth, bool fitToHeight)
{
    if (!control)
        return;
    const QString text = ControlText(control);
    if (text.isEmpty())
        return;
    const auto* label = qobject_cast<const QLabel*>(control);
    const qreal width = control->width();
    const qreal height = control->height();
    const qreal wrapWidth = label && label->wordWrap() ? width : 0;
    QFont font = control->font();
    // A font set in pixels reports a point size of -1; the size actually in use is taken instead,
    // since the loops below count in points.
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(QFontInfo(font).pointSizeF());
    const qreal start = font.pointSizeF();
    // The limit is tested before the step, so the result can end just under it: from 12 the last
    // steps are 1.5 and then 1.0. This also ends the loop for a control with no height.
    if (fitToHeight)
        while (TextSize(font, text, wrapWidth).height() > height && font.pointSizeF() > 1.2)
            font.setPointSizeF(font.pointSizeF() - 0.5);
    // Width is fitted second, from the font already lowered for height. It is measured without
    // word wrap, so the longest line between explicit breaks decides, even for a wrapping label.
    if (fitToWidth)
        font = FontFittingWidth(font, text, width);
    if (font.pointSizeF() != start)
        control->setFont(font);
}

QFont UtilitiesUi::FontFittingWidth(QFont font, const QString& text, qreal width)
{
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(QFontInfo(font).pointSizeF());
    while (TextSize(font, text, 0).width() > width && font.pointSizeF() > 1.2)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

void UtilitiesUi::FitTextToWidth(QWidget* control)
{
    FitText(control, true, false);
}

void UtilitiesUi::SetFontSize(QWidget* control, qreal size)
{
    QFont font = control->font();
    font.setPointSizeF(size);
    control->setFont(font);
}

void UtilitiesUi::SetFittedFontSize(QWidget* control, qreal size, bool fitToWidth, bool fitToHeight)
{
    // Start from the full size each time: FitText only lowers it, so text once shrunk for a narrow
    // control would otherwise stay small after the control grows.
    SetFontSize(control, size);
    FitText(control, fitToWidth, fitToHeight);
}

namespace {
// Refits one control from its original size on every resize. It is a child of the control it
// watches, so it lives exactly as long as needed, and it returns false so that the control still
// handles the event itself.
class RefitOnResize : public QObject {
public:
    RefitOnResize(QWidget* control, qreal size, bool fitToWidth, bool fitToHeight)
        : QObject(control)
        , size(size)
        , fitToWidth(fitToWidth)
        , fitToHeight(fitToHeight)
    {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            UtilitiesUi::SetFittedFontSize(static_cast<QWidget*>(watched), size, fitToWidth, fitToHeight);
        return false;
    }

private:
    qreal size;
    bool fitToWidth;
    bool fitToHeight;
};
} // namespace

void UtilitiesUi::KeepFitted(QWidget* control, qreal size, bool fitToWidth, bool fitToHeight)
{
    // Nothing is fitted until the next resize. Call this once per control, since each call adds a
    // further filter that stays until the control is deleted.
    new RefitOnResize(control, size, fitToWidth, fitToHeight);
}

void UtilitiesUi::FitListItemText(QLabel* item)
{
    if (!item)
        return;
    const QFont font = ListItemFont(item->font(), item->text(), item->width());
    // A font set again restyles the label for nothing.
    if (font != item->font())
        item->setFont(font);
}

QFont UtilitiesUi::ListItemFont(QFont font, const QString& text, qreal width)
{
    // Rows start from 12 whatever size the font came with, so the result depends only on family,
    // style, text and width. The steps reach 2.0 and then 1.5, where the loop ends.
    font.setPointSizeF(12);
    while (TextSize(font, text, 0).width() > width && font.pointSizeF() > 1.5)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

void UtilitiesUi::ShowProgressText(QLabel* label, QProgressBar* bar, const QString& text)
{
    // The adapter exists only during this call, so its address must not be kept beyond it.
    FittedProgress target(label, bar);
    TUtilities::ShowProgressText(&target, text);
}

void UtilitiesUi::ShowProgressCount(
    QLabel* label, QProgressBar* bar, const QString& text, int count, int position)
{
    FittedProgress target(label, bar);
    TUtilities::ShowProgressCount(&target, text, count, position);
}

void UtilitiesUi::ApplyLabelTheme(QWidget* root)
{
    if (!root)
        return;
    // Only labels that exist now are coloured; call it again after adding more. Changing a copy of
    // each label's palette keeps its other colours.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, labelColour);
        label->setPalette(palette);
    }
}

void UtilitiesUi::FillHeatTypeCombo(QComboBox* combo)
{
    FillCombo(combo, { "Heat", "Semi", "Final" });
}

void UtilitiesUi::FillDivisionCombo(QComboBox* combo)
{
    FillCombo(combo, { "--", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "R", "N" });
}

FittedProgress::FittedProgress(QLabel* label, QProgressBar* bar)
    : label(label)
    , bar(bar)
{
}

void FittedProgress::SetText(const QString& text)
{
    if (!label)
        return;
    // Back to 12 before fitting, or a short text would keep the small size of a longer one shown
    // before it.
    QFont font = label->font();
    font.setPointSizeF(12);
    label->setFont(font);
    label->setText(text);
    UtilitiesUi::FitTextToWidth(label);
}

void FittedProgress::SetMaximum(int maximum)
{
    if (bar)
        bar->setMaximum(maximum);
}

void FittedProgress::SetValue(int value)
{
    if (bar)
        bar->setValue(value);
}

QPixmap UtilitiesUi::BackgroundTile()
{
    QPixmap tile(64, 64);
    tile.fill(QColor(0xBE, 0xE0, 0xEA));
    QPainter p(&tile);
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    // Lines at 16 and 48 are 32 apart, and so are 48 and the next tile's 16 (64 + 16 = 80), which
    // keeps the stripes even across the seams.
    p.drawLine(0, 16, 64, 16);
    p.drawLine(0, 48, 64, 48);
    return tile;
}
