// Building results cards offscreen: the results screen builds one card per timer tick, so one card must
// cost far less than a tick. Reported against building the card's state alone, measured in the same run.
#include "bench/BenchForms.h"
#include "model/DataForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {
// The store and both benchmarks share this count, so each entrant index from 0 to 299 has its
// member and PB; it also divides the totals into per-card figures.
constexpr int CardCount = 300;

void FillStore()
{
    const auto event = AddShotPut();
    for (int i = 0; i < CardCount; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = QStringLiteral("m-%1").arg(i);
        member->memberID = QString::number(1000 + i);
        member->firstname = QStringLiteral("First%1").arg(i);
        member->surname = QStringLiteral("Surname%1").arg(i);
        member->ageGroup = QStringLiteral("12");
        member->gender = i % 2 ? QStringLiteral("M") : QStringLiteral("F");
        QXData->memberList.Add(member);
        auto pb = std::make_shared<t_pb_data>();
        pb->memberGuid = member->memberGuid;
        pb->eventName = event->shortName;
        pb->resultValue = QStringLiteral("5.00");
        QXData->pbList.Add(pb);
    }
}

// The guid repeats the pattern FillStore gives its members, so the two must change together.
std::shared_ptr<t_event_result_guids> Entrant(int i)
{
    auto entry = std::make_shared<t_event_result_guids>();
    entry->eventType = QStringLiteral("Shot Put");
    entry->heattype = QStringLiteral("Final");
    entry->memberGuid = QStringLiteral("m-%1").arg(i);
    // The remainder plus 10 keeps two decimals: 0 gives 4.10, 89 gives 4.99 and 90 starts again at
    // 4.10, all below the stored PB of 5.00.
    entry->eventResult = QStringLiteral("4.%1").arg(i % 90 + 10);
    return entry;
}

// Heap bytes in use (glibc's count), so that memory freed by an earlier run does not hide the growth.
long HeapInUse()
{
    // Signed, so that a heap that shrank between two readings gives a negative difference instead
    // of wrapping.
    return static_cast<long>(mallinfo2().uordblks);
}

void BuildCardStates(benchmark::State& bench)
{
    for (auto _ : bench) {
        // Holds every state until the iteration ends, so freeing them is timed too.
        std::vector<std::unique_ptr<CardState>> cards;
        for (int i = 0; i < CardCount; ++i) {
            cards.push_back(std::make_unique<CardState>());
            cards.back()->Build(Entrant(i), nullptr);
        }
        benchmark::DoNotOptimize(cards.data());
    }
    // Cards per second, inverted to seconds per card: 300 cards in 3 ms give 0.00001, which the
    // console prints as 10u.
    bench.counters["per_card_us"] = benchmark::Counter(double(CardCount) * bench.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BuildAndPaintCards(benchmark::State& bench)
{
    long bytesPerCard = 0;
    for (auto _ : bench) {
        QWidget screen;
        screen.resize(400, 800);
        auto* list = new CardList(&screen);
        list->setGeometry(screen.rect());
        screen.show();
        // Read after the window is shown, so its own set-up stays out of the bytes per card,
        // though not out of the time.
        const long before = HeapInUse();
        for (int i = 0; i < CardCount; ++i) {
            auto* card = new TListBoxResults(list, Entrant(i));
            card->AttachToList(list);
        }
        // Grabbing renders the widget at once, without waiting for the event loop, so painting is
        // timed.
        benchmark::DoNotOptimize(screen.grab());
        // Must be read while the screen still exists; each iteration overwrites the last.
        bytesPerCard = (HeapInUse() - before) / CardCount;
    }
    bench.counters["per_card_us"] = benchmark::Counter(double(CardCount) * bench.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    bench.counters["bytes_per_card"] = double(bytesPerCard);
}
} // namespace

BENCHMARK(BuildCardStates)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndPaintCards)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWithForms(argc, argv, [] { FillStore(); });
}
