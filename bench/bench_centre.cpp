// The results screen at a real centre's size: 20,000 members in 20 age-group and gender groups, 200,000 PBs,
// a day of 12,000 entries, and a 60-entrant event whose group adds every member without an entry (1,057
// rows). Measured: the opening to a usable screen (with the real build timer, and with its ticks driven
// directly for the longest tick), a keypad commit on the full screen, up to the card painted and up to
// the save done, and leaving the screen by Back for the events summary. The opening's floor is reading the
// day's entry file, the largest file it touches; each save's floor is an atomic write of the bytes it
// wrote, measured in the same run.
#include "app/ApplicationEntry.h"
#include "bench/BenchForms.h"
#include "bench/CentreStore.h"
#include "events/EventForm.h"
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
#include <sys/stat.h>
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

QString OpenedResultFile()
{
    return QXFile->GetEventResultFileName(EventNames[0], QStringLiteral("Final"), AgeOf(0), GenderOf(0));
}

QString DayEntryFile()
{
    return QXFile->GetEventResultGUIDFileName(QXData->currentSettings.current_date);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Min(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// The file's inode and time of change: an atomic replacement moves both.
std::pair<ino_t, qint64> Stamp(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { info.st_ino, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
}

// The same opening with the ticks driven directly: the collection, the longest tick (the opening call
// included) and the work alone. One tick saves the opened group's result file (and the day's entry file when
// it changed): its floor is an atomic write of the same bytes, made right after each opening.
void OpenTicksDriven(benchmark::State& bench)
{
    std::vector<double> longestButSave;
    std::vector<double> saveTick;
    std::vector<double> collect;
    std::vector<double> floor;
    int ticks = 0;
    int dayEntryWrites = 0;
    const QString copy = OpenedResultFile() + QStringLiteral(".atomic");
    for (auto _ : bench) {
        QElapsedTimer clock;
        ticks = 0;
        std::vector<double> tickMs;
        int savingTick = -1;
        bool resultWritten = false;
        bool entriesWritten = false;
        // The opening call is the first tick: the screen waits for it as for any other.
        const auto step = [&](const auto& work) {
            const auto result = Stamp(OpenedResultFile());
            const auto entries = Stamp(DayEntryFile());
            clock.start();
            work();
            tickMs.push_back(clock.nsecsElapsed() / 1e6);
            const bool r = result != Stamp(OpenedResultFile());
            const bool e = entries != Stamp(DayEntryFile());
            if (r || e) {
                if (savingTick >= 0)
                    return false;
                savingTick = ticks;
                resultWritten = r;
                entriesWritten = e;
            }
            ++ticks;
            return true;
        };
        bool oneSave = step(Open);
        collect.push_back(tickMs.back());
        while (oneSave && Race->Busy())
            oneSave = step([] { Race->TimerLoadTimer(); });
        if (!oneSave) {
            bench.SkipWithError("the opening saved in more than one tick");
            return;
        }
        if (!resultWritten) {
            bench.SkipWithError("the opening did not save its result file");
            return;
        }
        double longest = 0;
        for (int i = 0; i < ticks; ++i)
            if (i != savingTick)
                longest = std::max(longest, tickMs[std::size_t(i)]);
        longestButSave.push_back(longest);
        saveTick.push_back(tickMs[std::size_t(savingTick)]);
        // The floor writes what the saving tick wrote.
        std::vector<QByteArray> written(1);
        TQXFile::ReadFile(OpenedResultFile(), written[0]);
        if (entriesWritten)
            TQXFile::ReadFile(DayEntryFile(), written.emplace_back());
        clock.start();
        for (const QByteArray& bytes : written)
            if (!TQXFile::WriteFile(copy, bytes)) {
                bench.SkipWithError("the write failed");
                return;
            }
        floor.push_back(clock.nsecsElapsed() / 1e6);
        dayEntryWrites += entriesWritten;
    }
    QFile::remove(copy);
    bench.counters["rows"] = RowCount();
    bench.counters["ticks"] = ticks;
    bench.counters["day_entry_file_writes"] = dayEntryWrites;
    bench.counters["open_median_ms"] = Median(collect);
    bench.counters["longest_tick_but_save_max_ms"]
        = longestButSave.empty() ? 0 : *std::max_element(longestButSave.begin(), longestButSave.end());
    bench.counters["longest_tick_but_save_median_ms"] = Median(longestButSave);
    bench.counters["save_tick_min_ms"] = Min(saveTick);
    bench.counters["save_tick_median_ms"] = Median(saveTick);
    bench.counters["write_min_ms"] = Min(floor);
    bench.counters["write_median_ms"] = Median(floor);
    if (!floor.empty()) {
        bench.counters["save_ratio_min"] = Min(saveTick) / Min(floor);
        bench.counters["save_ratio_median"] = Median(saveTick) / Median(floor);
    }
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
// Leaving the opened screen by Back, as an official does after the last result: up to the summary shown and
// the results screen closed. Its floor is an atomic write of the opened group's result file.
void LeaveByBack(benchmark::State& bench)
{
    ConnectResultScreensToTheSummaries();
    std::vector<double> left;
    std::vector<double> floor;
    const QString copy = OpenedResultFile() + QStringLiteral(".atomic");
    for (auto _ : bench) {
        Open();
        while (Race->Busy())
            Race->TimerLoadTimer();
        QApplication::processEvents();
        if (!Race->isVisible()) {
            bench.SkipWithError("the results screen did not open");
            return;
        }
        const auto before = Stamp(OpenedResultFile());
        QElapsedTimer clock;
        clock.start();
        Race->ButtonBackClick();
        left.push_back(clock.nsecsElapsed() / 1e6);
        if (Race->isVisible() || !Events->isVisible()) {
            bench.SkipWithError("Back did not close the results screen for the events screen");
            return;
        }
        if (Stamp(OpenedResultFile()) == before) {
            bench.SkipWithError("Back did not save the group's result file");
            return;
        }
        QByteArray bytes;
        TQXFile::ReadFile(OpenedResultFile(), bytes);
        clock.start();
        if (!TQXFile::WriteFile(copy, bytes)) {
            bench.SkipWithError("the write failed");
            return;
        }
        floor.push_back(clock.nsecsElapsed() / 1e6);
    }
    QFile::remove(copy);
    bench.counters["back_min_ms"] = Min(left);
    bench.counters["back_median_ms"] = Median(left);
    bench.counters["write_median_ms"] = Median(floor);
    bench.counters["back_median_x_write"] = Median(left) / Median(floor);
}
} // namespace

BENCHMARK(ReadDayEntryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTicksDriven)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(OpenToUsableScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(KeypadCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(AtomicWriteResultFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(LeaveByBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

int main(int argc, char** argv)
{
    return RunWithForms(argc, argv, [] {
        // Styled as the program is: the style sheet costs every widget built, shown, moved and closed.
        ApplyStyleSheet(*qApp);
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
