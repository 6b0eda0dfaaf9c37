// The results screen at a real centre's size: 20,000 members in 20 age-group and gender groups, 200,000 PBs,
// a day of 12,000 entries, and a 60-entrant event whose group adds every member without an entry (1,057
// rows). Measured: the opening to a usable screen (with the real build timer, and with its ticks driven
// directly for the longest tick) and a keypad commit on the full screen, up to the card painted and up to
// the save done. The floor is reading the day's entry file, the largest file the opening touches.
#include "bench/BenchForms.h"
#include "bench/CentreStore.h"
#include "model/DataForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "storage/FileForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

#include <vector>

namespace {
using namespace CentreStore;

const QString OpenedEventGuid = Guid(5, 0);

// The commit may leave its save to the event loop; without that, it saves before it returns.
template <class R> bool SavePending(const R* race)
{
    if constexpr (requires { race->SavePending(); })
        return race->SavePending();
    else
        return false;
}

void Open()
{
    Race->OpenForEvents({ QXData->GetEventGuid(OpenedEventGuid) }, EventNames[0], QStringLiteral("Final"),
        OpenedEventGuid, QXData->GetEvent(EventNames[0]), false);
}

int RowCount()
{
    return static_cast<int>(Race->NominatedRows().size() + Race->DenominatedRows().size());
}

// The floor: the day's entry file read from the page cache.
void ReadDayEntryFile(benchmark::State& bench)
{
    const QString path = QXFile->GetEventResultGUIDFileName(QXData->currentSettings.current_date);
    for (auto _ : bench) {
        QByteArray bytes;
        TQXFile::ReadFile(path, bytes);
        benchmark::DoNotOptimize(bytes.size());
    }
    bench.counters["entries"] = QXData->eventResultList.Count();
    bench.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

// With the real 10 ms build timer: what the official waits for until the screen can be used.
void OpenToUsableScreen(benchmark::State& bench)
{
    for (auto _ : bench) {
        Open();
        while (Race->Busy())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    bench.counters["rows"] = RowCount();
}

// The same opening with the ticks driven directly: the collection, the longest tick and the work alone.
void OpenTicksDriven(benchmark::State& bench)
{
    double longestTickMs = 0;
    double longestButSaveMs = 0;
    double saveTickMs = 0;
    double collectMs = 0;
    int ticks = 0;
    for (auto _ : bench) {
        QElapsedTimer clock;
        clock.start();
        Open();
        collectMs = clock.nsecsElapsed() / 1e6;
        ticks = 0;
        std::vector<double> tickMs;
        while (Race->Busy()) {
            clock.start();
            Race->TimerLoadTimer();
            ++ticks;
            tickMs.push_back(clock.nsecsElapsed() / 1e6);
            longestTickMs = std::max(longestTickMs, tickMs.back());
        }
        // The tick before the last places the rows and saves the result file: the one tick allowed longer.
        for (std::size_t i = 0; i < tickMs.size(); ++i)
            if (i + 2 != tickMs.size())
                longestButSaveMs = std::max(longestButSaveMs, tickMs[i]);
        saveTickMs = tickMs.size() >= 2 ? tickMs[tickMs.size() - 2] : 0;
    }
    bench.counters["rows"] = RowCount();
    bench.counters["ticks"] = ticks;
    bench.counters["open_ms"] = collectMs;
    bench.counters["longest_tick_ms"] = longestTickMs;
    bench.counters["longest_tick_but_save_ms"] = longestButSaveMs;
    bench.counters["save_tick_ms"] = saveTickMs;
}

TListBoxResults* OpenedRow()
{
    if (Race->Busy() || RowCount() == 0) {
        Open();
        while (Race->Busy())
            Race->TimerLoadTimer();
    }
    return Race->NominatedRows().value(Race->NominatedRows().size() / 2);
}

// Notes when the watched card is next painted.
class PaintWatch : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    double paintedMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && clock && paintedMs < 0)
            paintedMs = clock->nsecsElapsed() / 1e6;
        return QObject::eventFilter(watched, event);
    }
};

QString OpenedResultFile()
{
    return QXFile->GetEventResultFileName(EventNames[0], QStringLiteral("Final"), AgeOf(0), GenderOf(0));
}

// The floor of the save: the opened event's result file, as the last commit left it, replaced atomically.
void AtomicWriteResultFile(benchmark::State& bench)
{
    OpenedRow();
    QByteArray bytes;
    TQXFile::ReadFile(OpenedResultFile(), bytes);
    const QString copy = OpenedResultFile() + QStringLiteral(".atomic");
    for (auto _ : bench)
        if (!TQXFile::WriteFile(copy, bytes))
            bench.SkipWithError("the write failed");
    QFile::remove(copy);
    bench.counters["file_kB"] = bytes.size() / 1e3;
}

// A value the card takes without a question: the row's PB with its last digit changed, alternately two
// values, so that every commit places and saves something new.
QString AcceptedValue(const TListBoxResults& row, int i)
{
    const auto& pb = row.State().pbRecord;
    QString value = pb ? pb->resultValue : QStringLiteral("8.10");
    value.chop(1);
    return value + QChar(i % 2 ? '3' : '7');
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The row's line of the result file: what a reload gives for it.
QByteArray LineOf(const QByteArray& file, const QString& eventResultGuid)
{
    const QByteArray key = "eventResultGuid," + eventResultGuid.toLocal8Bit() + ',';
    const qsizetype at = file.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = file.lastIndexOf("\r\n", at) + 2;
    return file.mid(start, file.indexOf("\r\n", at) - start);
}

// A value typed on the full screen and its commit: from the commit key up to the edited card painted, and up
// to the save done.
// Every commit must place the row and write the value and its place to the result file without a question,
// so that the placing and the save are in what is timed. Each commit is followed by the floor, an atomic
// write of the result file as that commit left it, so the ratio holds under the same load.
void KeypadCommit(benchmark::State& bench)
{
    TListBoxResults* row = OpenedRow();
    if (!row) {
        bench.SkipWithError("no nominated row");
        return;
    }
    PaintWatch watch;
    row->installEventFilter(&watch);
    std::vector<double> painted;
    std::vector<double> saved;
    std::vector<double> floor;
    int i = 0;
    QByteArray file;
    TQXFile::ReadFile(OpenedResultFile(), file);
    const QString copy = OpenedResultFile() + QStringLiteral(".atomic");
    for (auto _ : bench) {
        const QString value = AcceptedValue(*row, i++);
        // The keypad opens and each key of the value is typed in a tick of its own, as by hand; the commit
        // key (the keypad's Next without the move) is what is timed.
        Race->OpenKeypad(row, 0);
        QApplication::processEvents();
        for (const QChar key : value) {
            Race->KeypadInput(key);
            QApplication::processEvents();
        }
        QElapsedTimer clock;
        watch.clock = &clock;
        watch.paintedMs = -1;
        clock.start();
        Race->CommitEdit();
        while (SavePending(Race))
            QApplication::processEvents();
        const double savedMs = clock.nsecsElapsed() / 1e6;
        if (watch.paintedMs < 0) {
            // Painted only once the event loop runs again.
            row->repaint();
            watch.paintedMs = clock.nsecsElapsed() / 1e6;
        }
        painted.push_back(watch.paintedMs);
        saved.push_back(savedMs);
        watch.clock = nullptr;
        QByteArray now;
        TQXFile::ReadFile(OpenedResultFile(), now);
        const CardState& state = row->State();
        const QByteArray line = LineOf(now, state.result->eventResultGuid);
        const QString stored = state.result->fieldResult(0);
        if (Race->ConfirmShown() || std::abs(stored.toDouble() - value.toDouble()) > 1e-6
            || state.Place() < 1) {
            bench.SkipWithError("the keypad did not take the value and place the row");
            break;
        }
        if (now == file || !line.contains("fieldResults,," + stored.toLocal8Bit() + ',')
            || !line.contains("Place," + QByteArray::number(state.Place()) + ',')) {
            bench.SkipWithError("the commit did not save the value and its place");
            break;
        }
        clock.start();
        if (!TQXFile::WriteFile(copy, now)) {
            bench.SkipWithError("the write failed");
            break;
        }
        floor.push_back(clock.nsecsElapsed() / 1e6);
        file = std::move(now);
    }
    QFile::remove(copy);
    row->removeEventFilter(&watch);
    Race->CloseKeypad();
    bench.counters["rows"] = RowCount();
    bench.counters["key_to_painted_median_ms"] = Median(painted);
    bench.counters["longest_key_to_painted_ms"]
        = painted.empty() ? 0 : *std::max_element(painted.begin(), painted.end());
    bench.counters["key_to_saved_min_ms"] = saved.empty() ? 0 : *std::min_element(saved.begin(), saved.end());
    bench.counters["key_to_saved_median_ms"] = Median(saved);
    bench.counters["write_min_ms"] = floor.empty() ? 0 : *std::min_element(floor.begin(), floor.end());
    bench.counters["write_median_ms"] = Median(floor);
    if (!floor.empty()) {
        bench.counters["ratio_min"]
            = *std::min_element(saved.begin(), saved.end()) / *std::min_element(floor.begin(), floor.end());
        bench.counters["ratio_median"] = Median(saved) / Median(floor);
    }
}
} // namespace

BENCHMARK(ReadDayEntryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTicksDriven)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(OpenToUsableScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(KeypadCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(AtomicWriteResultFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv)
{
    return RunWithForms(argc, argv, [] {
        FillStoreAndFiles();
        // The screen opens on what the start-up loads from the files, as the program has it.
        QXFile->LoadMembers();
        QXFile->LoadCRs();
        QXFile->LoadPBs();
        QXFile->LoadEvents();
        Race->sources.downloadEventResults = [](const QString&) { return false; };
        Race->resize(420, 800);
    });
}
