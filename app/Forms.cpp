/*
 * Creates, links and destroys the program's forms. CreateForms builds them all in one call, while
 * CreateFormsBehindTheSplash shows the splash and lets CreateFrom walk the same table through the
 * event loop. Both end in ConnectTheForms, which needs every screen to exist.
 */
#include "app/Forms.h"

#include "widgets/ScreenNavigation.h"

#include <QTimer>
#include <iterator>

namespace {
// Every form after the splash, in the start-up order.
using CreateForm = void (*)();
constexpr CreateForm AfterTheSplash[] = {
    [] { Main = new TMain; },
    [] { QXData = new TQXData; },
    [] { QXFile = new TQXFile; },
    [] { Utilities = new TUtilities; },
    [] { Events = new TEvents; },
    [] { Race = new TRace; },
    [] { RaceManual = new TRaceManual; },
    [] { QXLog = new TQXLog; },
    [] { QXWeb = new TQXWeb; },
    [] { Feedback = new TFeedback; },
    [] { Statistics = new TStatistics; },
};

void ConnectTheForms()
{
    // The lambdas read the global pointers when called, not now.
    ScreenNavigation::Connect(
        { [] { Main->show(); }, [] { Events->show(); }, [] { return static_cast<QWidget*>(Splash); } });
    ScreenNavigation::ShareOnePlace({ Main, Events, Race, RaceManual, QXLog });
}

// One form a turn: the loop goes on painting the splash between the screens' constructors.
void CreateFrom(std::size_t next, const std::function<void()>& created,
    const std::function<void(std::exception_ptr)>& failed)
{
    try {
        AfterTheSplash[next]();
    } catch (...) {
        // Leaving here skips ReleaseStartUp, so the held splash never starts loading with forms
        // missing.
        failed(std::current_exception());
        return;
    }
    // With eleven entries, step 9 still queues step 10; step 10 finds 11 < 11 false and goes on to
    // the linking.
    if (next + 1 < std::size(AfterTheSplash)) {
        QTimer::singleShot(0, Splash, [next, created, failed] { CreateFrom(next + 1, created, failed); });
        return;
    }
    ConnectTheForms();
    created();
    // Released last, because the start-up step uses QXFile and QXData and then shows Events or
    // Main.
    Splash->ReleaseStartUp();
}
} // namespace

void CreateForms()
{
    Splash = new TSplash;
    for (CreateForm create : AfterTheSplash)
        create();
    ConnectTheForms();
}

void CreateFormsBehindTheSplash(std::function<void()> created, std::function<void(std::exception_ptr)> failed)
{
    Splash = new TSplash;
    Splash->HoldStartUp();
    Splash->AfterFirstPaint(
        [created = std::move(created), failed = std::move(failed)] { CreateFrom(0, created, failed); });
    Splash->show();
}

namespace {
// Takes the pointer by reference so that the global itself is cleared; a form never built is null,
// and deleting null does nothing.
template <class T> void Destroy(T*& form)
{
    delete form;
    form = nullptr;
}
} // namespace

void DestroyForms()
{
    // Comes first, since the navigation callbacks dereference screens deleted below.
    ScreenNavigation::Disconnect();
    Destroy(Statistics);
    Destroy(Feedback);
    Destroy(QXWeb);
    Destroy(QXLog);
    Destroy(RaceManual);
    Destroy(Race);
    Destroy(Events);
    Destroy(Utilities);
    Destroy(QXFile);
    Destroy(QXData);
    Destroy(Main);
    Destroy(Splash);
}
