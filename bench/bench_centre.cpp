// The results screen at a real centre's size: 20,000 members in 20 age-group and gender groups, 200,000 PBs,
// a day of 12,000 entries, and a 60-entrant event whose group adds every member without an entry (1,057
// rows). Measured: the opening to a usable screen (with the real build timer, and with its ticks driven
// directly for the longest tick) and a keypad commit on the full screen, up to the card painted and up to
// the save done. The floor is reading the day's entry file, the largest file the opening touches.
#include "bench/BenchForms.h"
#include "model/DataForm.h"
#include "results/CardList.h"
#include "results/ListBoxResults.h"
#include "results/RaceForm.h"
#include "storage/FileForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {
constexpr int MemberCount = 20000;
constexpr int GroupCount = 20;
// The opened group; the other 18,943 members share the other 19 groups.
constexpr int OpenedGroupSize = 1057;
constexpr int PBsPerMember = 10;
constexpr int EventsOfTheDay = 200;
constexpr int EntrantsPerEvent = 60;
const QString EventNames[PBsPerMember]
    = { QStringLiteral("Shot Put"), QStringLiteral("Discus"), QStringLiteral("Javelin"),
          QStringLiteral("Long Jump"), QStringLiteral("Triple Jump"), QStringLiteral("100m"),
          QStringLiteral("200m"), QStringLiteral("400m"), QStringLiteral("800m"), QStringLiteral("1500m") };

QString Guid(int kind, int i)
{
    return QStringLiteral("%1-0000-4000-8000-%2")
        .arg(kind, 8, 10, QLatin1Char('0'))
        .arg(i, 12, 10, QLatin1Char('0'));
}

int GroupOf(int member)
{
    return member < OpenedGroupSize ? 0 : 1 + (member - OpenedGroupSize) % (GroupCount - 1);
}
QString AgeOf(int group)
{
    return QStringLiteral("U%1").arg(8 + group / 2);
}
QString GenderOf(int group)
{
    return group % 2 ? QStringLiteral("M") : QStringLiteral("F");
}

void FillStoreAndFiles()
{
    s_settings& s = QXData->currentSettings;
    s.current_centre = QStringLiteral("Bench Centre");
    s.current_user = QStringLiteral("official");
    s.current_date = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    for (int e = 0; e < PBsPerMember; ++e) {
        auto event = std::make_shared<t_event_data>();
        event->shortName = EventNames[e];
        event->unitOfMeasure = e < 5 ? QStringLiteral("m") : QStringLiteral("m.s");
        event->eventTypeCategory = e < 3 ? QStringLiteral("throwing")
            : e < 5                      ? QStringLiteral("jumping")
                                         : QStringLiteral("running");
        event->improvement = e < 5 ? QStringLiteral("Up") : QStringLiteral("Down");
        QXData->eventList.Add(event);
    }
    for (int i = 0; i < MemberCount; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = Guid(1, i);
        member->memberID = QString::number(100000 + i);
        member->firstname = QStringLiteral("First%1").arg(i % 700);
        member->surname = QStringLiteral("Surname%1").arg(i % 900);
        member->ageGroup = AgeOf(GroupOf(i));
        member->gender = GenderOf(GroupOf(i));
        member->club = QStringLiteral("Harbour Athletics Club");
        QXData->memberList.Add(member);
        for (int e = 0; e < PBsPerMember; ++e) {
            auto pb = std::make_shared<t_pb_data>();
            pb->memberID = member->memberID;
            pb->memberGuid = member->memberGuid;
            pb->resultValue = QString::number(8 + (i % 500) / 100.0, 'f', 2);
            pb->unitofmeasure = e < 5 ? QStringLiteral("m") : QStringLiteral("m.s");
            pb->eventName = EventNames[e];
            QXData->pbList.Add(pb);
        }
    }
    for (int group = 0; group < GroupCount; ++group)
        for (int e = 0; e < PBsPerMember; ++e) {
            auto cr = std::make_shared<t_cr_data>();
            cr->eventName = EventNames[e];
            cr->gender = GenderOf(group);
            cr->age = AgeOf(group);
            cr->record = QStringLiteral("12.50");
            cr->recordStr = QStringLiteral("12.50m");
            QXData->crList.Add(cr);
        }

    // The day: 200 scheduled events of 60 entrants each; the first is the one opened.
    TQXFile::ResultList results;
    for (int ev = 0; ev < EventsOfTheDay; ++ev) {
        const int group = ev % GroupCount;
        auto scheduled = std::make_shared<t_event_guids>();
        scheduled->eventGuid = Guid(5, ev);
        scheduled->eventType = EventNames[(ev / GroupCount) % PBsPerMember];
        scheduled->heatType = QStringLiteral("Final");
        scheduled->age = AgeOf(group);
        scheduled->gender = GenderOf(group);
        QXData->eventGuidList.Add(scheduled);
        for (int k = 0; k < EntrantsPerEvent; ++k) {
            // Members of the event's own group, spread over it.
            int member = 0;
            if (group == 0)
                member = (k * 17 + ev) % OpenedGroupSize;
            else
                member = OpenedGroupSize + (group - 1) + (GroupCount - 1) * ((k * 13 + ev) % 990);
            auto entry = std::make_shared<t_event_result_guids>();
            entry->nominated = true;
            entry->eventType = scheduled->eventType;
            entry->heattype = scheduled->heatType;
            entry->eventGuid = scheduled->eventGuid;
            entry->eventResultGuid = Guid(3, ev * EntrantsPerEvent + k);
            entry->memberGuid = Guid(1, member);
            entry->membershipNumber = QString::number(100000 + member);
            entry->firstname = QStringLiteral("First%1").arg(member % 700);
            entry->surname = QStringLiteral("Surname%1").arg(member % 900);
            // Staged: the day's entry file is written by merging the staging list into it.
            QXData->eventResultDownloadList.Add(entry);
            if (ev != 0)
                continue;
            auto result = std::make_shared<t_result>();
            result->eventType = entry->eventType;
            result->heattype = entry->heattype;
            result->eventGuid = entry->eventGuid;
            result->memberGuid = entry->memberGuid;
            result->eventResultGuid = entry->eventResultGuid;
            result->membershipNumber = entry->membershipNumber;
            result->nominated = true;
            result->SetUom(QStringLiteral("m"));
            result->SetFieldResult(0, QStringLiteral("0%1.%2").arg(4 + k % 5).arg(k % 90 + 10));
            results.Add(result);
        }
    }
    QXFile->SaveMembers();
    QXFile->SavePBs();
    QXFile->SaveCRs();
    QXFile->SaveEvents();
    QXFile->SaveEventGUIDs(s.current_date);
    QXFile->SaveEventResultGUIDs(s.current_date);
    QXData->eventResultDownloadList.Clear();
    QXFile->SaveEventResults(EventNames[0], QStringLiteral("Final"), AgeOf(0), GenderOf(0), &results);
}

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
    double collectMs = 0;
    int ticks = 0;
    for (auto _ : bench) {
        QElapsedTimer clock;
        clock.start();
        Open();
        collectMs = clock.nsecsElapsed() / 1e6;
        ticks = 0;
        while (Race->Busy()) {
            clock.start();
            Race->TimerLoadTimer();
            ++ticks;
            longestTickMs = std::max(longestTickMs, clock.nsecsElapsed() / 1e6);
        }
    }
    bench.counters["rows"] = RowCount();
    bench.counters["ticks"] = ticks;
    bench.counters["open_ms"] = collectMs;
    bench.counters["longest_tick_ms"] = longestTickMs;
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

// The value typed on the full screen and its commit: up to the edited card painted, and up to the save done.
// The result file must change with every commit, so that the save is in what is timed.
void KeypadCommit(benchmark::State& bench)
{
    TListBoxResults* row = OpenedRow();
    if (!row) {
        bench.SkipWithError("no nominated row");
        return;
    }
    PaintWatch watch;
    row->installEventFilter(&watch);
    double painted = 0;
    double saved = 0;
    double longestPainted = 0;
    int i = 0;
    QByteArray file;
    TQXFile::ReadFile(OpenedResultFile(), file);
    for (auto _ : bench) {
        const QString value = AcceptedValue(*row, i++);
        Race->OpenKeypad(row, 0);
        QElapsedTimer clock;
        watch.clock = &clock;
        watch.paintedMs = -1;
        clock.start();
        for (const QChar key : value)
            Race->KeypadInput(key);
        Race->CommitEdit();
        while (SavePending(Race))
            QApplication::processEvents();
        const double savedMs = clock.nsecsElapsed() / 1e6;
        if (watch.paintedMs < 0) {
            // Painted only once the event loop runs again.
            row->repaint();
            watch.paintedMs = clock.nsecsElapsed() / 1e6;
        }
        painted += watch.paintedMs;
        longestPainted = std::max(longestPainted, watch.paintedMs);
        saved += savedMs;
        watch.clock = nullptr;
        QByteArray now;
        TQXFile::ReadFile(OpenedResultFile(), now);
        if (now == file || !now.contains(value.toLocal8Bit())) {
            bench.SkipWithError("the commit did not save the value");
            break;
        }
        file = std::move(now);
    }
    row->removeEventFilter(&watch);
    Race->CloseKeypad();
    bench.counters["rows"] = RowCount();
    bench.counters["key_to_painted_ms"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
    bench.counters["longest_key_to_painted_ms"] = longestPainted;
    bench.counters["key_to_saved_ms"] = benchmark::Counter(saved, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(ReadDayEntryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTicksDriven)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(OpenToUsableScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(KeypadCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(AtomicWriteResultFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv)
{
    return RunWithForms(argc, argv, [] {
        FillStoreAndFiles();
        Race->sources.downloadEventResults = [](const QString&) { return false; };
        Race->resize(420, 800);
    });
}
