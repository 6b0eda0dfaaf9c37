// Making a high-jump height current on 300 rows (200 nominated, 100 denominated), with the place
// computation and the save it triggers: it runs on every tap of a height item and twice per added height.
// Reported against its floor measured in the same run: the place computation and the save alone.
#include "bench/BenchForms.h"
#include "model/DataForm.h"
#include "results/HeightsBar.h"
#include "results/ListBoxHeights.h"
#include "results/RaceForm.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {
constexpr int RowCount = 300;
constexpr int DenominatedCount = 100;
constexpr int HeightCount = 6;

void OpenHighJump()
{
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_date = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    QXData->currentSettings.startNominated = true;
    auto event = std::make_shared<t_event_data>();
    event->shortName = QStringLiteral("High Jump");
    event->unitOfMeasure = QStringLiteral("m");
    event->eventTypeCategory = QStringLiteral("jumping");
    event->improvement = QStringLiteral("Up");
    QXData->eventList.Add(event);
    QList<std::shared_ptr<t_member_data>> members;
    for (int i = 0; i < RowCount; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = QStringLiteral("m-%1").arg(i);
        member->memberID = QString::number(1000 + i);
        member->firstname = QStringLiteral("First%1").arg(i);
        member->surname = QStringLiteral("Surname%1").arg(i);
        member->ageGroup = QString::number(10 + i % 4);
        member->gender = i % 2 ? QStringLiteral("M") : QStringLiteral("F");
        QXData->memberList.Add(member);
        members << member;
    }
    Race->resize(420, 800);
    Race->OpenForMembers(members, event->shortName, QStringLiteral("Final"));
    while (Race->Busy())
        Race->TimerLoadTimer();
    for (int i = 0; i < DenominatedCount; ++i) {
        TListBoxResults* row = Race->NominatedRows().back();
        row->State().result->nominated = false;
        Race->DenominateAfterSwipe(row);
    }
    // Heights 1.00 to 1.25 with marks at every one: most athletes clear, some pass, some go out.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> mark(0, 9);
    for (int h = 0; h < HeightCount; ++h) {
        Race->AddHeight(1.0 + 0.05 * h);
        for (TListBoxResults* row : Race->NominatedRows()) {
            CardState& state = row->State();
            if (!state.InAtCurrentHeight())
                continue;
            const int m = mark(random);
            state.AttemptClick(0);
            if (m >= 7) {
                state.AttemptClick(0);
                state.AttemptClick(1);
                if (m == 9)
                    state.AttemptClick(1);
            } else if (m == 6) {
                state.AttemptClick(0);
                state.AttemptClick(0);
            }
        }
    }
}

// Floor: the place computation (with the height counts) and the save, without moving the height.
void PlaceAndSave(benchmark::State& bench)
{
    for (auto _ : bench)
        Race->RecomputePlaces();
}

// A tap on a height item: every row moves to that height, then places and the save.
void SetCurrentHeight(benchmark::State& bench)
{
    HeightList* list = Race->HeightsBarWidget()->List();
    int index = HeightCount - 1;
    for (auto _ : bench) {
        index = index == HeightCount - 1 ? HeightCount - 2 : HeightCount - 1;
        Race->SetCurrentHeight(index, list->At(index)->hjHeight());
    }
    if (Race->NominatedRows().size() != RowCount - DenominatedCount)
        bench.SkipWithError("the rows are not the ones measured");
}

BENCHMARK(PlaceAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(SetCurrentHeight)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunWithForms(argc, argv, OpenHighJump, [] { Race->close(); });
}
