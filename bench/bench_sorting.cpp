// The results screen's order and search at a large meeting's size: 300 nominated cards re-sorted by each of
// the six keys (the direction turned every time, so each sort meets the reverse order, the insertion's worst
// case), and the search that parks half of the cards, then lets them back. A filter pass runs every 100 ms
// while the official types and a re-sort follows every place computation, so both must stay within a frame
// or two. Reported against reading every card's sort values once, measured in the same run.
#include "bench/BenchForms.h"
#include "model/DataForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "results/Sorting.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {
constexpr int CardCount = 300;

void FillAndOpen()
{
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_date = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    QXData->currentSettings.startNominated = true;
    const auto event = AddShotPut();
    QList<std::shared_ptr<t_member_data>> members;
    for (int i = 0; i < CardCount; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = QStringLiteral("m-%1").arg(i);
        // Numbers, names and PBs in an order unrelated to the build order.
        const int shuffled = (i * 7919) % CardCount;
        member->memberID = QString::number(1000 + shuffled);
        member->firstname
            = (i % 2 ? QStringLiteral("Odd") : QStringLiteral("Even")) + QString::number(shuffled);
        member->surname = QStringLiteral("Surname%1").arg((i * 31) % CardCount);
        member->ageGroup = QString::number(10 + i % 4);
        member->gender = i % 8 < 4 ? QStringLiteral("F") : QStringLiteral("M");
        QXData->memberList.Add(member);
        if (i % 10) {
            auto pb = std::make_shared<t_pb_data>();
            pb->memberGuid = member->memberGuid;
            pb->eventName = event->shortName;
            pb->resultValue = QStringLiteral("%1.%2").arg(5 + shuffled % 9).arg(shuffled % 90 + 10);
            QXData->pbList.Add(pb);
        }
        members << member;
    }
    Race->OpenForMembers(members, event->shortName, QStringLiteral("Final"));
    while (Race->Busy())
        Race->TimerLoadTimer();
    // Places and Order# comments for the keys that read them.
    const auto& rows = Race->NominatedRows();
    for (int i = 0; i < rows.size(); ++i) {
        rows[i]->SetPlace(i % 3 ? 0 : 1 + (i * 13) % 100);
        rows[i]->State().result->comments = i % 4 ? QString::number((i * 17) % 200) : QString();
    }
}

// The layout requests a pass posts, handled as the event loop would before the next timer tick: part of
// the pass's cost, and left queued they would make every later post search a growing queue.
void SettleLayouts()
{
    QCoreApplication::sendPostedEvents();
}

std::vector<TListBoxResults*> ListOrder()
{
    std::vector<TListBoxResults*> cards;
    for (int i = 0; i < Race->NominatedList()->Count(); ++i)
        cards.push_back(Race->NominatedList()->At(i));
    return cards;
}

// Baseline, the floor of any order: every card's sort values read once.
void ReadSortValues(benchmark::State& bench)
{
    const auto cards = ListOrder();
    for (auto _ : bench)
        for (const TListBoxResults* card : cards)
            benchmark::DoNotOptimize(Sorting::RowKey::Of(card->State()));
}

// The nominated list re-sorted: the comparisons, the insertion and the cards moved in the list.
void ResortNominated(benchmark::State& bench)
{
    QXData->currentSettings.sorting = Sorting::SortTexts()[static_cast<std::size_t>(bench.range(0))];
    Race->UpdateSortKey();
    for (auto _ : bench) {
        QXData->currentSettings.sortAscending = !QXData->currentSettings.sortAscending;
        Race->SortNominatedList();
        SettleLayouts();
    }
    QXData->currentSettings.sortAscending = true;
    if (Race->NominatedList()->Count() != CardCount)
        bench.SkipWithError("a card went missing");
}

// One search tick that parks half of the cards, and the tick that lets them back.
void FilterHalfThenClear(benchmark::State& bench)
{
    for (auto _ : bench) {
        Race->SearchEdit()->setText(QStringLiteral("odd"));
        Race->TimerSearchTimer();
        SettleLayouts();
        Race->SearchEdit()->clear();
        Race->TimerSearchTimer();
        SettleLayouts();
    }
    bench.counters["filter_passes"] = benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(ReadSortValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResortNominated)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterHalfThenClear)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunWithForms(argc, argv, FillAndOpen, [] { Race->close(); });
}
