// Walking a member-list reply into records at 1, 10 and 100 MB, against RapidJSON's DOM parse of the same
// bytes in the same run (kParseDefaultFlags into a reused document and a reused memory pool: the fastest
// plain way to get every value out of the text). The parse and walk rows count the minor page faults of a
// pass: first touches of fresh memory, which neither the reference's pool pays nor a walk whose records
// find the memory of a list freed before; a pair of rows shows what both pay in fresh memory. The walk
// proves it made every record with its member's values, under its key.
#include "model/RecordList.h"
#include "model/Records.h"
#include "service/JSONParser.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <malloc.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {
// The values of member i of the reply, in the reply's order, under their keys.
std::vector<std::pair<const char*, QByteArray>> MemberValues(int i)
{
    const QByteArray n = QByteArray::number(100000 + i);
    return { { "memberGuid", "6d000000-0000-4000-8000-" + n.rightJustified(12, '0') }, { "memberID", n },
        { "firstname", "Ann" }, { "surname", "O'Dwyer" }, { "ageGroup", QByteArray::number(9 + i % 4) },
        { "gender", i % 2 ? "F" : "M" }, { "club", "Harbour Vale Athletics Club" },
        { "SchoolGuid", "5c000000-0000-4000-8000-000000000001" }, { "rfid", "E200" + n },
        { "status", "Active" }, { "usestatus", "Active" },
        { "memberportrait", "https://r.example/p/" + n + ".png" } };
}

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
        char separator = '{';
        for (const auto& [key, value] : MemberValues(i)) {
            out += separator;
            out += '"';
            out += key;
            out += "\":\"";
            out += value;
            out += '"';
            separator = ',';
        }
        out += '}';
    }
    out += ']';
    return out;
}

// Every record holds the values of its member, and is found under its key.
bool HoldsEveryMember(const RecordList<t_member_data>& list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const t_member_data& m = *list.At(i);
        for (const auto& [key, value] : MemberValues(i))
            if (m.Value(QLatin1String(key)) != QLatin1String(value))
                return false;
        if (list.KeyAt(i) != m.memberGuid)
            return false;
    }
    return true;
}

// Minor page faults of the process so far: what first touches of fresh memory cost.
long MinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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
    const long faults = MinorFaults();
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
    state.counters["minor_faults"]
        = benchmark::Counter(double(MinorFaults() - faults), benchmark::Counter::kAvgIterations);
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

// The walker's own share: the same walk with no handlers assigned. Like the reference's document and pool,
// the walker is the program's long-lived one of its list: one walk before the timing, as a download after
// an earlier one finds it.
void WalkOnly(benchmark::State& state)
{
    const QByteArray& reply = MemberReply(int(state.range(0)));
    TJSONParser parser;
    parser.ProcessJSONBytes(reply);
    const long faults = MinorFaults();
    for (auto _ : state)
        parser.ProcessJSONBytes(reply);
    state.counters["minor_faults"]
        = benchmark::Counter(double(MinorFaults() - faults), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * reply.size());
}

// A download's walker and list: a record begun at each object, its values handed over into it, the list
// sized at the first record.
struct RecordWalk {
    TJSONParser parser;
    RecordList<t_member_data> list;
    std::shared_ptr<t_member_data> current;
    bool hasValue = false;
    int progress = 0;

    RecordWalk()
    {
        parser.OnNewJSONObject = [this](const QString&) {
            current = std::make_shared<t_member_data>();
            hasValue = false;
            if (const int count = parser.CurrentCount(0); count > 0) {
                if (list.IsEmpty())
                    list.Reserve(std::size_t(count));
                progress = parser.Processing(0);
            }
        };
        parser.OnNewJSONValue = [this](const QString& key, QString&& value) {
            if (!current)
                return;
            current->SetValue(key, std::move(value));
            hasValue = true;
        };
        parser.OnEndJSONObject = [this](const QString&) {
            if (current && hasValue)
                list.Add(std::move(current));
            current.reset();
        };
    }
    bool HoldsTheReply(const QByteArray& reply) const
    {
        return list.Count() == MembersIn(reply) && progress == MembersIn(reply) && HoldsEveryMember(list);
    }
};

// As a download makes its records. A download walks into an empty list while the store still holds the
// list the last one installed, and frees that list once it has replaced it; the freeing is no part of the
// walk. As the reference parses into a document and a pool it has used before, this is a download after
// earlier ones: two untimed walks first, the second beside the first's list, so that each timed walk has
// the memory of the list replaced before the one the store holds, as every download from the third on has.
void WalkIntoRecords(benchmark::State& state)
{
    const QByteArray& reply = MemberReply(int(state.range(0)));
    RecordWalk walk;
    RecordList<t_member_data> installed;
    auto install = [&walk, &installed] {
        installed = std::move(walk.list);
        walk.list = RecordList<t_member_data>();
    };
    walk.parser.ProcessJSONBytes(reply);
    install();
    walk.parser.ProcessJSONBytes(reply);
    const long faults = MinorFaults();
    for (auto _ : state) {
        state.PauseTiming();
        install();
        state.ResumeTiming();
        walk.parser.ProcessJSONBytes(reply);
        benchmark::DoNotOptimize(walk.list.Count());
    }
    state.counters["minor_faults"]
        = benchmark::Counter(double(MinorFaults() - faults), benchmark::Counter::kAvgIterations);
    if (!walk.HoldsTheReply(reply))
        state.SkipWithError("the walk lost records or values");
    state.SetBytesProcessed(state.iterations() * reply.size());
}

// For comparison only, a pair: a download whose list and texts need pages the process has never had, as
// the first download beside an installed list does, and the reference DOM parse into a new document
// beside the one before it. Before each pass (replace: the last one's result installed, a new one begun)
// every free page is handed back to the system, untimed, so both pay the first touches of their memory;
// on a virtual machine those cost more than the parse.
template <class Replace, class Pass>
void PassesIntoFreshMemory(benchmark::State& state, const QByteArray& reply, Replace replace, Pass pass)
{
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        replace();
        malloc_trim(0);
        const long before = MinorFaults();
        state.ResumeTiming();
        pass();
        state.PauseTiming();
        faults += MinorFaults() - before;
        state.ResumeTiming();
    }
    state.counters["minor_faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * reply.size());
}

void WalkIntoFreshMemory(benchmark::State& state)
{
    const QByteArray& reply = MemberReply(int(state.range(0)));
    RecordWalk walk;
    walk.parser.ProcessJSONBytes(reply);
    RecordList<t_member_data> installed;
    PassesIntoFreshMemory(
        state, reply,
        [&] {
            installed = std::move(walk.list);
            walk.list = RecordList<t_member_data>();
        },
        [&] { walk.parser.ProcessJSONBytes(reply); });
    if (!walk.HoldsTheReply(reply))
        state.SkipWithError("the walk lost records or values");
}

void ReferenceParseIntoFreshMemory(benchmark::State& state)
{
    const QByteArray& reply = MemberReply(int(state.range(0)));
    auto doc = std::make_unique<rapidjson::Document>();
    std::unique_ptr<rapidjson::Document> installed;
    PassesIntoFreshMemory(
        state, reply,
        [&] {
            installed = std::move(doc);
            doc = std::make_unique<rapidjson::Document>();
        },
        [&] { doc->Parse<rapidjson::kParseDefaultFlags>(reply.constData(), std::size_t(reply.size())); });
    if (doc->HasParseError() || !doc->IsArray() || int(doc->Size()) != MembersIn(reply))
        state.SkipWithError("the reference did not parse");
}
} // namespace

BENCHMARK(ReferenceParse)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(ReferenceRead)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(WalkOnly)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(WalkIntoRecords)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(WalkIntoFreshMemory)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(ReferenceParseIntoFreshMemory)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK_MAIN();
