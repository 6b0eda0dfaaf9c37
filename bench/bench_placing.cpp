// Placing the nominated rows runs after every keypad entry, so one computation must stay well inside a frame
// (16 ms). 500 rows in 8 age groups and genders, with countback on and many equal bests. Reported against a
// scan that only reads each row's best-result text and group, measured in the same run.
#include "bench/BenchForms.h"
#include "model/DataForm.h"
#include "results/CardState.h"
#include "results/Placing.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {
constexpr int RowCount = 500;
constexpr int GroupCount = 8;

std::vector<std::unique_ptr<CardState>> cards;

void FillRows()
{
    auto event = std::make_shared<t_event_data>();
    event->shortName = QStringLiteral("Long Jump");
    event->unitOfMeasure = QStringLiteral("m");
    event->eventTypeCategory = QStringLiteral("jumping");
    event->improvement = QStringLiteral("Up");
    QXData->eventList.Add(event);
    std::mt19937 random(42);
    // Bests on a 10 cm grid: most rows share their best with others and go to countback.
    std::uniform_int_distribution<int> tenths(30, 50);
    std::uniform_int_distribution<int> fouls(0, 5);
    for (int i = 0; i < RowCount; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = QStringLiteral("m-%1").arg(i);
        member->memberID = QString::number(1000 + i);
        member->firstname = QStringLiteral("First%1").arg(i);
        member->surname = QStringLiteral("Surname");
        member->ageGroup = QString::number(10 + (i % GroupCount) / 2);
        member->gender = i % 2 ? QStringLiteral("M") : QStringLiteral("F");
        QXData->memberList.Add(member);
        auto entry = std::make_shared<t_event_result_guids>();
        entry->eventType = event->shortName;
        entry->heattype = QStringLiteral("Final");
        entry->memberGuid = member->memberGuid;
        auto card = std::make_unique<CardState>();
        card->Build(entry, nullptr);
        for (int slot = 0; slot < CardState::SlotCount; ++slot)
            card->SetFieldResult(fouls(random) == 0 ? QStringLiteral("No Jump")
                                                    : QString::number(tenths(random) / 10.0, 'f', 2),
                slot);
        cards.push_back(std::move(card));
    }
}

std::vector<CardState*> Rows()
{
    std::vector<CardState*> rows;
    for (const auto& card : cards)
        rows.push_back(card.get());
    return rows;
}

void ScanRows(benchmark::State& bench)
{
    const auto rows = Rows();
    for (auto _ : bench) {
        qsizetype total = 0;
        for (CardState* row : rows)
            total += row->PlaceResult().size() + Placing::GroupKey(*row).size() + row->Status().size();
        benchmark::DoNotOptimize(total);
    }
}

void RecomputePlaces(benchmark::State& bench)
{
    const auto rows = Rows();
    PlacingOptions options;
    options.fieldCountBack = true;
    for (auto _ : bench)
        benchmark::DoNotOptimize(Placing::RecomputePlaces(rows, {}, options));
}
} // namespace

BENCHMARK(ScanRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecomputePlaces)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunWithForms(
        argc, argv, [] { FillRows(); }, [] { cards.clear(); });
}
