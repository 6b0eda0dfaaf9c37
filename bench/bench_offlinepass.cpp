// The offline download at a real centre's size: 36 events' entry lists of 60 entrants fetched from the sample
// service on loopback onto a day whose entry file already holds 9,840 entries (12,000 when the pass is done).
// Measured: the whole pass until the day's files hold every entry, every prepared result file and every
// event marked fetched, the longest step, the longest time the event loop waited for the interface thread
// during the pass, and the wait for the background writer at its end; the floor is the 36 bare GETs of the
// same replies, fetched as the program fetches them, and one atomic write of the finished day file, in the
// same run.
#include "bench/BenchChecks.h"
#include "bench/BenchRatios.h"
#include "bench/BenchService.h"
#include "events/DownloadScheduler.h"
#include "events/EventsStartup.h"
#include "model/DataForm.h"
#include "platform/Documents.h"
#include "platform/InstallSettings.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tools/sample-service/SampleService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {
constexpr int EventsOfTheDay = 200;
constexpr int FetchedBefore = 164;
constexpr int EntrantsPerEvent = 60;
const char centreGuid[] = "c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60";
const QString EventNames[] = { QStringLiteral("Shot Put"), QStringLiteral("Discus"),
    QStringLiteral("Long Jump"), QStringLiteral("100m") };

QString Guid(int kind, int i)
{
    return QStringLiteral("%1-0000-4000-8000-%2")
        .arg(kind, 8, 10, QLatin1Char('0'))
        .arg(i, 12, 10, QLatin1Char('0'));
}

QString AgeOf(int event)
{
    return QStringLiteral("U%1").arg(8 + event % 10);
}
QString GenderOf(int event)
{
    return event % 2 ? QStringLiteral("M") : QStringLiteral("F");
}

std::shared_ptr<t_event_result_guids> Entry(const t_event_guids& event, int ev, int k)
{
    auto entry = std::make_shared<t_event_result_guids>();
    entry->nominated = true;
    entry->eventType = event.eventType;
    entry->heattype = event.heatType;
    entry->eventGuid = event.eventGuid;
    entry->eventResultGuid = Guid(3, ev * EntrantsPerEvent + k);
    entry->memberGuid = Guid(1, (ev * 7 + k * 13) % 20000);
    entry->membershipNumber = QString::number(100000 + (ev * 7 + k * 13) % 20000);
    entry->firstname = QStringLiteral("First%1").arg(k % 700);
    entry->surname = QStringLiteral("Surname%1").arg((ev + k) % 900);
    return entry;
}

// The service's entry list of one event, shaped like its replies.
QByteArray EntryReply(const t_event_guids& event, int ev)
{
    QByteArray out = "[";
    for (int k = 0; k < EntrantsPerEvent; ++k) {
        const auto e = Entry(event, ev, k);
        if (k)
            out += ",\n";
        out += "{\"eventType\":\"" + e->eventType.toUtf8() + "\",\"eventGuid\":\"" + e->eventGuid.toUtf8()
            + "\",\"eventResult\":\"\",\"eventResultGuid\":\"" + e->eventResultGuid.toUtf8()
            + "\",\"firstname\":\"" + e->firstname.toUtf8() + "\",\"memberGuid\":\"" + e->memberGuid.toUtf8()
            + "\",\"membershipNumber\":\"" + e->membershipNumber.toUtf8() + "\",\"surname\":\""
            + e->surname.toUtf8() + "\",\"heattype\":\"" + e->heattype.toUtf8()
            + "\",\"ispb\":\"\",\"seasonBest\":\"\",\"improvement\":\"Up\",\"raceInfo\":\"\",\"raceNumber\":"
              "\"1\","
              "\"racePlace\":\"0\",\"laneNumber\":\"1\",\"timingType\":\"Manual\",\"raceTime\":\"\","
              "\"heatNumber\":\"1\",\"comments\":\"\",\"location\":\"Harbour Vale Athletics Centre\"}";
    }
    return out + "]";
}

// The store, the sample service's data and the day's files before the pass.
struct Centre {
    QByteArray dayFile;
    QByteArray finishedDayFile;
    QString dayPath;
    qint64 replyBytes = 0;

    void Fill(const QString& serviceFolder)
    {
        s_settings& s = QXData->currentSettings;
        s.current_centre = QStringLiteral("Bench Centre");
        s.current_user = QStringLiteral("official");
        s.current_guid = QString::fromLatin1(centreGuid);
        s.current_date = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
        for (const QString& name : EventNames) {
            auto type = std::make_shared<t_event_data>();
            type->shortName = name;
            type->unitOfMeasure = name == QLatin1String("100m") ? QStringLiteral("m.s") : QStringLiteral("m");
            type->improvement = name == QLatin1String("100m") ? QStringLiteral("Down") : QStringLiteral("Up");
            QXData->eventList.Add(type);
        }
        MustWrite(serviceFolder + "/service.json",
            QByteArray("{\"centreGuid\":\"") + centreGuid + "\",\"accounts\":[]}");
        QDir(serviceFolder).mkpath(QStringLiteral("entries"));
        for (int ev = 0; ev < EventsOfTheDay; ++ev) {
            auto event = std::make_shared<t_event_guids>();
            event->eventGuid = Guid(5, ev);
            event->eventType = EventNames[ev % 4];
            event->heatType = QStringLiteral("Final");
            event->age = AgeOf(ev);
            event->gender = GenderOf(ev / 10);
            QXData->eventGuidList.Add(event);
            if (ev < FetchedBefore) {
                for (int k = 0; k < EntrantsPerEvent; ++k)
                    QXData->eventResultDownloadList.Add(Entry(*event, ev, k));
            } else {
                const QByteArray reply = EntryReply(*event, ev);
                MustWrite(serviceFolder + "/entries/" + event->eventGuid + ".json", reply);
                replyBytes += reply.size();
            }
        }
        MustSave(QXFile->SaveEventResultGUIDs(s.current_date), "The day's entries");
        QXData->eventResultDownloadList.Clear();
        dayPath = QXFile->GetEventResultGUIDFileName(s.current_date);
        TQXFile::ReadFile(dayPath, dayFile);
        // The day's file as the pass leaves it, for the floor's write; Reset puts back the one before the
        // pass.
        for (int ev = FetchedBefore; ev < EventsOfTheDay; ++ev)
            for (int k = 0; k < EntrantsPerEvent; ++k)
                QXData->eventResultDownloadList.Add(Entry(*QXData->eventGuidList.At(ev), ev, k));
        MustSave(QXFile->SaveEventResultGUIDs(s.current_date), "The finished day's entries");
        QXData->eventResultDownloadList.Clear();
        TQXFile::ReadFile(dayPath, finishedDayFile);
    }

    // The day as before the pass: the 36 events not fetched, no result files of theirs, the day's file with
    // its 9,840 entries.
    void Reset()
    {
        const s_settings& s = QXData->currentSettings;
        for (int ev = 0; ev < EventsOfTheDay; ++ev) {
            const auto& event = QXData->eventGuidList.At(ev);
            event->downloaded = ev < FetchedBefore;
            if (ev >= FetchedBefore)
                QFile::remove(QXFile->GetEventResultFileName(
                    event->eventType, event->heatType, event->age, event->gender));
        }
        MustSave(QXFile->SaveEventGUIDs(s.current_date), "The day's events");
        MustSave(TQXFile::WriteFile(dayPath, dayFile), "The day's entries");
        QXFile->LoadEventResultGUIDs(s.current_date);
        QXData->eventResultDownloadList.Clear();
    }

    // Every entry of the day is in the file, every event fetched has its result file, and the day's event
    // file marks them all fetched.
    bool Complete() const
    {
        QByteArray bytes;
        TQXFile::ReadFile(dayPath, bytes);
        if (!bytes.startsWith("QXEventResultGUIDDataFile,12000,")
            || !bytes.contains(Guid(3, EventsOfTheDay * EntrantsPerEvent - 1).toLatin1()))
            return false;
        for (int ev = FetchedBefore; ev < EventsOfTheDay; ++ev) {
            const auto& event = QXData->eventGuidList.At(ev);
            if (!QFile::exists(QXFile->GetEventResultFileName(
                    event->eventType, event->heatType, event->age, event->gender)))
                return false;
        }
        QByteArray events;
        TQXFile::ReadFile(QXFile->GetEventGUIDFileName(QXData->currentSettings.current_date), events);
        return events.count("downloaded,true,") == EventsOfTheDay;
    }
};
Centre centre;

class QuietScreen : public EventsScreenView {
public:
    ProgressTarget* ProgressLabel() override { return nullptr; }
    void ShowProgress() override { }
    void HideProgress() override { }
    bool HasEventItems() const override { return true; }
    void ShowWorkingDay() override { }
    void RefreshEventItems() override { }
    void BuildPickerLists() override { }
    void BuildMemberLists() override { }
    void RebuildViews() override { }
    void ShowManualNominationsButton(bool) override { }
    void SignOut() override { }
};

class QuietSchedulerView : public DownloadSchedulerView {
public:
    bool FormVisible() const override { return true; }
    bool ProgressOverlayShown() const override { return false; }
    void HandOver(const PendingRace&) override { }
    QDateTime ChosenDay() const override { return {}; }
    void ClearDayViews() override { }
    void StartInitialLoad() override { }
    void ResyncAll() override { }
    void HideProgress() override { }
    ProgressTarget* RefreshBar(Refresh) override { return nullptr; }
    void ShowLoadedCount(Refresh, int) override { }
    void HideRefreshBar(Refresh) override { }
    void RebuildMemberTable() override { }
    void FollowAllowManual() override { }
    void RebuildViews() override { }
    void ShowDownloadLine(const QString&, bool, int, int) override { }
};

// The longest time between two turns of the event loop: what the official feels as a frozen screen.
class StallWatch {
public:
    StallWatch()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { Turn(); });
    }
    void Start()
    {
        longestMs = 0;
        clock.start();
        timer.start();
    }
    void Stop() { timer.stop(); }
    void Turn()
    {
        longestMs = std::max(longestMs, clock.nsecsElapsed() / 1e6);
        clock.start();
    }
    double longestMs = 0;

private:
    QTimer timer;
    QElapsedTimer clock;
};

void BM_OfflinePass(benchmark::State& state)
{
    QuietScreen screen;
    EventsStartup startup(screen);
    QuietSchedulerView view;
    DownloadScheduler scheduler(view, startup);
    StallWatch watch;
    double longestStep = 0;
    double longestStall = 0;
    double longestFinish = 0;
    int steps = 0;
    for (auto _ : state) {
        centre.Reset();
        startup.offlineDownloadDone = false;
        QElapsedTimer pass;
        pass.start();
        watch.Start();
        steps = 0;
        while (!startup.offlineDownloadDone) {
            QElapsedTimer step;
            step.start();
            scheduler.Tick();
            longestStep = std::max(longestStep, step.nsecsElapsed() / 1e6);
            ++steps;
            // A turn of the event loop between steps, as the timer gives.
            QCoreApplication::processEvents();
            watch.Turn();
        }
        // The pass holds until its files are on disk: the wait for the writer is part of it.
        QElapsedTimer finish;
        finish.start();
        QXFile->FinishDayEntryWrite();
        longestFinish = std::max(longestFinish, finish.nsecsElapsed() / 1e6);
        state.SetIterationTime(pass.nsecsElapsed() / 1e9);
        watch.Stop();
        longestStall = std::max(longestStall, watch.longestMs);
        if (!centre.Complete()) {
            QByteArray bytes;
            TQXFile::ReadFile(centre.dayPath, bytes);
            std::fprintf(stderr, "steps %d, list %d, file %s\n", steps, QXData->eventResultList.Count(),
                bytes.left(40).constData());
            state.SkipWithError("the pass did not bring every entry to the day's file");
            return;
        }
    }
    state.counters["steps"] = steps;
    state.counters["longest_step_ms"] = longestStep;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["writer_wait_ms"] = longestFinish;
}

// The longest step alone: the one that merges the last event's entries (11,940 onto the day) and creates
// its result file, the download included.
void BM_OfflineLongestStep(benchmark::State& state)
{
    QuietScreen screen;
    EventsStartup startup(screen);
    QuietSchedulerView view;
    DownloadScheduler scheduler(view, startup);
    for (auto _ : state) {
        centre.Reset();
        for (int ev = FetchedBefore; ev < EventsOfTheDay - 1; ++ev)
            QXData->eventGuidList.At(ev)->downloaded = true;
        QElapsedTimer step;
        step.start();
        scheduler.Tick();
        state.SetIterationTime(step.nsecsElapsed() / 1e9);
        QXFile->FinishDayEntryWrite();
        if (!QXData->eventGuidList.At(EventsOfTheDay - 1)->downloaded) {
            state.SkipWithError("the step did not fetch the event");
            return;
        }
    }
}

// The floor: the 36 replies fetched over one kept connection, uncompressed as the program asks for them, and
// the finished day file written once beside the day's own, by the atomic write every save uses.
void BM_BareGets(benchmark::State& state)
{
    QNetworkAccessManager network;
    const QString dayCopy = centre.dayPath + QStringLiteral(".floor");
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (int ev = FetchedBefore; ev < EventsOfTheDay; ++ev)
            bytes += BareGet(network,
                InstallSettings::Current().serviceBaseAddress + "events/geteventresultsbyevent/"
                    + Guid(5, ev));
        const bool written = TQXFile::WriteFile(dayCopy, centre.finishedDayFile);
        if (bytes != centre.replyBytes || !written) {
            state.SkipWithError("the replies were not fetched whole or the day file was not written");
            return;
        }
    }
    QFile::remove(dayCopy);
}

BENCHMARK(BM_BareGets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OfflinePass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_OfflineLongestStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QTemporaryDir data;
    Documents::SetRoot(root.path());
    QXData = new TQXData;
    QXFile = new TQXFile;
    centre.Fill(data.path());
    SampleService service(data.path());
    if (!ServeSampleData(service))
        return 1;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({ { "offline pass / GETs + write", "BM_OfflinePass", "BM_BareGets" } });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    delete QXWeb;
    delete QXFile;
    delete QXData;
    return 0;
}
