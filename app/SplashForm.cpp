/*
 * Shows the logo and runs start-up from the splash window. Being shown starts a timer whose tick
 * runs TimerInitTimer, which loads settings and events through QXFile; LoadingFinished then opens
 * the next screen and hides the splash. Two things can shift this path: HoldStartUp defers the
 * step until ReleaseStartUp, and AfterFirstPaint lets other work wait for the logo to appear.
 */
#include "app/SplashForm.h"

#include "events/EventForm.h"
#include "login/MainForm.h"
#include "model/DataForm.h"
#include "platform/ui/WidgetProgress.h"
#include "results/RaceForm.h"
#include "storage/FileForm.h"
#include "storage/StatisticsForm.h"
#include "widgets/ScreenFrame.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TSplash* Splash = nullptr;

TSplash::TSplash(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QStringLiteral("Splash"));
    setFixedSize(532, 227);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Logo = new QLabel(this);
    Logo->setObjectName(QStringLiteral("Logo"));
    Logo->setFixedSize(173, 65);
    Logo->setPixmap(DrawProductLogo());
    // Centres the logo: (532 - 173) / 2 = 179 across and (227 - 65) / 2 = 81 down.
    Logo->move((width() - Logo->width()) / 2, (height() - Logo->height()) / 2);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedSize(250, 6);
    ProgressBar->setTextVisible(false);
    // Centred, pushed down by its top margin of 120.
    ProgressBar->move((width() - ProgressBar->width()) / 2, (height() - ProgressBar->height() + 120) / 2);
    ProgressBar->setVisible(false);

    TimerInit = new QTimer(this);
    TimerInit->setObjectName(QStringLiteral("TimerInit"));
    TimerInit->setInterval(100);
    connect(TimerInit, &QTimer::timeout, this, &TSplash::TimerInitTimer);

    progress = std::make_unique<WidgetProgress>(nullptr, ProgressBar);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Defined here, where WidgetProgress is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TSplash::~TSplash() = default;

void TSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TSplash::keyPressEvent(QKeyEvent* event)
{
    if (!DeliverFormKeyDown(this, event))
        QWidget::keyPressEvent(event);
}

void TSplash::FormShow()
{
    TimerInit->start();
}

void TSplash::TimerInitTimer()
{
    // The timer repeats by default, so without this the step would run again every 100 ms.
    TimerInit->stop();
    // If the tick comes before the release, it is only noted and ReleaseStartUp queues the step
    // again; if the release comes first, nothing is due and the tick does the work. Either way the
    // step runs once.
    if (startUpHeld) {
        startUpDue = true;
        return;
    }
    AppEvents::Register([this](ApplicationEvent event, const QString& context) {
        return ApplicationEventLogged(event, context);
    });
    ProgressBar->setVisible(true);
    QXFile->RemoveStaleTemporaries();
    // Loaded before the events, because LoadingFinished chooses the screen by the stored
    // current_user.
    QXFile->LoadSettings(progress.get());
    QXFile->StartEventLoad(progress.get(), [this] { LoadingFinished(); });
}

void TSplash::HoldStartUp()
{
    startUpHeld = true;
}

void TSplash::ReleaseStartUp()
{
    startUpHeld = false;
    // Queued rather than called, so that the releasing caller returns first; the exchange clears
    // the mark so a second release queues nothing.
    if (std::exchange(startUpDue, false))
        QTimer::singleShot(0, this, &TSplash::TimerInitTimer);
}

void TSplash::AfterFirstPaint(std::function<void()> then)
{
    afterFirstPaint = std::move(then);
    // The fallback when no paint comes; whichever of this timer and the paint is first takes the
    // callback.
    QTimer::singleShot(FirstPaintWaitMs, this, &TSplash::RunAfterFirstPaint);
}

void TSplash::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // After the logo is painted and the window flushed, not inside the paint.
    if (afterFirstPaint)
        QTimer::singleShot(0, this, &TSplash::RunAfterFirstPaint);
}

void TSplash::RunAfterFirstPaint()
{
    // Empties the member before calling, so later paints and the fallback timer find nothing to
    // run.
    if (auto then = std::exchange(afterFirstPaint, nullptr))
        then();
}

void TSplash::LoadingFinished()
{
    ProgressBar->setVisible(false);
    if (!QXData->currentSettings.current_user.isEmpty())
        Events->show();
    else
        Main->show();
    // Hidden only after the next screen is shown, so that the program is not left without a window
    // in between.
    hide();
}

bool TSplash::ApplicationEventLogged(ApplicationEvent event, const QString&)
{
    Statistics->Log(AppEvents::Name(event));
    // Results are saved on termination only while the race screen is showing.
    if (event == ApplicationEvent::WillTerminate && Race->isVisible())
        Race->SaveResults();
    return true;
}

void TSplash::FormKeyDown(int& key, QChar&, Qt::KeyboardModifiers)
{
    if (key == HardwareBackKey)
        key = 0;
}
