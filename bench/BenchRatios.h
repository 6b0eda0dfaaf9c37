#pragma once
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The bytes of one GET and nothing else: the floor of a transfer. It asks for the reply as the program does,
// uncompressed, and goes over the manager's kept connection as the program's client does; a caller keeps
// one manager for all its GETs.
inline qsizetype BareGet(QNetworkAccessManager& network, const QString& url)
{
    QNetworkRequest request { QUrl(url) };
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const qsizetype size = reply->readAll().size();
    delete reply;
    return size;
}

// Prints the usual table and, at the end, each operation's ratio to its floor measured in the same run
// (the median where repetitions give one); either may be a run's counter, named "<run>.<counter>".
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        const char* label;
        std::string operation;
        std::string floor;
    };
    explicit RatioReporter(std::vector<Ratio> ratios)
        : ratios(std::move(ratios))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
                // A time a run measures beside its own, in the same unit: "<run>.<counter>".
                for (const auto& [name, counter] : run.counters)
                    times[run.run_name.function_name + "." + name] = counter.value;
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : ratios)
            if (times.count(ratio.operation) && times.count(ratio.floor) && times[ratio.floor] > 0)
                std::printf("%-28s %.2f\n", ratio.label, times[ratio.operation] / times[ratio.floor]);
    }

private:
    std::vector<Ratio> ratios;
    std::map<std::string, double> times;
};
