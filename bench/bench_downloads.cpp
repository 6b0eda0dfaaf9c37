// The member and PB downloads from the sample service on loopback, from request to saved file, split into
// transfer, walk, list replacement and save. The baselines, in the same run: a bare GET of the same reply,
// asked for as the program asks (uncompressed, over the kept connection), so the transfer's share and the
// cost of everything after it stand out; and that GET followed by an atomic write of the saved file. stall_ms
// is the longest the interface thread's event loop went without serving a 1 ms timer during a download: the
// time the screen stood still. On a shared machine that includes time the thread waited for a processor, so
// stall_cpu_ms is the longest the thread itself worked between two ticks. Each download must leave its list's
// records and a new file in place.
#include "bench/BenchChecks.h"
#include "bench/BenchRatios.h"
#include "bench/BenchService.h"
#include "model/DataForm.h"
#include "platform/Documents.h"
#include "platform/InstallSettings.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "tools/sample-service/SampleService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {
constexpr int memberCount = 20000;
constexpr int pbCount = 200000;
const char centreGuid[] = "c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60";

QByteArray Guid(char kind, int i)
{
    return QByteArray("6d00000") + kind + "-0000-4000-8000-" + QByteArray::number(i).rightJustified(12, '0');
}

// A sample data folder with the centre's large lists, shaped like the service's replies.
void WriteData(const QString& folder)
{
    MustWrite(
        folder + "/service.json", QByteArray("{\"centreGuid\":\"") + centreGuid + "\",\"accounts\":[]}");
    QByteArray members = "[";
    for (int i = 0; i < memberCount; ++i) {
        const QByteArray n = QByteArray::number(100000 + i);
        members += (i ? ",\n" : "\n") + QByteArray("{\"memberGuid\":\"") + Guid('0', i) + "\",\"memberID\":\""
            + n + "\",\"firstname\":\"Firstname" + QByteArray::number(i % 500) + "\",\"surname\":\"Surname"
            + QByteArray::number(i % 900) + "\",\"ageGroup\":\"U" + QByteArray::number(9 + i % 10)
            + "\",\"gender\":\"" + (i % 2 ? "Male" : "Female")
            + "\",\"club\":\"Harbour Athletics "
              "Club\",\"SchoolGuid\":\"5c000000-0000-4000-8000-000000000001\","
              "\"rfid\":\"E200"
            + n + "\",\"status\":\"Active\",\"usestatus\":\"Active\",\"memberportrait\":\"\"}";
    }
    MustWrite(folder + "/members.json", members + "\n]");
    QByteArray pbs = "[";
    for (int i = 0; i < pbCount; ++i) {
        const int member = i % memberCount;
        pbs += (i ? ",\n" : "\n") + QByteArray("{\"memberID\":\"") + QByteArray::number(100000 + member)
            + "\",\"memberGuid\":\"" + Guid('0', member) + "\",\"resultValue\":\""
            + QByteArray::number(10 + (i % 700) / 100.0, 'f', 2) + "\",\"unitofmeasure\":\""
            + (i % 3 ? "m" : "m.s") + "\",\"eventName\":\"Event " + QByteArray::number(i / memberCount)
            + "\"}";
    }
    MustWrite(folder + "/pbs.json", pbs + "\n]");
}

// The bare GETs share one manager, as the program's client keeps its connection from one download to the
// next.
QNetworkAccessManager* network = nullptr;
QString dataFolder;

// The whole reply, as the service holds it: a GET that fetched fewer bytes measured another transfer. With
// a saved file, the GET is followed by an atomic write of that file's bytes beside it, as a download ends.
void BareGetOf(benchmark::State& state, const QString& url, const char* file, const QString& saved = {})
{
    const qint64 expected = QFileInfo(dataFolder + '/' + file).size();
    QByteArray bytes;
    if (!saved.isEmpty() && !TQXFile::ReadFile(saved, bytes)) {
        state.SkipWithError("the downloaded file is not there to copy");
        return;
    }
    for (auto _ : state) {
        if (BareGet(*network, url) != expected) {
            state.SkipWithError("the GET did not fetch the whole reply");
            return;
        }
        if (!saved.isEmpty() && !TQXFile::WriteFile(saved + QStringLiteral(".floor"), bytes)) {
            state.SkipWithError("the copy could not be written");
            return;
        }
    }
    if (!saved.isEmpty())
        QFile::remove(saved + QStringLiteral(".floor"));
}

// The interface thread's own processor time.
qint64 ThreadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The file's identity: an atomic overwrite puts a new file in place.
std::pair<ino_t, qint64> FileIdentity(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return { 0, 0 };
    return { st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec };
}

void Download(benchmark::State& state, const std::function<bool()>& download, const QString& file)
{
    DownloadStageTimes total;
    qint64 longestStall = 0;
    qint64 stallSum = 0;
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    qint64 lastTick = 0;
    qint64 stall = 0;
    qint64 lastCpu = 0;
    qint64 longestCpuStall = 0;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = ThreadCpuNs();
        stall = std::max(stall, now - lastTick);
        longestCpuStall = std::max(longestCpuStall, cpu - lastCpu);
        lastTick = now;
        lastCpu = cpu;
    };
    QObject::connect(&ticker, &QTimer::timeout, tick);
    for (auto _ : state) {
        const auto before = FileIdentity(file);
        stall = 0;
        clock.start();
        lastTick = 0;
        lastCpu = ThreadCpuNs();
        ticker.start();
        const bool ok = download();
        tick();
        ticker.stop();
        longestStall = std::max(longestStall, stall);
        stallSum += stall;
        if (!ok) {
            state.SkipWithError("download failed");
            return;
        }
        const auto after = FileIdentity(file);
        if (after.first == 0 || after == before) {
            state.SkipWithError("the download wrote no new file");
            return;
        }
        const DownloadStageTimes& t = QXWeb->LastDownloadTimes();
        total.transfer += t.transfer;
        total.walk += t.walk;
        total.replace += t.replace;
        total.save += t.save;
    }
    const auto ms
        = [&](qint64 ns) { return benchmark::Counter(ns / 1e6, benchmark::Counter::kAvgIterations); };
    state.counters["transfer_ms"] = ms(total.transfer);
    state.counters["walk_ms"] = ms(total.walk);
    state.counters["replace_ms"] = ms(total.replace);
    state.counters["save_ms"] = ms(total.save);
    state.counters["stall_ms"] = ms(stallSum);
    state.counters["stall_max_ms"] = longestStall / 1e6;
    state.counters["stall_cpu_ms"] = longestCpuStall / 1e6;
}

QString Address(const char* path)
{
    return InstallSettings::Current().serviceBaseAddress + path + centreGuid;
}

void BM_MemberBareGet(benchmark::State& state)
{
    BareGetOf(state, Address("memberlist/getmemberlist/") + '/', "members.json");
}
void BM_MemberGetAndWrite(benchmark::State& state)
{
    BareGetOf(state, Address("memberlist/getmemberlist/") + '/', "members.json", QXFile->GetMemberFileName());
}
void BM_MemberDownload(benchmark::State& state)
{
    Download(
        state, [] { return QXWeb->DownloadMembers(nullptr); }, QXFile->GetMemberFileName());
    state.counters["records"] = QXData->memberList.Count();
}
void BM_PBBareGet(benchmark::State& state)
{
    BareGetOf(state, Address("pblist/getpblist/"), "pbs.json");
}
void BM_PBGetAndWrite(benchmark::State& state)
{
    BareGetOf(state, Address("pblist/getpblist/"), "pbs.json", QXFile->GetPBFileName());
}
void BM_PBDownload(benchmark::State& state)
{
    Download(
        state, [] { return QXWeb->DownloadPersonalBests(nullptr); }, QXFile->GetPBFileName());
    state.counters["records"] = QXData->pbList.Count();
}

BENCHMARK(BM_MemberBareGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberDownload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberGetAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBBareGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBDownload)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PBGetAndWrite)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QTemporaryDir data;
    dataFolder = data.path();
    WriteData(dataFolder);
    Documents::SetRoot(root.path());
    QXData = new TQXData;
    QXFile = new TQXFile;
    SampleService service(data.path());
    if (!ServeSampleData(service))
        return 1;
    QXData->currentSettings.current_centre = QStringLiteral("Bench Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_guid = QString::fromLatin1(centreGuid);

    QNetworkAccessManager manager;
    network = &manager;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({ { "member download / bare GET", "BM_MemberDownload", "BM_MemberBareGet" },
        { "member download / GET + atomic write", "BM_MemberDownload", "BM_MemberGetAndWrite" },
        { "PB download / bare GET", "BM_PBDownload", "BM_PBBareGet" },
        { "PB download / GET + atomic write", "BM_PBDownload", "BM_PBGetAndWrite" } });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    delete QXWeb;
    delete QXFile;
    delete QXData;
    return 0;
}
