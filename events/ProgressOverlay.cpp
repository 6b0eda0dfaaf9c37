/*
 * Covers a screen with a dimmed panel, a spinner and a step text while the thread works. Showing
 * and hiding both run through FadeProgress, which moves one opacity effect over the whole overlay
 * and holds the current fade in progressFade; a fade down to 0 ends by hiding the widget. The
 * cover can also be forced to full opacity, or a running fade brought to its end. Step texts take
 * a separate path through a ProgressTarget.
 */
#include "events/ProgressOverlay.h"

#include "events/EventScreenWidgets.h"
#include "model/ui/ActivityIndicator.h"
#include "model/ui/UtilitiesUi.h"
#include "platform/Animation.h"
#include "platform/ProgressTarget.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int ProgressFadeMs = 300;

// The overlay's step text. A load on this thread reports every record, and nothing is painted before the
// event loop turns again: the label takes the last text once per turn, fitted.
class OverlayProgress : public ProgressTarget {
public:
    explicit OverlayProgress(QLabel* label)
        : label(label)
    {
    }
    void SetText(const QString& text) override
    {
        if (!label)
            return;
        pending = text;
        if (fitPending)
            return;
        fitPending = true;
        // The label is the timer's context object, so its deletion cancels the call. Three texts
        // set in one turn start one timer, and Fit shows the third.
        QTimer::singleShot(0, label, [this] {
            fitPending = false;
            Fit();
        });
    }
    void SetMaximum(int) override { }
    void SetValue(int) override { }

private:
    void Fit()
    {
        // Goes back to 12 points before the fit, so the size left by an earlier text does not
        // carry over.
        QFont font = label->font();
        font.setPointSizeF(12);
        label->setFont(font);
        label->setText(pending);
        UtilitiesUi::FitTextToWidth(label);
    }

    QPointer<QLabel> label;
    QString pending;
    bool fitPending = false;
};
} // namespace

ProgressOverlay::ProgressOverlay(QWidget* screen)
    : QWidget(screen)
{
    setObjectName(QStringLiteral("LayoutProgress"));
    hide();
    PanelProgress = EventScreenWidgets::Shade(this, "PanelProgress", QStringLiteral("rgba(0, 0, 0, 128)"));
    auto* progress = new QVBoxLayout(this);
    progress->setContentsMargins(20, 20, 20, 40);
    AniIndicator = new ActivityIndicator(this);
    AniIndicator->setObjectName(QStringLiteral("AniIndicator"));
    LabelProgress = EventScreenWidgets::Label(this, "LabelProgress");
    LabelProgress->setAlignment(Qt::AlignCenter);
    progress->addStretch(1);
    progress->addWidget(AniIndicator, 0, Qt::AlignCenter);
    progress->addStretch(1);
    progress->addWidget(LabelProgress);
    progressOpacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(progressOpacity);
    progressLabel = std::make_unique<OverlayProgress>(LabelProgress);
}

// Defined here because the unique_ptr member needs the complete ProgressTarget, which the header
// only declares.
ProgressOverlay::~ProgressOverlay() = default;

void ProgressOverlay::ShowProgress()
{
    if (!isHidden())
        return;
    AniIndicator->SetSpinning(true);
    LabelProgress->clear();
    progressOpacity->setOpacity(0);
    show();
    raise();
    FadeProgress(1, ProgressFadeMs);
    // The overlay is painted before the caller's work blocks the thread.
    repaint();
}

void ProgressOverlay::HideProgress()
{
    AniIndicator->SetSpinning(false);
    FadeProgress(0, ProgressFadeMs);
}

void ProgressOverlay::FloatAnimationHideProgressFinish()
{
    hide();
}

void ProgressOverlay::FadeProgress(qreal to, int milliseconds)
{
    // A fade stopped before its end does not emit finished, so a fade-out cut short here no longer
    // hides the overlay.
    if (progressFade)
        progressFade->stop();
    const auto finish = [this, to] {
        if (to <= 0)
            FloatAnimationHideProgressFinish();
    };
    const int duration = Animation::Duration(milliseconds);
    if (duration <= 0) {
        progressOpacity->setOpacity(to);
        finish();
        return;
    }
    progressFade = new QVariantAnimation(this);
    progressFade->setStartValue(to > 0 ? 0.0 : 1.0);
    progressFade->setEndValue(to);
    progressFade->setDuration(duration);
    connect(progressFade, &QVariantAnimation::valueChanged, progressOpacity,
        [this](const QVariant& value) { progressOpacity->setOpacity(value.toReal()); });
    connect(progressFade, &QVariantAnimation::finished, this, finish);
    progressFade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ProgressOverlay::ShowOpaque()
{
    progressOpacity->setOpacity(1);
    show();
}

void ProgressOverlay::CoverAtOnce()
{
    // Stopped first, since a further step of the fade would overwrite the full opacity.
    if (progressFade)
        progressFade->stop();
    ShowOpaque();
    AniIndicator->SetSpinning(true);
}

bool ProgressOverlay::SettleFade()
{
    // A stopped fade lives on until the event loop deletes it, so its state is tested as well as
    // the pointer.
    if (!progressFade || progressFade->state() != QAbstractAnimation::Running)
        return false;
    // Jumping to the end sends the last value and finished during this call, so a fade-out has
    // hidden the overlay on return.
    progressFade->setCurrentTime(progressFade->totalDuration());
    return true;
}
