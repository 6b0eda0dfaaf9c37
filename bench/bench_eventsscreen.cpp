// The events screen at a real centre's size (the store of CentreStore.h, read back from its files):
// - the start-up to a usable screen: from the screen's show in a signed-in run, through its start-up step
//   (the user's and the day's files, the quiet sign-in, the rebuild), until the overlay is down and the
//   day's 200 events are listed; with the longest gap in the event loop meanwhile. Its floor is reading
//   the same files from the page cache. Then the same with a portrait on disk for every member, and how long
//   after the screen is usable the last portrait is shown.
// - the rebuild of the views from the 200 scheduled events. Its floor is one plain label per grouped cell
//   and per Event Order row in one column, laid out and shown.
// The service is unreachable (a closed loopback port), as for an official without a network: the quiet
// sign-in fails at once and the local files are all there is.
#include "app/ApplicationEntry.h"
#include "bench/BenchForms.h"
#include "bench/CentreStore.h"
#include "events/EventForm.h"
#include "model/DataForm.h"
#include "model/Portrait.h"
#include "platform/Clock.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {
using namespace CentreStore;

QStringList StartupFiles()
{
    const QDateTime day = QXData->currentSettings.current_date;
    return { QXFile->GetMemberFileName(), QXFile->GetCRFileName(), QXFile->GetPBFileName(),
        QXFile->GetFavouriteEventFileName(), QXFile->GetEventGUIDFileName(day),
        QXFile->GetEventResultGUIDFileName(day) };
}

// The fastest of a few plain reads of every file the start-up loads.
double ReadStartupFilesMs()
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        qsizetype bytes = 0;
        for (const QString& path : StartupFiles()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

// The longest time between two turns of the event loop while it runs.
class StallWatch {
public:
    StallWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void Start()
    {
        longest = 0;
        clock.start();
        last = 0;
        timer.start();
    }
    double LongestMs()
    {
        timer.stop();
        return std::max(longest, clock.nsecsElapsed() - last) / 1e6;
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

// The screen as a sign-in leaves it for a first show: lists empty but the event types that the splash
// loaded.
void ResetToSignedIn()
{
    Events->hide();
    QCoreApplication::processEvents();
    QXData->memberList.Clear();
    QXData->crList.Clear();
    QXData->pbList.Clear();
    QXData->favouriteEventList.Clear();
    QXData->eventGuidList.Clear();
    QXData->eventResultList.Clear();
    // With no scheduled event the rebuild empties both views.
    Events->RebuildViews();
    Events->InitLayout();
}

bool Usable()
{
    return !Events->Startup().initialLoadRunning && !Events->TimerInit->isActive()
        && Events->LayoutProgress->isHidden();
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void StartupToUsableScreen(benchmark::State& bench)
{
    const double floorMs = ReadStartupFilesMs();
    StallWatch stalls;
    QList<double> usable;
    QList<double> longestStalls;
    for (auto _ : bench) {
        bench.PauseTiming();
        ResetToSignedIn();
        bench.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        stalls.Start();
        Events->show();
        while (!Usable() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        usable.append(clock.nsecsElapsed() / 1e6);
        longestStalls.append(stalls.LongestMs());
    }
    if (Events->ListBox->count() != EventsOfTheDay || QXData->memberList.Count() != MemberCount
        || QXData->pbList.Count() != MemberCount * PBsPerMember)
        bench.SkipWithError("the start-up did not load the centre");
    bench.counters["events"] = Events->ListBox->count();
    bench.counters["members"] = QXData->memberList.Count();
    bench.counters["usable_min_ms"] = *std::min_element(usable.begin(), usable.end());
    bench.counters["usable_median_ms"] = Median(usable);
    bench.counters["stall_min_ms"] = *std::min_element(longestStalls.begin(), longestStalls.end());
    bench.counters["stall_median_ms"] = Median(longestStalls);
    bench.counters["stall_max_ms"] = *std::max_element(longestStalls.begin(), longestStalls.end());
    bench.counters["floor_ms"] = floorMs;
    bench.counters["usable_median_x_floor"] = Median(usable) / floorMs;
}

int MembersWithPortraits()
{
    int count = 0;
    for (const auto& [key, member] : QXData->memberList)
        count += member->memberportraitdownloaded;
    return count;
}

// The same start-up when every member has a portrait on disk; then the time after the last start-up until
// every portrait is shown, read in the background.
void StartupWithPortraits(benchmark::State& bench)
{
    // Once, however often the benchmark is run.
    [[maybe_unused]] static const bool given = [] {
        GivePortraitsToEveryMember();
        return true;
    }();
    StartupToUsableScreen(bench);
    QElapsedTimer clock;
    clock.start();
    while (QXWeb->PortraitWalkRunning() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    bench.counters["portraits_after_usable_ms"] = clock.nsecsElapsed() / 1e6;
    int shown = 0;
    for (const auto& [key, member] : QXData->memberList)
        shown += !member->portrait.isNull();
    bench.counters["members_with_portraits"] = MembersWithPortraits();
    bench.counters["portraits_shown"] = shown;
    if (MembersWithPortraits() != MemberCount || shown != MemberCount)
        bench.SkipWithError("the start-up did not find and show every portrait");
}

void ShowLoadedScreen()
{
    if (Events->ListBox->count() != EventsOfTheDay) {
        ResetToSignedIn();
        Events->show();
        while (!Usable())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    Events->TimerInit->stop();
    Events->LayoutProgress->hide();
    QCoreApplication::processEvents();
}

// The floor of a rebuild: the same texts, one plain label each, in one column, laid out and shown.
double BarePlainViewsMs()
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        for (const auto& entry : QXData->eventGuidList) {
            layout->addWidget(new QLabel(entry.second->age + entry.second->gender, &column));
            layout->addWidget(new QLabel(entry.second->eventType, &column));
        }
        column.resize(480, 800);
        column.show();
        QCoreApplication::processEvents();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

void RebuildViews(benchmark::State& bench)
{
    ShowLoadedScreen();
    const double floorMs = BarePlainViewsMs();
    QList<double> times;
    for (auto _ : bench) {
        QElapsedTimer clock;
        clock.start();
        Events->RebuildViews();
        QCoreApplication::processEvents();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    if (Events->ListBox->count() != EventsOfTheDay || Events->GroupSections().isEmpty())
        bench.SkipWithError("the views were not built");
    bench.counters["events"] = Events->ListBox->count();
    bench.counters["min_ms"] = *std::min_element(times.begin(), times.end());
    bench.counters["median_ms"] = Median(times);
    bench.counters["floor_ms"] = floorMs;
    bench.counters["median_x_floor"] = Median(times) / floorMs;
}
} // namespace

BENCHMARK(StartupToUsableScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(RebuildViews)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(StartupWithPortraits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// With ARDENTA_WRITE_CENTRE_STORE naming a documents folder, writes the centre's files there for the
// sample service's official (its centre and login, today's day files) and ends: a store to try the program
// on.
int WriteCentreStore(int argc, char** argv, const QString& documents)
{
    QApplication app(argc, argv);
    Documents::SetRoot(documents);
    CreateForms();
    FillStoreAndFiles();
    std::printf("centre store written under %s\n", qPrintable(QXFile->GetUserFolder()));
    DestroyForms();
    return 0;
}

int main(int argc, char** argv)
{
    if (const QString documents = qEnvironmentVariable("ARDENTA_WRITE_CENTRE_STORE"); !documents.isEmpty())
        return WriteCentreStore(argc, argv, documents);
    // Nothing listens on the discard port of the loopback: every request fails at once.
    qputenv("ARDENTA_SERVICEBASEADDRESS", "http://127.0.0.1:9/");
    return RunWithForms(argc, argv, [] {
        // Styled as the program is: the application style sheet costs every widget it builds.
        ApplyStyleSheet(*qApp);
        FillStoreAndFiles();
        Events->resize(480, 800);
    });
}
