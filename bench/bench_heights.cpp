// Making a high-jump height current on 300 rows (200 nominated, 100 denominated), with the place
// computation and the save it triggers: it runs on every tap of a height item and twice per added height.
// Reported against its floor measured in the same run: the same rows placed the plain way and the files the
// save wrote, written once.
#include "bench/BenchForms.h"
#include "bench/BenchRatios.h"
#include "model/DataForm.h"
#include "results/HeightsBar.h"
#include "results/ListBoxHeights.h"
#include "results/Placing.h"
#include "results/RaceForm.h"
#include "storage/FileForm.h"

#include <QFile>
#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <tuple>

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

// The group files the screen saves to, each with its inode and time of change: an atomic replacement moves
// both.
std::map<QString, std::pair<ino_t, qint64>> GroupFileStamps()
{
    std::map<QString, std::pair<ino_t, qint64>> stamps;
    for (int age = 10; age < 14; ++age)
        for (const char* gender : { "F", "M" }) {
            const QString path = QXFile->GetEventResultFileName(QStringLiteral("High Jump"),
                QStringLiteral("Final"), QString::number(age), QLatin1String(gender));
            struct stat info { };
            if (::stat(QFile::encodeName(path).constData(), &info) == 0)
                stamps[path]
                    = { info.st_ino, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
        }
    return stamps;
}

// The program's place computation (with the height counts) and its save, without moving the height.
void PlaceAndSave(benchmark::State& bench)
{
    for (auto _ : bench)
        Race->RecomputePlaces();
    for (TListBoxResults* row : Race->NominatedRows())
        if (row->State().result->hjBestActualOverallResult() >= 0 && row->State().result->Place < 1) {
            bench.SkipWithError("a row that cleared a height has no place");
            return;
        }
}

// The plain way to do that work: the rows of each group sorted once by the highest height cleared, the
// failures there and the failures up to it, places shared by equal rows, each height's jumpers and
// clearances counted, and the group files that a computation rewrites written once, atomically.
void PlainPlacesAndWrite(benchmark::State& bench)
{
    struct Standing {
        int best;
        int failsAtBest;
        int fails;
        int place = 0;
        bool operator<(const Standing& other) const
        {
            return std::tie(other.best, failsAtBest, fails) < std::tie(best, other.failsAtBest, other.fails);
        }
        bool Ties(const Standing& other) const
        {
            return best == other.best && failsAtBest == other.failsAtBest && fails == other.fails;
        }
    };
    // What one computation rewrites (a new file in place) is what the floor writes.
    const auto before = GroupFileStamps();
    Race->RecomputePlaces();
    std::map<QString, QByteArray> files;
    for (const auto& [path, stamp] : GroupFileStamps())
        if (!before.count(path) || before.at(path) != stamp)
            TQXFile::ReadFile(path, files[path]);
    int placed = 0;
    for (auto _ : bench) {
        std::map<QString, std::vector<Standing>> groups;
        std::vector<int> jumpers(HeightCount);
        std::vector<int> cleared(HeightCount);
        for (TListBoxResults* row : Race->NominatedRows()) {
            const t_result& result = *row->State().result;
            Standing standing { result.hjBestActualOverallResult(), 0, 0 };
            for (int h = 0; h < result.hjCount() && h < HeightCount; ++h) {
                int failed = 0;
                for (int a = 0; a < t_hj_result::AttemptCount; ++a)
                    failed += result.hjResultInt(h, a) == 2;
                jumpers[std::size_t(h)] += result.hjResultInt(h, 0) > 0;
                cleared[std::size_t(h)] += result.hjBestActualResult(h) >= 0;
                if (h <= standing.best)
                    standing.fails += failed;
                if (h == standing.best)
                    standing.failsAtBest = failed;
            }
            groups[Placing::GroupKey(row->State())].push_back(standing);
        }
        placed = 0;
        for (auto& [key, rows] : groups) {
            std::sort(rows.begin(), rows.end());
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i].place = i && rows[i].Ties(rows[i - 1]) ? rows[i - 1].place : int(i) + 1;
            placed += int(rows.size());
        }
        benchmark::DoNotOptimize(jumpers.data());
        benchmark::DoNotOptimize(cleared.data());
        for (const auto& [path, bytes] : files)
            if (!TQXFile::WriteFile(path + QStringLiteral(".plain"), bytes)) {
                bench.SkipWithError("the write failed");
                return;
            }
    }
    for (const auto& [path, bytes] : files)
        QFile::remove(path + QStringLiteral(".plain"));
    if (placed != RowCount - DenominatedCount)
        bench.SkipWithError("the rows were not placed");
    bench.counters["files_written"] = double(files.size());
}

// A tap on a height item: every row moves to that height, then places and the save.
void SetCurrentHeight(benchmark::State& bench)
{
    HeightList* list = Race->HeightsBarWidget()->List();
    int index = HeightCount - 1;
    for (auto _ : bench) {
        index = index == HeightCount - 1 ? HeightCount - 2 : HeightCount - 1;
        Race->SetCurrentHeight(index, list->At(index)->hjHeight());
        bench.PauseTiming();
        for (TListBoxResults* row : Race->NominatedRows())
            if (row->State().HJIndex() != index) {
                bench.SkipWithError("a row did not move to the height");
                return;
            }
        bench.ResumeTiming();
    }
    if (Race->NominatedRows().size() != RowCount - DenominatedCount)
        bench.SkipWithError("the rows are not the ones measured");
}

BENCHMARK(PlainPlacesAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaceAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(SetCurrentHeight)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter({ { "place and save / plain", "PlaceAndSave", "PlainPlacesAndWrite" },
        { "set height / plain", "SetCurrentHeight", "PlainPlacesAndWrite" } });
    return RunWithForms(
        argc, argv, OpenHighJump, [] { Race->close(); }, &reporter);
}
