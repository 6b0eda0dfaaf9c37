#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

class ActivityIndicator;
class ProgressTarget;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// The screen's progress overlay: a dimmed cover with the spinner and the step's text, faded in and out over
// whatever the screen shows while it works.
class ProgressOverlay : public QWidget {
public:
    explicit ProgressOverlay(QWidget* screen);
    ~ProgressOverlay() override;

    // Fades the overlay in, unless it shows already, and paints it before the caller's work blocks the
    // thread.
    void ShowProgress();
    void HideProgress();
    void FloatAnimationHideProgressFinish();
    // The overlay whole at once, its fade left as it is.
    void ShowOpaque();
    // The overlay whole at once, its fade stopped and its spinner turning.
    void CoverAtOnce();
    // Ends a running fade; false when none ran.
    bool SettleFade();
    // The step text of a load or an upload, shown in the overlay.
    ProgressTarget* ProgressLabel() { return progressLabel.get(); }

    QWidget* PanelProgress = nullptr;
    ActivityIndicator* AniIndicator = nullptr;
    QLabel* LabelProgress = nullptr;

private:
    void FadeProgress(qreal to, int milliseconds);

    std::unique_ptr<ProgressTarget> progressLabel;
    QGraphicsOpacityEffect* progressOpacity = nullptr;
    QPointer<QVariantAnimation> progressFade;
};
