// The member and PB downloads from the sample service on loopback, from request to saved file, split into
// transfer, walk, list replacement and save. The baseline is a bare GET of the same reply in the same run,
// so the transfer's share and the cost of everything after it stand out.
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
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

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

// One GET on a manager of its own, as each download starts anew.
qsizetype BareGet(const QString& url)
{
    QNetworkAccessManager network;
    return ::BareGet(network, url);
}

void Download(benchmark::State& state, const std::function<bool()>& download)
{
    DownloadStageTimes total;
    for (auto _ : state) {
        if (!download()) {
            state.SkipWithError("download failed");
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
}

QString Address(const char* path)
{
    return InstallSettings::Current().serviceBaseAddress + path + centreGuid;
}

void BM_MemberBareGet(benchmark::State& state)
{
    const QString url = Address("memberlist/getmemberlist/") + '/';
    for (auto _ : state)
        benchmark::DoNotOptimize(BareGet(url));
}
void BM_MemberDownload(benchmark::State& state)
{
    Download(state, [] { return QXWeb->DownloadMembers(nullptr); });
    state.counters["records"] = QXData->memberList.Count();
}
void BM_PBBareGet(benchmark::State& state)
{
    const QString url = Address("pblist/getpblist/");
    for (auto _ : state)
        benchmark::DoNotOptimize(BareGet(url));
}
void BM_PBDownload(benchmark::State& state)
{
    Download(state, [] { return QXWeb->DownloadPersonalBests(nullptr); });
    state.counters["records"] = QXData->pbList.Count();
}

BENCHMARK(BM_MemberBareGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberDownload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBBareGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PBDownload)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QTemporaryDir data;
    WriteData(data.path());
    Documents::SetRoot(root.path());
    QXData = new TQXData;
    QXFile = new TQXFile;
    SampleService service(data.path());
    if (!ServeSampleData(service))
        return 1;
    QXData->currentSettings.current_centre = QStringLiteral("Bench Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    QXData->currentSettings.current_guid = QString::fromLatin1(centreGuid);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete QXWeb;
    delete QXFile;
    delete QXData;
    return 0;
}
