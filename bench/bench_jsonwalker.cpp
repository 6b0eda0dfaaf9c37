// Walking a member-list reply into records at 1, 10 and 100 MB, against RapidJSON's DOM parse of the same
// bytes in the same run (kParseDefaultFlags into a reused document and a reused memory pool: the fastest
// plain way to get every value out of the text).
#include "model/RecordList.h"
#include "model/Records.h"
#include "service/JSONParser.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <map>
#include <vector>

namespace {
// Some 340 bytes a member, shaped like the service's member list.
const QByteArray& MemberReply(int megabytes)
{
    static std::map<int, QByteArray> replies;
    QByteArray& out = replies[megabytes];
    if (!out.isEmpty())
        return out;
    const qsizetype target = qsizetype(megabytes) * 1000 * 1000;
    out.reserve(target + 1024);
    out = "[";
    for (int i = 0; out.size() < target; ++i) {
        if (i)
            out += ',';
        const QByteArray n = QByteArray::number(100000 + i);
        out += "{\"memberGuid\":\"6d000000-0000-4000-8000-" + n.rightJustified(12, '0') + "\",\"memberID\":\""
            + n + "\",\"firstname\":\"Ann" + "\",\"surname\":\"O'Dwyer\",\"ageGroup\":\""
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
}

int MembersIn(const QByteArray& reply)
{
    return int(reply.count("\"memberGuid\""));
}

void ReferenceParse(benchmark::State& state)
{
    const QByteArray& reply = MemberReply(int(state.range(0)));
    // One pool big enough for the whole tree, cleared before each parse: no allocation while timed.
    std::size_t treeSize = 0;
    {
        rapidjson::Document probe;
        probe.Parse(reply.constData(), std::size_t(reply.size()));
        treeSize = probe.GetAllocator().Size();
    }
    std::vector<char> pool(treeSize + treeSize / 4 + 4096);
    rapidjson::MemoryPoolAllocator<> allocator(pool.data(), pool.size());
    rapidjson::Document doc(&allocator);
    for (auto _ : state) {
        doc.SetNull();
        allocator.Clear();
        doc.Parse<rapidjson::kParseDefaultFlags>(reply.constData(), std::size_t(reply.size()));
        if (doc.HasParseError() || !doc.IsArray()) {
            state.SkipWithError("the reference did not parse");
            return;
        }
        benchmark::DoNotOptimize(doc.Size());
    }
    if (int(doc.Size()) != MembersIn(reply))
        state.SkipWithError("the reference lost records");
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["reply_MB"] = reply.size() / 1e6;
}

// The cheapest reading there is: RapidJSON's event reader with handlers that do nothing.
void ReferenceRead(benchmark::State& state)
{
    const QByteArray& reply = MemberReply(int(state.range(0)));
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
    const QByteArray& reply = MemberReply(int(state.range(0)));
    TJSONParser parser;
    for (auto _ : state)
        parser.ProcessJSONBytes(reply);
    state.SetBytesProcessed(state.iterations() * reply.size());
}

void WalkIntoRecords(benchmark::State& state)
{
    const QByteArray& reply = MemberReply(int(state.range(0)));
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
        // A download walks into an empty list (the last one was installed in the store); freeing the
        // previous run's records is no part of the walk.
        state.PauseTiming();
        list.Clear();
        state.ResumeTiming();
        parser.ProcessJSONBytes(reply);
        benchmark::DoNotOptimize(list.Count());
    }
    if (list.Count() != MembersIn(reply) || progress != MembersIn(reply))
        state.SkipWithError("the walk lost records");
    state.SetBytesProcessed(state.iterations() * reply.size());
}
} // namespace

BENCHMARK(ReferenceParse)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(ReferenceRead)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(WalkOnly)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(WalkIntoRecords)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK_MAIN();
