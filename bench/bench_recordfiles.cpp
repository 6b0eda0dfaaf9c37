// Loads and saves of the two largest record files against their floors measured in the same run: a load
// against a page-cache read of the same bytes into memory touched beforehand (reading them into a fresh
// buffer and cutting them into lines and fields with copies is shown beside it, not as a floor, and so is
// making the member records alone from values cut beforehand, what any load of these records pays), a save
// against a plain and an atomic write of the same bytes.
#include "bench/BenchChecks.h"
#include "bench/BenchRatios.h"
#include "model/DataForm.h"
#include "platform/Documents.h"
#include "storage/FileForm.h"
#include "storage/LinePieces.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <malloc.h>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <array>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {
constexpr int memberCount = 20000;
constexpr int pbCount = 200000;
// The schools of the centre's members: a school has hundreds of members, not one each.
constexpr int schoolCount = 20;

QString Guid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void FillMembers()
{
    QXData->memberList.Clear();
    std::vector<QString> schools;
    for (int i = 0; i < schoolCount; ++i)
        schools.push_back(Guid());
    for (int i = 0; i < memberCount; ++i) {
        auto m = std::make_shared<t_member_data>();
        m->memberGuid = Guid();
        m->memberID = QString::number(100000 + i);
        m->firstname = QStringLiteral("Firstname%1").arg(i % 500);
        m->surname = QStringLiteral("Surname%1").arg(i % 900);
        m->ageGroup = QStringLiteral("U%1").arg(9 + i % 10);
        m->gender = i % 2 ? QStringLiteral("Male") : QStringLiteral("Female");
        m->club = QStringLiteral("Harbour Athletics Club");
        m->SchoolGuid = schools[std::size_t(i % schoolCount)];
        m->rfid = QString::number(900000000 + i);
        m->status = QStringLiteral("Active");
        m->usestatus = QStringLiteral("1");
        m->memberportrait
            = QStringLiteral("https://portraits.invalid/") + m->memberGuid + QStringLiteral(".jpg");
        QXData->memberList.Add(m);
    }
}

// Ten PBs of each member, one an event, under the member's number and GUID, as the service lists them.
void FillPBs()
{
    QXData->pbList.Clear();
    for (int i = 0; i < pbCount; ++i) {
        const auto& member = QXData->memberList.At(i % memberCount);
        auto p = std::make_shared<t_pb_data>();
        p->memberID = member->memberID;
        p->memberGuid = member->memberGuid;
        p->resultValue = QString::number(10 + (i % 700) / 100.0, 'f', 2);
        p->unitofmeasure = i % 3 ? QStringLiteral("m") : QStringLiteral("m.s");
        p->eventName = QStringLiteral("Event %1").arg(i / memberCount);
        QXData->pbList.Add(p);
    }
}

void Floor(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        QByteArray buffer;
        TQXFile::ReadFile(path, buffer);
        QByteArray line;
        QByteArray field;
        qsizetype fields = 0;
        while (!buffer.isEmpty()) {
            TQXFile::TakeLine(buffer, line);
            while (!line.isEmpty()) {
                TQXFile::TakeField(line, field);
                ++fields;
            }
        }
        benchmark::DoNotOptimize(fields);
    }
}

// The floor of a load: the fastest plain read of the same bytes from the page cache, into memory that was
// touched before the timing, so that the floor pays the copy alone and not the first touch of fresh pages.
// The size and the last byte prove that the bytes were read.
void PageCacheRead(benchmark::State& state, const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    if (size <= 0) {
        state.SkipWithError("the file is missing or empty");
        return;
    }
    // Filled, so that every page of it is touched before the timing.
    QByteArray buffer(qsizetype(size), '\0');
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            state.SkipWithError("the file cannot be read");
            return;
        }
        // Cleared each time, so that the check below sees this read's bytes.
        buffer.back() = '\0';
        qint64 done = 0;
        for (qint64 n = 0; done < size && (n = file.read(buffer.data() + done, size - done)) > 0;)
            done += n;
        // Every record file ends with CR LF.
        if (done != size || buffer.back() != '\n') {
            state.SkipWithError("the read did not give the file's bytes");
            return;
        }
        benchmark::DoNotOptimize(buffer.constData());
        benchmark::ClobberMemory();
    }
    state.counters["file_MB"] = double(size) / 1e6;
}

// The minor page faults of the process so far; 0 where the system does not count them.
long MinorFaults()
{
#ifdef Q_OS_UNIX
    rusage usage {};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
#else
    return 0;
#endif
}

void PlainWrite(benchmark::State& state, const QString& path)
{
    const QByteArray bytes = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString copy = path + QStringLiteral(".plain");
    for (auto _ : state) {
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            state.SkipWithError("the copy could not be written");
            return;
        }
    }
}

// The same bytes through the atomic replace that every save uses (temporary file, sync, rename).
void AtomicWrite(benchmark::State& state, const QString& path)
{
    QByteArray bytes;
    TQXFile::ReadFile(path, bytes);
    const QString copy = path + QStringLiteral(".atomic");
    for (auto _ : state)
        if (!TQXFile::WriteFile(copy, bytes)) {
            state.SkipWithError("the copy could not be written");
            return;
        }
}

// The bytes the heap has handed out and not taken back, the large blocks it maps on their own (a list's
// entries, its index) included.
double HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd);
}

// Returns once the line helpers have run every job posted so far: each helper takes one marker, and none
// lets go until all are taken, so no earlier job is still running. A load's freeing of the records it
// replaced, which goes on after it, is then not counted in the next load.
void WaitForLineHelpers()
{
    LineHelpers& helpers = LineHelpers::Instance();
    const int count = helpers.Count();
    std::mutex mutex;
    std::condition_variable changed;
    int taken = 0;
    int done = 0;
    for (int i = 0; i < count; ++i)
        helpers.Post([&](int) {
            std::unique_lock lock(mutex);
            ++taken;
            changed.notify_all();
            changed.wait(lock, [&] { return taken == count; });
            ++done;
            changed.notify_all();
        });
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done == count; });
}

// A load proves itself by the records it gives. The program loads a list once a session, into the list the
// last sign-out emptied. What the heap holds more after the load is what the list takes in memory.
void LoadEmptied(benchmark::State& state, const std::function<void()>& load,
    const std::function<int()>& count, int expected, const QString& path, const std::function<void()>& empty)
{
    long faults = 0;
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WaitForLineHelpers();
        empty();
        const double before = HeapInUse();
        state.ResumeTiming();
        const long faultsBefore = MinorFaults();
        load();
        faults += MinorFaults() - faultsBefore;
        state.PauseTiming();
        held = HeapInUse() - before;
        state.ResumeTiming();
        if (count() != expected) {
            state.SkipWithError("the load lost records");
            return;
        }
    }
    state.counters["records"] = double(count());
    state.counters["memory_MB"] = held / 1e6;
    state.counters["memory_x_file"] = held / double(QFileInfo(path).size());
    // The pages the load touched for the first time: on a virtual machine each costs microseconds.
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

// A reload into the held list and, in the same iteration, a load into the list just emptied, so that what
// drifts over a run (the machine, the heap's layout) falls on both alike: the row's time is the reload's, the
// load's is emptied_ms beside it. A reload builds its list while the one it replaces stays whole, so the
// first in a process grows the heap by a second list, on pages new to the process; each after it builds in
// the room the list replaced before it left, as the load builds in the room of the list just emptied. That
// first reload is done once, before the row's first timing, and shown beside it (first_ms, first_faults).
struct FirstReload {
    bool done = false;
    double seconds = 0;
    long faults = 0;
};
void Reloads(benchmark::State& state, const std::function<void()>& load, const std::function<int()>& count,
    int expected, const std::function<void()>& empty, FirstReload& first)
{
    const auto timed = [&](long& faults) {
        WaitForLineHelpers();
        const long faultsBefore = MinorFaults();
        QElapsedTimer clock;
        clock.start();
        load();
        const double seconds = clock.nsecsElapsed() / 1e9;
        faults += MinorFaults() - faultsBefore;
        return seconds;
    };
    // The row is run more than once, to find its count of iterations: only the first run is the first.
    if (!std::exchange(first.done, true))
        first.seconds = timed(first.faults);
    long faults = 0;
    long emptiedFaults = 0;
    double emptied = 0;
    for (auto _ : state) {
        state.SetIterationTime(timed(faults));
        if (count() != expected) {
            state.SkipWithError("the reload lost records");
            return;
        }
        WaitForLineHelpers();
        empty();
        emptied += timed(emptiedFaults);
        if (count() != expected) {
            state.SkipWithError("the load lost records");
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["records"] = double(count());
    state.counters["faults"] = double(faults) / n;
    state.counters["emptied_ms"] = emptied * 1e3 / n;
    state.counters["emptied_faults"] = double(emptiedFaults) / n;
    state.counters["first_ms"] = first.seconds * 1e3;
    state.counters["first_faults"] = double(first.faults);
}

void BM_MemberLoad(benchmark::State& state)
{
    static FirstReload first;
    Reloads(
        state, [] { QXFile->LoadMembers(); }, [] { return QXData->memberList.Count(); }, memberCount,
        [] { QXData->memberList.Clear(); }, first);
}
void BM_MemberLoadEmptied(benchmark::State& state)
{
    LoadEmptied(
        state, [] { QXFile->LoadMembers(); }, [] { return QXData->memberList.Count(); }, memberCount,
        QXFile->GetMemberFileName(), [] { QXData->memberList.Clear(); });
}
// What any load of these records pays whatever its parser: the 20,000 records with a text of their own for
// each value that is a member's own (its GUID, numbers, the portrait's address) and a shared text for each
// value repeated down the file, made from values that were cut from the file and looked up before the
// timing, added under their keys and indexed, into the emptied list, as a load does.
void BM_MemberRecords(benchmark::State& state)
{
    struct Values {
        std::array<QByteArray, 4> own;
        std::array<QString, 8> shared;
    };
    std::vector<Values> members;
    {
        QByteArray text;
        TQXFile::ReadFile(QXFile->GetMemberFileName(), text);
        QHash<QByteArray, QString> seen;
        QByteArray line;
        QByteArray key;
        QByteArray value;
        while (!text.isEmpty()) {
            TQXFile::TakeLine(text, line);
            if (!line.startsWith("memberGuid,"))
                continue;
            Values values;
            int own = 0;
            int shared = 0;
            while (!line.isEmpty()) {
                TQXFile::TakeField(line, key);
                TQXFile::TakeField(line, value);
                if (key == "memberGuid" || key == "memberID" || key == "rfid" || key == "memberportrait")
                    values.own[std::size_t(own++)] = value;
                else if (key != "memberportraitdownloaded" && key != "endofmember")
                    values.shared[std::size_t(shared++)]
                        = *seen.insert(value, seen.value(value, TQXFile::DecodeText(value)));
            }
            members.push_back(std::move(values));
        }
    }
    RecordList<t_member_data> made;
    for (auto _ : state) {
        state.PauseTiming();
        made.Clear();
        state.ResumeTiming();
        made.Reserve(members.size());
        made.ReserveKeyIndex(members.size());
        for (const Values& values : members) {
            auto m = std::make_shared<t_member_data>();
            m->memberGuid = TQXFile::DecodeText(values.own[0]);
            m->memberID = TQXFile::DecodeText(values.own[1]);
            m->rfid = TQXFile::DecodeText(values.own[2]);
            m->memberportrait = TQXFile::DecodeText(values.own[3]);
            m->firstname = values.shared[0];
            m->surname = values.shared[1];
            m->ageGroup = values.shared[2];
            m->gender = values.shared[3];
            m->club = values.shared[4];
            m->SchoolGuid = values.shared[5];
            m->status = values.shared[6];
            m->usestatus = values.shared[7];
            made.Add(std::move(m));
            made.IndexKeys();
        }
        if (made.Count() != memberCount) {
            state.SkipWithError("records were lost");
            return;
        }
    }
    state.counters["records"] = double(made.Count());
}
void BM_MemberRead(benchmark::State& state)
{
    PageCacheRead(state, QXFile->GetMemberFileName());
}
void BM_MemberFloor(benchmark::State& state)
{
    Floor(state, QXFile->GetMemberFileName());
}
void BM_MemberSave(benchmark::State& state)
{
    for (auto _ : state)
        if (!QXFile->SaveMembers()) {
            state.SkipWithError("the members could not be saved");
            return;
        }
}
// The save at the end of a portrait walk, when nearly every member has a portrait and its file is already
// on disk (the walk writes each as it comes): the members' line and the files looked for.
void BM_MemberSaveWithPortraits(benchmark::State& state)
{
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    for (const auto& [key, member] : QXData->memberList) {
        member->memberportraitdownloaded = true;
        member->portrait = picture;
        MustWrite(QXFile->GetPortraitFileName(member.get()), png);
    }
    const QString path = QXFile->GetMemberFileName();
    for (auto _ : state) {
        if (!QXFile->SaveMembers()) {
            state.SkipWithError("the members could not be saved");
            break;
        }
    }
    // Every line says that its portrait is there.
    QByteArray text;
    TQXFile::ReadFile(path, text);
    if (text.count("memberportraitdownloaded,true,") != memberCount)
        state.SkipWithError("the save did not keep the portraits");
    for (const auto& [key, member] : QXData->memberList) {
        member->memberportraitdownloaded = false;
        member->portrait = QImage();
    }
    MustSave(QXFile->SaveMembers(), "The members");
}
void BM_MemberPlainWrite(benchmark::State& state)
{
    PlainWrite(state, QXFile->GetMemberFileName());
}
void BM_MemberAtomicWrite(benchmark::State& state)
{
    AtomicWrite(state, QXFile->GetMemberFileName());
}

void BM_PBLoad(benchmark::State& state)
{
    static FirstReload first;
    Reloads(
        state, [] { QXFile->LoadPBs(); }, [] { return QXData->pbList.Count(); }, pbCount,
        [] { QXData->pbList.Clear(); }, first);
}
void BM_PBLoadEmptied(benchmark::State& state)
{
    LoadEmptied(
        state, [] { QXFile->LoadPBs(); }, [] { return QXData->pbList.Count(); }, pbCount,
        QXFile->GetPBFileName(), [] { QXData->pbList.Clear(); });
}
void BM_PBRead(benchmark::State& state)
{
    PageCacheRead(state, QXFile->GetPBFileName());
}
void BM_PBFloor(benchmark::State& state)
{
    Floor(state, QXFile->GetPBFileName());
}
void BM_PBSave(benchmark::State& state)
{
    for (auto _ : state)
        if (!QXFile->SavePBs()) {
            state.SkipWithError("the PBs could not be saved");
            return;
        }
}
void BM_PBPlainWrite(benchmark::State& state)
{
    PlainWrite(state, QXFile->GetPBFileName());
}
void BM_PBAtomicWrite(benchmark::State& state)
{
    AtomicWrite(state, QXFile->GetPBFileName());
}

BENCHMARK(BM_MemberRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberLoad)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MemberLoadEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberPlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberAtomicWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberSaveWithPortraits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_PBLoadEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBPlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBAtomicWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    Documents::SetRoot(root.path());
    QXData = new TQXData;
    QXFile = new TQXFile;
    QXData->currentSettings.current_centre = QStringLiteral("Bench Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    FillMembers();
    FillPBs();
    MustSave(QXFile->SaveMembers(), "The members");
    MustSave(QXFile->SavePBs(), "The PBs");

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({
        { "member load / read", "BM_MemberLoad", "BM_MemberRead" },
        { "member load / read+split", "BM_MemberLoad", "BM_MemberFloor" },
        { "member load into the emptied list / read", "BM_MemberLoadEmptied", "BM_MemberRead" },
        { "member reload into the held list / emptied", "BM_MemberLoad", "BM_MemberLoad.emptied_ms" },
        { "member records alone / read", "BM_MemberRecords", "BM_MemberRead" },
        { "member load into the emptied list / records alone", "BM_MemberLoadEmptied", "BM_MemberRecords" },
        { "member save / plain write", "BM_MemberSave", "BM_MemberPlainWrite" },
        { "member save / atomic write", "BM_MemberSave", "BM_MemberAtomicWrite" },
        { "member save, portraits on disk / atomic write", "BM_MemberSaveWithPortraits",
            "BM_MemberAtomicWrite" },
        { "PB load / read", "BM_PBLoad", "BM_PBRead" },
        { "PB load / read+split", "BM_PBLoad", "BM_PBFloor" },
        { "PB load into the emptied list / read", "BM_PBLoadEmptied", "BM_PBRead" },
        { "PB reload into the held list / emptied", "BM_PBLoad", "BM_PBLoad.emptied_ms" },
        { "PB save / plain write", "BM_PBSave", "BM_PBPlainWrite" },
        { "PB save / atomic write", "BM_PBSave", "BM_PBAtomicWrite" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    delete QXFile;
    delete QXData;
    return 0;
}
