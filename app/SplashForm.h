#pragma once
#include "platform/AppEvents.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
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

    QLabel* Logo;
    QProgressBar* ProgressBar;
    QTimer* TimerInit;

    static constexpr int HardwareBackKey = 137;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<WidgetProgress> progress;
};

extern TSplash* Splash;
