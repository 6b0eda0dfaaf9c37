#pragma once
#include "platform/AppEvents.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class WidgetProgress;

// The application's main form: shows the logo while start-up loads the settings and the event types,
// then hands over to the events screen (a user is stored) or the login screen.
class TSplash : public QWidget {
    Q_OBJECT
public:
    explicit TSplash(QWidget* parent = nullptr);
    ~TSplash() override;

    void FormShow();
    void TimerInitTimer();
    void LoadingFinished();
    bool ApplicationEventLogged(ApplicationEvent event, const QString& context);
    // Swallows the hardware Back key (137).
    void FormKeyDown(int& key, QChar& keyChar, Qt::KeyboardModifiers shift);

    // While the other forms are still being built, the start-up step waits for them: when its timer
    // comes first, the step runs as soon as ReleaseStartUp says they are all there.
    void HoldStartUp();
    void ReleaseStartUp();
    // Runs `then` once, in a turn of its own after the splash's first paint; or after FirstPaintWaitMs
    // when no paint comes, so that a window system that never shows the splash still gets its screens.
    void AfterFirstPaint(std::function<void()> then);
    static constexpr int FirstPaintWaitMs = 250;

    QLabel* Logo;
    QProgressBar* ProgressBar;
    QTimer* TimerInit;

    static constexpr int HardwareBackKey = 137;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RunAfterFirstPaint();

    std::unique_ptr<WidgetProgress> progress;
    std::function<void()> afterFirstPaint;
    bool startUpHeld = false;
    bool startUpDue = false;
};

extern TSplash* Splash;
