// Walking a large member-list reply into records, against merely parsing the same bytes with RapidJSON
// in the same run. The walker should stay within three times the reference.
#include "model/RecordList.h"
#include "model/Records.h"
#include "service/JSONParser.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

namespace {
constexpr int Members = 15000;
// 15,000 members, some 5 MB, shaped like the service's member list.
const QByteArray& MemberReply()
{
    static const QByteArray reply = [] {
        QByteArray out = "[";
        for (int i = 0; i < Members; ++i) {
            if (i)
                out += ',';
            const QByteArray n = QByteArray::number(100000 + i);
            out += "{\"memberGuid\":\"6d000000-0000-4000-8000-000000" + n + "\",\"memberID\":\"" + n
                + "\",\"firstname\":\"Ann" + "\",\"surname\":\"O'Dwyer\",\"ageGroup\":\""
                + QByteArray::number(9 + i % 4) + "\",\"gender\":\"" + (i % 2 ? "F" : "M")
                + "\",\"club\":\"Harbour Vale Athletics "
                  "Club\",\"SchoolGuid\":\"5c000000-0000-4000-8000-000000000001\","
                  "\"rfid\":\"E200"
                + n
                + "\",\"status\":\"Active\",\"usestatus\":\"Active\",\"memberportrait\":"
                  "\"https://r.example/p/"
                + n + ".png\"}";
        }
        out += ']';
        return out;
    }();
    return reply;
}

void ReferenceParse(benchmark::State& state)
{
    const QByteArray& reply = MemberReply();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(reply.constData(), static_cast<size_t>(reply.size()));
        benchmark::DoNotOptimize(doc.IsArray());
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["reply_MB"] = reply.size() / 1e6;
}

// The cheapest reading there is: RapidJSON's event reader with handlers that do nothing.
void ReferenceRead(benchmark::State& state)
{
    const QByteArray& reply = MemberReply();
    for (auto _ : state) {
        rapidjson::Reader reader;
        rapidjson::StringStream stream(reply.constData());
        rapidjson::BaseReaderHandler<> handler;
        benchmark::DoNotOptimize(reader.Parse(stream, handler).IsError());
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}

// The walker's own share: the same walk with no handlers assigned.
void WalkOnly(benchmark::State& state)
{
    const QByteArray& reply = MemberReply();
    TJSONParser parser;
    for (auto _ : state)
        parser.ProcessJSONString(QString::fromUtf8(reply));
    state.SetBytesProcessed(state.iterations() * reply.size());
}

void WalkIntoRecords(benchmark::State& state)
{
    const QByteArray& reply = MemberReply();
    TJSONParser parser;
    RecordList<t_member_data> list;
    std::shared_ptr<t_member_data> current;
    bool hasValue = false;
    int progress = 0;
    parser.OnNewJSONObject = [&](const QString&) {
        current = std::make_shared<t_member_data>();
        hasValue = false;
        if (parser.CurrentCount(0) > 0)
            progress = parser.Processing(0);
    };
    parser.OnNewJSONValue = [&](const QString& key, const QString& value) {
        if (!current)
            return;
        current->SetValue(key, value);
        hasValue = true;
    };
    parser.OnEndJSONObject = [&](const QString&) {
        if (current && hasValue)
            list.Add(current);
        current.reset();
    };
    for (auto _ : state) {
        list.Clear();
        parser.ProcessJSONString(QString::fromUtf8(reply));
        benchmark::DoNotOptimize(list.Count());
    }
    if (list.Count() != Members || progress != Members)
        state.SkipWithError("the walk lost records");
    state.SetBytesProcessed(state.iterations() * reply.size());
}
} // namespace

BENCHMARK(ReferenceParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceRead)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkIntoRecords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
