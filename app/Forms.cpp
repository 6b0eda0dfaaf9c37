#include "app/Forms.h"

#include "widgets/ScreenNavigation.h"

void CreateForms()
{
    Splash = new TSplash;
    Main = new TMain;
    QXData = new TQXData;
    QXFile = new TQXFile;
    Utilities = new TUtilities;
    Events = new TEvents;
    Race = new TRace;
    RaceManual = new TRaceManual;
    QXLog = new TQXLog;
    QXWeb = new TQXWeb;
    Feedback = new TFeedback;
    Statistics = new TStatistics;
    ScreenNavigation::Connect(
        { [] { Main->show(); }, [] { Events->show(); }, [] { return static_cast<QWidget*>(Splash); } });
    ScreenNavigation::ShareOnePlace({ Main, Events, Race, RaceManual, QXLog });
}

namespace {
template <class T> void Destroy(T*& form)
{
    delete form;
    form = nullptr;
}
} // namespace

void DestroyForms()
{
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
