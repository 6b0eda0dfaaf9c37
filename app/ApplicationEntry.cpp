#include "app/ApplicationEntry.h"

#include "app/Forms.h"
#include "events/EventSummary.h"
#include "platform/Documents.h"
#include "platform/Prompts.h"
#include "platform/ui/MessageBoxPrompts.h"
#include "widgets/ScreenNavigation.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <csignal>
#include <exception>

namespace {
// Shows an exception that escapes an event handler instead of ending the process.
class KelvaroApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            Prompts::ShowMessage(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            Prompts::ShowMessage(QString());
        }
        return false;
    }
};
} // namespace

// Colours and font go through the palette, not the style sheet, so that a screen's own palette and the
// text fitting still take effect.
void ApplyStyleSheet(QApplication& app)
{
    QPalette palette = app.palette();
    palette.setColor(QPalette::WindowText, QColor(0x15, 0x63, 0x9C));
    palette.setColor(QPalette::Text, QColor(0x15, 0x63, 0x9C));
    app.setPalette(palette);
    app.setFont(QFont(QStringLiteral("DejaVu Sans")));
    QFile qss(QStringLiteral(":/style.qss"));
    if (qss.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(qss.readAll()));
}

namespace {
// A results screen closed by the window system ends the run when no events screen stands behind it.
void ConnectResultScreensToTheApplication()
{
    const auto eventsVisible = [] { return Events && Events->isVisible(); };
    const auto quit = [] { QApplication::quit(); };
    Race->eventsScreenVisible = eventsVisible;
    Race->closeApplication = quit;
    RaceManual->eventsScreenVisible = eventsVisible;
    RaceManual->closeApplication = quit;
}
} // namespace

void ConnectResultScreensToTheSummaries()
{
    Race->showEventsSummary = [](const QList<std::shared_ptr<t_event_guids>>& events, bool animate) {
        RecordList<t_event_guids> list;
        for (const auto& event : events)
            if (event)
                list.Add(event->eventGuid, event);
        Events->LayoutSummary->ShowEventsSummary(list, animate);
    };
    Race->showResultsSummary
        = [](const RecordList<t_result>& results) { Events->LayoutSummary->ShowResultsSummary(results); };
    RaceManual->showManualSummary = [](const QString& name, const QString& heatText,
                                        const std::vector<std::shared_ptr<TResultManual>>& rows) {
        Events->LayoutSummary->ShowManualSummary(name, heatText, rows);
    };
}

void KeepRunningPastFileLimits()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int ApplicationEntry(int argc, char** argv)
{
    KeepRunningPastFileLimits();
    KelvaroApplication app(argc, argv);
    MessageBoxPrompts messageBoxes;
    Prompts::Install(&messageBoxes);
    try {
        QApplication::setApplicationName(QStringLiteral("Kelvaro"));
        QApplication::setApplicationDisplayName(QStringLiteral("Kelvaro"));
        // Pairs the window with its installed menu entry, whose name and icon the desktop then shows.
        QApplication::setDesktopFileName(QStringLiteral("ardenta"));
        QApplication::setApplicationVersion(QStringLiteral(ARDENTA_VERSION_TEXT));
        // A desktop window has no orientation to lock; the screens are laid out for portrait.
        Documents::InitFromEnvironment();
        ApplyStyleSheet(app);
        std::exception_ptr failed;
        CreateFormsBehindTheSplash(
            [] {
                // The screens are built at a tablet's portrait size, which can be taller than a desktop's
                // display.
                if (const QScreen* display = QGuiApplication::primaryScreen())
                    ScreenNavigation::FitScreensInto(display->availableGeometry());
                ConnectResultScreensToTheApplication();
                ConnectResultScreensToTheSummaries();
            },
            [&failed](std::exception_ptr thrown) {
                failed = thrown;
                QApplication::exit();
            });
        app.exec();
        // A form that could not be built ends the run as before the loop started.
        if (failed)
            std::rethrow_exception(failed);
    } catch (const std::exception& e) {
        Prompts::ShowMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Prompts::ShowMessage(QString());
    }
    DestroyForms();
    Prompts::Install(nullptr);
    return 0;
}
