// The events screen at a real centre's size (the store of CentreStore.h, read back from its files):
// - the start-up to a usable screen: the program started in a fresh process (a child of the benchmark, its
//   entry run as the program runs it) on the store signed in as the official, from its first line through
//   the splash, the events screen's start-up step (the user's and the day's files, the quiet sign-in, the
//   rebuild), until the overlay is down and the day's 200 events are listed; with the longest gap in the
//   event loop from the application's first moment, before the splash. Its floors: a bare Qt process that
//   reads the same files and shows a window, and the files read from the page cache. Then the same with a
//   portrait on disk for every member, and how long after the screen is usable the last portrait is shown.
// - the rebuild of the views from the 200 scheduled events. Its floor is one plain label per grouped cell
//   and per Event Order row in one column, laid out and shown.
// The service is unreachable (a closed loopback port), as for an official without a network: the quiet
// sign-in fails at once and the local files are all there is.
#include "app/ApplicationEntry.h"
#include "bench/BenchForms.h"
#include "bench/CentreStore.h"
#include "events/EventForm.h"
#include "events/ProgressOverlay.h"
#include "model/DataForm.h"
#include "model/Portrait.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>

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

bool Usable()
{
    return Events && Events->isVisible() && !Events->Startup().initialLoadRunning
        && !Events->TimerInit->isActive() && Events->LayoutProgress->isHidden();
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The child's side of a start-up: names what the fresh process is to run.
constexpr char ChildMode[] = "ARDENTA_BENCH_STARTUP_CHILD";
constexpr char ChildFiles[] = "ARDENTA_BENCH_STARTUP_FILES";

int MembersWithPortraits();

// In the started program: from the moment its application object exists (before the forms and the splash)
// a 1 ms timer notes the longest gap in the event loop; once the events screen is usable (and, asked for,
// every portrait shown) the child prints what it found and the program quits as it would. A message box
// would wait for a tap that never comes: it ends the child, said.
class StartupWatch : public QObject {
public:
    explicit StartupWatch(QObject* parent)
        : QObject(parent)
    {
        stalls.Start();
        check.setInterval(1);
        connect(&check, &QTimer::timeout, this, &StartupWatch::Check);
        check.start();
    }

private:
    void Check()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            std::printf("failed: a message was shown: %s\n", qPrintable(modal->windowTitle()));
            std::fflush(stdout);
            std::_Exit(1);
        }
        if (!usable && Usable() && Events->ListBox->count() == EventsOfTheDay) {
            usable = true;
            sinceUsable.start();
            std::printf("usable stall_ms=%.2f events=%d members=%d pbs=%d\n", stalls.LongestMs(),
                int(Events->ListBox->count()), int(QXData->memberList.Count()), int(QXData->pbList.Count()));
            std::fflush(stdout);
        }
        if (usable && (!portraits || !QXWeb->PortraitWalkRunning())) {
            int shown = 0;
            for (const auto& [key, member] : QXData->memberList)
                shown += !member->portrait.isNull();
            std::printf("done after_usable_ms=%.2f with_portraits=%d shown=%d\n",
                sinceUsable.nsecsElapsed() / 1e6, MembersWithPortraits(), shown);
            std::fflush(stdout);
            check.stop();
            QApplication::quit();
        }
    }

    StallWatch stalls;
    QTimer check;
    bool usable = false;
    const bool portraits = qEnvironmentVariable(ChildMode) == QLatin1String("portraits");
    QElapsedTimer sinceUsable;
};

void WatchTheStartup()
{
    new StartupWatch(QCoreApplication::instance());
}

// The floor's child: a bare Qt process that reads the start-up files and shows a window.
int BareStartupChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    qsizetype bytes = 0;
    for (const QString& path : qEnvironmentVariable(ChildFiles).split(QLatin1Char('\n'))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    QLabel window(QString::number(bytes));
    window.resize(480, 800);
    window.show();
    QCoreApplication::processEvents();
    std::printf("usable bytes=%lld\n", static_cast<long long>(bytes));
    return 0;
}

int StartupChild(int argc, char** argv)
{
    if (qEnvironmentVariable(ChildMode) == QLatin1String("bare"))
        return BareStartupChild(argc, argv);
    qAddPreRoutine(WatchTheStartup);
    return ApplicationEntry(argc, argv);
}

// What one started process printed, and when its "usable" line arrived.
struct ChildRun {
    double usableMs = -1;
    double wholeMs = -1;
    std::map<QString, double> figures;
};

ChildRun RunChild(const char* mode)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ChildMode), QLatin1String(mode));
    environment.insert(QStringLiteral("ARDENTA_DOCUMENTS"), Documents::Root());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QLatin1String(ChildFiles), StartupFiles().join(QLatin1Char('\n')));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ChildRun run;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        child.waitForReadyRead(100);
        out += child.readAll();
        if (run.usableMs < 0 && out.contains("usable"))
            run.usableMs = clock.nsecsElapsed() / 1e6;
        if (clock.elapsed() > 120000) {
            child.kill();
            child.waitForFinished();
            break;
        }
    }
    child.waitForFinished();
    run.wholeMs = clock.nsecsElapsed() / 1e6;
    for (const QByteArray& word : out.simplified().split(' ')) {
        const qsizetype eq = word.indexOf('=');
        if (eq > 0)
            run.figures[QString::fromLatin1(word.left(eq))] = word.mid(eq + 1).toDouble();
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !out.contains("usable")) {
        std::fprintf(stderr, "the started program said: %s\n", out.constData());
        run.usableMs = -1;
    }
    return run;
}

// The fastest of a few bare Qt processes that read the start-up files and show a window.
double BareProcessMs()
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, RunChild("bare").usableMs);
    return best;
}

void StartUpInFreshProcess(benchmark::State& bench, const char* mode)
{
    const double readMs = ReadStartupFilesMs();
    const double bareMs = BareProcessMs();
    QList<double> usable;
    QList<double> whole;
    QList<double> longestStalls;
    ChildRun run;
    for (auto _ : bench) {
        run = RunChild(mode);
        if (run.usableMs < 0 || run.figures["events"] != EventsOfTheDay
            || run.figures["members"] != MemberCount || run.figures["pbs"] != MemberCount * PBsPerMember) {
            bench.SkipWithError("the started program did not open on the centre's day");
            return;
        }
        bench.SetIterationTime(run.usableMs / 1e3);
        usable.append(run.usableMs);
        whole.append(run.wholeMs);
        longestStalls.append(run.figures["stall_ms"]);
    }
    bench.counters["events"] = run.figures["events"];
    bench.counters["members"] = run.figures["members"];
    bench.counters["usable_min_ms"] = *std::min_element(usable.begin(), usable.end());
    bench.counters["usable_median_ms"] = Median(usable);
    bench.counters["stall_min_ms"] = *std::min_element(longestStalls.begin(), longestStalls.end());
    bench.counters["stall_median_ms"] = Median(longestStalls);
    bench.counters["stall_max_ms"] = *std::max_element(longestStalls.begin(), longestStalls.end());
    bench.counters["process_to_exit_median_ms"] = Median(whole);
    bench.counters["bare_process_ms"] = bareMs;
    bench.counters["read_files_ms"] = readMs;
    bench.counters["usable_median_x_bare"] = Median(usable) / bareMs;
    bench.counters["portraits_after_usable_ms"] = run.figures["after_usable_ms"];
    bench.counters["members_with_portraits"] = run.figures["with_portraits"];
    bench.counters["portraits_shown"] = run.figures["shown"];
}

void StartupToUsableScreen(benchmark::State& bench)
{
    StartUpInFreshProcess(bench, "plain");
}

int MembersWithPortraits()
{
    int count = 0;
    for (const auto& [key, member] : QXData->memberList)
        count += member->memberportraitdownloaded;
    return count;
}

// The same start-up when every member has a portrait on disk; then the time after the screen is usable
// until every portrait is shown, read in the background.
void StartupWithPortraits(benchmark::State& bench)
{
    // Once, however often the benchmark is run.
    [[maybe_unused]] static const bool given = [] {
        GivePortraitsToEveryMember();
        return true;
    }();
    StartUpInFreshProcess(bench, "portraits");
    if (bench.counters["members_with_portraits"] != MemberCount
        || bench.counters["portraits_shown"] != MemberCount)
        bench.SkipWithError("the start-up did not find and show every portrait");
}

// The screen as a sign-in leaves it for a first show: lists empty but the event types that the splash
// loaded.
void ResetToSignedIn()
{
    QXData->memberList.Clear();
    QXData->crList.Clear();
    QXData->pbList.Clear();
    QXData->favouriteEventList.Clear();
    QXData->eventGuidList.Clear();
    QXData->eventResultList.Clear();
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

BENCHMARK(StartupToUsableScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(RebuildViews)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(StartupWithPortraits)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
    if (qEnvironmentVariableIsSet(ChildMode))
        return StartupChild(argc, argv);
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
