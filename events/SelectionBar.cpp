/*
 * Builds a blue strip with a summary button, three stacked text lines and an arrow button, and
 * slides it open and shut by animating its fixed height. Showing and hiding go through one routine
 * that stops both animations and starts the wanted one from the present height; the end of the
 * hide animation is what hides the widget. Whether the bar is meant to be shown is kept in a flag
 * apart from its visibility and height, so that ShowAgainIfCollapsed can tell a bar that should be
 * open from one that was shut on purpose.
 */
#include "events/SelectionBar.h"

#include "model/ui/UtilitiesUi.h"
#include "widgets/FloatAnimation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int SelectionBarHeight = 75;
constexpr int SelectionBarMs = 400;

QLabel* BarLabel(QWidget* parent, const char* name, qreal size)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    UtilitiesUi::SetFontSize(label, size);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// The bar's three lines share its height: a line shrinks for its height as well as its width.
void SetFitted(QLabel* label, const QString& text, qreal size)
{
    label->setText(text);
    UtilitiesUi::SetFittedFontSize(label, size, true, true);
}

// Draws the icon in code: a white disc 44 pixels wide in a 48-pixel transparent square, so that 2
// pixels on each side keep the smoothed edge from being cut, with a right-pointing triangle in the
// bar's own blue.
QPixmap GoArrow()
{
    QPixmap arrow(48, 48);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    QPainterPath head;
    head.moveTo(18, 12);
    head.lineTo(34, 24);
    head.lineTo(18, 36);
    head.closeSubpath();
    p.setBrush(QColor(0x15, 0x63, 0x9C));
    p.drawPath(head);
    return arrow;
}

} // namespace

SelectionBar::SelectionBar(QWidget* page)
    : QWidget(page)
{
    setObjectName(QStringLiteral("LayoutSelection"));
    // A QWidget subclass paints a style sheet background only with this attribute, and the id
    // selector keeps the blue from reaching the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#LayoutSelection { background: #15639C; }"));
    setFixedHeight(0);
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(10, 2, 10, 2);
    ButtonSummary = new QPushButton(QStringLiteral("Summary"), this);
    ButtonSummary->setObjectName(QStringLiteral("ButtonSummary"));
    ButtonSummary->setProperty("styleName", QStringLiteral("detailstoolbutton"));
    ButtonSummary->setFocusPolicy(Qt::NoFocus);
    // A finger's height, in the room the bar has beside its three lines.
    ButtonSummary->setMinimumHeight(44);
    bar->addWidget(ButtonSummary);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    LabelEventHeat = BarLabel(this, "LabelEventHeat", 20);
    LabelAgeGender = BarLabel(this, "LabelAgeGender", 15);
    LabelSelectionCounts = BarLabel(this, "LabelSelectionCounts", 12);
    for (const auto& [label, size] : { std::pair { LabelEventHeat, 20 }, std::pair { LabelAgeGender, 15 },
             std::pair { LabelSelectionCounts, 12 } }) {
        // An explicit minimum lets the layout make a label narrower than its text; otherwise a
        // long title would widen the bar instead of being shrunk to fit.
        label->setMinimumWidth(1);
        // The texts are set while the bar is still shut: they fit again as it opens to its height.
        UtilitiesUi::KeepFitted(label, size, true, true);
        texts->addWidget(label);
    }
    bar->addLayout(texts, 1);
    Image = new QPushButton(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFlat(true);
    Image->setFocusPolicy(Qt::NoFocus);
    Image->setIcon(GoArrow());
    Image->setIconSize(QSize(48, 48));
    bar->addWidget(Image);

    // The back easing curves run past their end values, so the height may exceed 75 for a moment.
    // The value is rounded, and held at 0 or more.
    const auto setHeight = [this](qreal height) { setFixedHeight(qMax(0, qRound(height))); };
    FloatAnimationSelectionShow = new FloatAnimation(this, SelectionBarMs, QEasingCurve::OutBack);
    FloatAnimationSelectionShow->process = setHeight;
    FloatAnimationSelectionHide = new FloatAnimation(this, SelectionBarMs, QEasingCurve::InBack);
    FloatAnimationSelectionHide->process = setHeight;
    FloatAnimationSelectionHide->finish = [this] { SelectionBarHidden(); };
}

void SelectionBar::InitLayout()
{
    // Resets the wanted state only: the height, the visibility and a running animation stay as
    // they are.
    selectionBarShown = false;
    selectionBarRecheck = false;
}

void SelectionBar::ShowBarTexts(const QString& eventHeat, const QString& ageGender, const QString& counts)
{
    SetFitted(LabelEventHeat, eventHeat, 20);
    SetFitted(LabelAgeGender, ageGender, 15);
    ShowCounts(counts);
}

void SelectionBar::ShowCounts(const QString& counts)
{
    SetFitted(LabelSelectionCounts, counts, 12);
}

// A show or hide that arrives while the bar moves turns it from where it is to the new end.
void SelectionBar::AnimateSelectionBar(FloatAnimation* animation, int to)
{
    // Both animations write the same height, so neither may keep running when the other starts.
    FloatAnimationSelectionShow->Stop();
    FloatAnimationSelectionHide->Stop();
    // A hidden widget keeps its last height, so hidden counts as 0. This must be read before
    // show() makes the bar visible.
    const int from = isHidden() ? 0 : height();
    show();
    animation->Start(from, to);
}

void SelectionBar::ShowSelectionBar()
{
    // A bar that is open or already opening is left alone, so repeated calls do not restart the
    // movement. One caught closing at height 40 goes from 40 back to 75.
    if (isHidden() || height() <= 1 || FloatAnimationSelectionHide->IsRunning())
        AnimateSelectionBar(FloatAnimationSelectionShow, SelectionBarHeight);
    selectionBarShown = true;
    selectionBarRecheck = false;
}

void SelectionBar::HideSelectionBar()
{
    if (!isHidden() && !FloatAnimationSelectionHide->IsRunning())
        AnimateSelectionBar(FloatAnimationSelectionHide, 0);
    // Cleared as the closing starts, not when it ends, so ShowAgainIfCollapsed does not reopen a
    // bar that is being shut.
    selectionBarShown = false;
    selectionBarRecheck = false;
}

void SelectionBar::SelectionBarHidden()
{
    hide();
}

void SelectionBar::ShowAgainIfCollapsed()
{
    if (!selectionBarShown || (!isHidden() && height() > 1))
        return;
    if (!selectionBarRecheck) {
        selectionBarRecheck = true;
        return;
    }
    ShowSelectionBar();
}
