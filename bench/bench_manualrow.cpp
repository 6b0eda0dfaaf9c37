// One keystroke in a manual row's member edit runs the member look-up, the completion and the load of the
// member's stored result; it must stay well within a frame. Measured at a centre's size (20,000 members,
// a heat's result file of 300) against the floor of the look-up, in the same run: a sorted index of the
// members' names answering the same question (the first member in list order whose full name, first name
// or surname starts with the text typed), and the program's own look-up beside it.
#include "bench/BenchForms.h"
#include "bench/BenchRatios.h"
#include "manual/ListBoxManual.h"
#include "manual/ManualRowState.h"
#include "model/DataForm.h"
#include "storage/FileForm.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

namespace {
constexpr int MemberCount = 20000;
constexpr int GroupSize = 300;

std::shared_ptr<t_event_data> event;

void FillStore()
{
    QXData->currentSettings.current_centre = QStringLiteral("North Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
    event = AddShotPut();
    TQXFile::ResultList group;
    for (int i = 0; i < MemberCount; ++i) {
        auto member = std::make_shared<t_member_data>();
        member->memberGuid = QStringLiteral("m-%1").arg(i);
        member->memberID = QString::number(10000 + i);
        member->firstname = QStringLiteral("First%1").arg(i);
        member->surname = QStringLiteral("Surname%1").arg(i);
        member->ageGroup = QStringLiteral("12");
        member->gender = QStringLiteral("F");
        QXData->memberList.Add(member);
        // The members at the end of the list hold the heat's stored results: the longest look-ups.
        if (i >= MemberCount - GroupSize) {
            auto result = std::make_shared<t_result>();
            result->memberGuid = member->memberGuid;
            result->membershipNumber = member->memberID;
            result->eventType = event->shortName;
            result->heattype = QStringLiteral("Final");
            result->eventResultGuid = QStringLiteral("r-%1").arg(i);
            result->SetFieldResult(0, QStringLiteral("05.10"));
            group.Add(result);
        }
    }
    QXFile->SaveEventResults(
        event->shortName, QStringLiteral("Final"), QStringLiteral("12"), QStringLiteral("F"), &group);
}

// Two members with stored results, typed by name, one after the other: every keystroke changes the member.
const QString Typed[]
    = { QStringLiteral("First%1").arg(MemberCount - 1), QStringLiteral("First%1").arg(MemberCount - 2) };

// Every member's three names, sorted, each with the member's place in the list.
struct NameIndex {
    std::vector<std::pair<QString, int>> names;
    std::vector<std::shared_ptr<t_member_data>> members;

    void Build()
    {
        for (const auto& [key, m] : QXData->memberList) {
            const int at = int(members.size());
            members.push_back(m);
            for (const QString& name :
                { m->firstname + QLatin1Char(' ') + m->surname, m->firstname, m->surname })
                names.emplace_back(name, at);
        }
        std::sort(names.begin(), names.end());
    }
    std::shared_ptr<t_member_data> Find(const QString& search) const
    {
        int first = -1;
        for (auto it = std::lower_bound(names.begin(), names.end(), std::pair(search, -1));
             it != names.end() && it->first.startsWith(search); ++it)
            if (first < 0 || it->second < first)
                first = it->second;
        return first < 0 ? nullptr : members[std::size_t(first)];
    }
};
NameIndex nameIndex;

void MemberLookUpSortedIndex(benchmark::State& bench)
{
    if (nameIndex.names.empty())
        nameIndex.Build();
    int k = 0;
    for (auto _ : bench)
        benchmark::DoNotOptimize(nameIndex.Find(Typed[k++ % 2]));
    for (const QString& typed : Typed)
        if (!nameIndex.Find(typed) || nameIndex.Find(typed) != QXData->FindMember(typed))
            bench.SkipWithError("the index did not find the member the program finds");
}

void MemberLookUpAlone(benchmark::State& bench)
{
    int k = 0;
    for (auto _ : bench)
        benchmark::DoNotOptimize(QXData->FindMember(Typed[k++ % 2]));
    for (const QString& typed : Typed)
        if (!QXData->FindMember(typed) || QXData->FindMember(typed)->firstname != typed)
            bench.SkipWithError("the look-up did not find the member typed");
}

void MemberKeystroke(benchmark::State& bench)
{
    ManualRowState row(event, QStringLiteral("Final"));
    int k = 0;
    for (auto _ : bench) {
        const QString& text = Typed[k++ % 2];
        benchmark::DoNotOptimize(row.MemberTyped(text, int(text.size())));
    }
    if (row.ResultText(0) != QLatin1String("05.10"))
        bench.SkipWithError("the stored result was not loaded");
}

void MemberKeystrokeOnRow(benchmark::State& bench)
{
    QWidget list;
    list.resize(480, 200);
    auto* row = new TListBoxManual(&list, event, QStringLiteral("Final"));
    list.show();
    QLineEdit* id = row->EditID();
    int k = 0;
    for (auto _ : bench) {
        // The last character of a name typed over a selected completion.
        const QString& text = Typed[k++ % 2];
        id->setText(text.chopped(1));
        QKeyEvent key(
            QEvent::KeyPress, Qt::Key_0 + (text.back().digitValue()), Qt::NoModifier, text.right(1));
        QApplication::sendEvent(id, &key);
    }
    if (row->State().ResultText(0) != QLatin1String("05.10"))
        bench.SkipWithError("the stored result was not loaded");
}
} // namespace

BENCHMARK(MemberLookUpSortedIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemberLookUpAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemberKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemberKeystrokeOnRow)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RatioReporter reporter({ { "keystroke / sorted index", "MemberKeystroke", "MemberLookUpSortedIndex" },
        { "keystroke on row / index", "MemberKeystrokeOnRow", "MemberLookUpSortedIndex" } });
    return RunWithForms(
        argc, argv, [] { FillStore(); },
        [] {
            event.reset();
            nameIndex = {};
        },
        &reporter);
}
