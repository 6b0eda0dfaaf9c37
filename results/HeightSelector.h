#pragma once
#include "results/Heights.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class TrackBar;

// The vertical height selector over the results screen: a linear scale from the lowest to the highest
// height allowed, a pointer that follows a drag (not on Windows, where only the buttons set the height),
// four fine-tune buttons that repeat while held, Cancel and Confirm.
class HeightSelector : public QWidget {
    Q_OBJECT
public:
    explicit HeightSelector(QWidget* parent = nullptr);

    // Opens (fading in) at `current` within [min, max]; `confirm` runs with the chosen height on Confirm.
    void ShowHeightSelector(
        const QString& title, double min, double max, double current, std::function<void(double)> confirm);
    void ShowHeightSelectorFromMin(
        const QString& title, double min, double max, std::function<void(double)> confirm);
    // The first height of an event must be confirmed: no Cancel until the next closing.
    void HideCancel();

    void ButtonConfirmClick();
    void ButtonCancelClick();
    void LayoutHeightSelector();
    void LayoutTrackBarMouseDown(double y);
    void LayoutTrackBarMouseMove(double y);
    void LayoutTrackBarMouseUp();
    void LayoutTrackBarMouseLeave();
    // A fine-tune button goes down with its step (+0.1, +0.01, -0.01, -0.1), or up / left.
    void ButtonFineTuneMouseDown(double step);
    void ButtonFineTuneMouseUp();
    void TimerFineTuneTimer();

    bool Shown() const;
    double Value() const { return selectorValue; }
    double Y() const { return selectorY; }
    const Heights::Scale& Scale() const { return scale; }
    QString Title() const;
    QString MinText() const;
    QString MaxText() const;
    QString ValueText() const;
    bool CancelShown() const;
    bool Repeating() const { return fineTune.Repeating(); }
    int FineTuneTicks() const { return fineTune.Ticks(); }
    QTimer* FineTuneTimer() const { return timerFineTune; }
    QPushButton* FineTuneButton(int i) const { return fineTuneButtons[i]; }
    // Windows sets heights with the buttons only; tests choose.
    bool draggable;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetValue(double value);
    void Close();

    Heights::Scale scale;
    double selectorValue = Heights::FirstHeight;
    double selectorY = 0;
    bool trackDragging = false;
    Heights::FineTune fineTune;
    std::function<void(double)> selectorConfirm;

    QWidget* box;
    QLabel* labelTitle;
    QLabel* labelMaxHeight;
    QLabel* labelMinHeight;
    TrackBar* trackBar;
    QWidget* layoutHeightTuning;
    QPushButton* fineTuneButtons[4] = {};
    QPushButton* buttonCancel;
    QPushButton* buttonConfirm;
    QTimer* timerFineTune;
};
