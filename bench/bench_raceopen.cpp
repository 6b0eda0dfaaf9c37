// Opening the results screen on 200 entrants read from local files: the collection, one card per tick, and
// a keypad entry on the full screen. The build is reported against reading the same result file alone,
// measured in the same run, because absolute times on these machines are noisy.
#include "bench/BenchChecks.h"
#include "bench/BenchForms.h"
#include "model/DataForm.h"
#include "platform/Prompts.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "storage/FileForm.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>
#include <sys/resource.h>

namespace {
constexpr int EntrantCount = 200;
const QString EventGuid = QStringLiteral("e-shot");

void FillStoreAndFiles()
{
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_date = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    const auto event = AddShotPut();
    auto scheduled = std::make_shared<t_event_guids>();
    scheduled->eventGuid = EventGuid;
    scheduled->eventType = event->shortName;
    scheduled->heatType = QStringLiteral("Final");
    scheduled->age = QStringLiteral("12");
    scheduled->gender = QStringLiteral("F");
    QXData->eventGuidList.Add(scheduled);

    TQXFile::ResultList results;
    for (int i = 0; i < EntrantCount; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = QStringLiteral("m-%1").arg(i);
        member->memberID = QString::number(1000 + i);
        member->firstname = QStringLiteral("First%1").arg(i);
        member->surname = QStringLiteral("Surname%1").arg(i);
        member->ageGroup = QStringLiteral("12");
        member->gender = QStringLiteral("F");
        QXData->memberList.Add(member);
        auto entry = std::make_shared<t_event_result_guids>();
        entry->eventType = event->shortName;
        entry->heattype = scheduled->heatType;
        entry->eventGuid = EventGuid;
        entry->memberGuid = member->memberGuid;
        entry->eventResultGuid
            = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        QXData->eventResultList.Add(entry);
        auto result = std::make_shared<t_result>();
        result->eventType = entry->eventType;
        result->heattype = entry->heattype;
        result->eventGuid = EventGuid;
        result->memberGuid = member->memberGuid;
        result->eventResultGuid = entry->eventResultGuid;
        result->membershipNumber = member->memberID;
        result->SetUom(event->unitOfMeasure);
        result->SetFieldResult(0, QStringLiteral("0%1.%2").arg(4 + i % 5).arg(i % 90 + 10));
        results.Add(result);
    }
    MustSave(QXFile->SaveEventResultGUIDs(QXData->currentSettings.current_date), "The day's entries");
    MustSave(QXFile->SaveEventResults(
                 event->shortName, scheduled->heatType, QStringLiteral("12"), QStringLiteral("F"), &results),
        "The event's results");
    QXData->eventResultList.Clear();
}

void Open()
{
    Race->OpenForEvents({ QXData->GetEventGuid(EventGuid) }, QStringLiteral("Shot Put"),
        QStringLiteral("Final"), EventGuid, QXData->GetEvent(QStringLiteral("Shot Put")), false);
}

long PeakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Baseline: the one result file read and parsed, no screen.
void ReadResultFile(benchmark::State& bench)
{
    for (auto _ : bench) {
        // A save drops the file store's cache, so every read parses the file.
        QXFile->SaveEventResults({}, {}, {}, {}, nullptr);
        benchmark::DoNotOptimize(QXFile->LoadEventResultsFor(EventGuid));
    }
}

// The opening and the build, ticks driven directly so the 10 ms timer interval is not counted; the longest
// tick is what the interface waits for at most while the screen builds.
void OpenAndBuild(benchmark::State& bench)
{
    double longestTickMs = 0;
    long heapBytes = 0;
    for (auto _ : bench) {
        Open();
        QElapsedTimer tick;
        while (Race->Busy()) {
            tick.start();
            Race->TimerLoadTimer();
            longestTickMs = std::max(longestTickMs, tick.nsecsElapsed() / 1e6);
        }
        if (Race->NominatedRows().size() + Race->DenominatedRows().size() != EntrantCount)
            bench.SkipWithError("not every entrant got a card");
        // The close frees the cards: what it gives back is the built screen's size.
        const long built = static_cast<long>(mallinfo2().uordblks);
        Race->close();
        heapBytes = built - static_cast<long>(mallinfo2().uordblks);
    }
    bench.counters["longest_tick_ms"] = longestTickMs;
    bench.counters["screen_heap_kb"] = double(heapBytes) / 1024;
    bench.counters["peak_rss_kb"] = double(PeakRssKb());
}

// With the real 10 ms timer: what the official waits until the last card is built.
void OpenAndBuildWithTimer(benchmark::State& bench)
{
    for (auto _ : bench) {
        Open();
        while (Race->Busy())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// One key and its commit on a full screen, up to the edited card repainted. The keys before the last are
// typed untimed; each commit must store the value typed without a question, alternately two values so that
// every commit changes the card.
void KeypadEntry(benchmark::State& bench)
{
    Open();
    while (Race->Busy())
        Race->TimerLoadTimer();
    TListBoxResults* row = Race->NominatedRows().value(EntrantCount / 2);
    if (!row) {
        bench.SkipWithError("no nominated row");
        return;
    }
    ScriptedPrompts prompts;
    int i = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        const QString value = i++ % 2 ? QStringLiteral("7.13") : QStringLiteral("7.17");
        Race->OpenKeypad(row, 0);
        for (const QChar key : value.chopped(1))
            Race->KeypadInput(key);
        bench.ResumeTiming();
        Race->KeypadInput(value.back());
        Race->CommitEdit();
        row->repaint();
        bench.PauseTiming();
        const QString stored = row->State().result->fieldResult(0);
        if (Race->ConfirmShown() || !prompts.questions.isEmpty() || !prompts.messages.isEmpty()
            || std::abs(stored.toDouble() - value.toDouble()) > 1e-6) {
            bench.SkipWithError("the keypad did not store the value typed without a question");
            break;
        }
        bench.ResumeTiming();
    }
    Race->CloseKeypad();
}
} // namespace

BENCHMARK(ReadResultFile)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenAndBuildWithTimer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(KeypadEntry)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunWithForms(argc, argv, [] {
        FillStoreAndFiles();
        Race->sources.downloadEventResults = [](const QString&) { return false; };
        Race->resize(420, 800);
    });
}
