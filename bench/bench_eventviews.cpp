// The events screen's views at a centre's size: the rebuild after a download (150 scheduled events of 20
// event types, behind the progress overlay) against creating the same cells and rows bare, and the
// selection bar's update after a tap (10 selected events of 40 results each) against reading those
// result files alone, which the bar's counts cannot avoid.
#include "bench/BenchChecks.h"
#include "bench/BenchForms.h"
#include "events/EventForm.h"
#include "events/FlowLayout.h"
#include "events/GroupedView.h"
#include "events/ListBoxEvents.h"
#include "events/ProgressOverlay.h"
#include "model/DataForm.h"
#include "storage/FileForm.h"

#include <QListWidget>
#include <QScrollArea>
#include <benchmark/benchmark.h>

namespace {
constexpr int EventCount = 150;
constexpr int EventTypeCount = 20;
constexpr int SelectedCount = 10;
constexpr int ResultsPerEvent = 40;

const QStringList Heats { QStringLiteral("Heat_A"), QStringLiteral("Heat_B"), QStringLiteral("Final"),
    QStringLiteral("Semi") };

std::shared_ptr<t_event_guids> AddScheduledEvent(
    int n, const QString& type, const QString& heat, const QString& age, const QString& gender)
{
    auto event = std::make_shared<t_event_guids>();
    event->eventGuid = QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
    event->eventType = type;
    event->heatType = heat;
    event->age = age;
    event->gender = gender;
    event->memberCount = QString::number(ResultsPerEvent + 2);
    event->EventViewOrder = QString::number((n * 7) % EventCount);
    QXData->eventGuidList.Add(event->eventGuid, event);
    return event;
}

void SaveResults(const t_event_guids& event)
{
    RecordList<t_result> list;
    for (int i = 0; i < ResultsPerEvent; ++i) {
        auto result = std::make_shared<t_result>();
        result->eventResultGuid = event.eventGuid + QString::number(i);
        result->memberGuid = QStringLiteral("m-%1").arg(i);
        result->membershipNumber = QString::number(1000 + i);
        result->eventType = event.eventType;
        result->heattype = event.heatType;
        result->SetUom(QStringLiteral("m.s"));
        result->SetFieldResult(0, QStringLiteral("%1.%2").arg(12 + i % 5).arg(i % 100));
        result->SetStatus(QStringLiteral("OK"));
        result->uploaded = i % 3 == 0;
        list.Add(result->eventResultGuid, result);
    }
    MustSave(QXFile->SaveEventResults(event.eventType, event.heatType, event.age, event.gender, &list),
        "The event's results");
}

// 150 events: ten of one group ("100m" heats, ages 8 to 12, both genders) with result files, the other
// 140 spread over 19 more event types, four heats and seven age groups.
QList<std::shared_ptr<t_event_guids>> FillStore()
{
    QList<std::shared_ptr<t_event_guids>> selected;
    int n = 0;
    for (int i = 0; i < SelectedCount; ++i) {
        const QString age = QStringLiteral("U%1").arg(8 + i / 2);
        selected.append(AddScheduledEvent(n++, QStringLiteral("100m"), Heats.at(i % 2), age,
            i % 2 ? QStringLiteral("M") : QStringLiteral("F")));
        SaveResults(*selected.last());
    }
    while (n < EventCount) {
        const int i = n - SelectedCount;
        const QString type = QStringLiteral("Event %1").arg(1 + i % (EventTypeCount - 1));
        AddScheduledEvent(n++, type, Heats.at((i / EventTypeCount) % Heats.size()),
            QStringLiteral("U%1").arg(8 + (i / 3) % 7), i % 2 ? QStringLiteral("M") : QStringLiteral("F"));
    }
    return selected;
}

QList<std::shared_ptr<t_event_guids>> selectedEvents;

void ShowScreen()
{
    Events->resize(480, 800);
    Events->show();
    Events->TimerInit->stop();
    Events->LayoutProgress->hide();
    QCoreApplication::processEvents();
}

void RebuildViews(benchmark::State& bench)
{
    ShowScreen();
    for (auto _ : bench) {
        Events->RebuildViews();
        QCoreApplication::processEvents();
    }
}

// The floor of a rebuild: one select button per event in a flow of cells and one Event Order row per
// event, laid out and shown, with no grouping, ordering or measuring.
void CreateBareViews(benchmark::State& bench)
{
    for (auto _ : bench) {
        QWidget grouped;
        auto* cells = new FlowLayout(&grouped, QSize(64, 64));
        QListWidget order;
        for (const auto& entry : QXData->eventGuidList) {
            cells->addWidget(new GroupedCell(&grouped, entry.second, entry.second->eventType));
            auto* row = new TListBoxEvents(&order, entry.second);
            auto* item = new QListWidgetItem(&order);
            item->setSizeHint(row->sizeHint());
            order.setItemWidget(item, row);
        }
        grouped.resize(480, 800);
        grouped.show();
        order.show();
        QCoreApplication::processEvents();
    }
}

GroupedCell* CellOf(const std::shared_ptr<t_event_guids>& event)
{
    for (GroupedCell* cell : Events->LayoutGrouped->findChildren<GroupedCell*>())
        if (cell->Event() == event)
            return cell;
    return nullptr;
}

// Ten events of one group selected; each iteration taps the last one off and on again.
void TapSelectionBar(benchmark::State& bench)
{
    ShowScreen();
    Events->RebuildViews();
    QList<GroupedCell*> cells;
    for (const auto& event : selectedEvents)
        cells.append(CellOf(event));
    for (GroupedCell* cell : cells)
        Events->GroupedCellClick(cell);
    for (auto _ : bench) {
        Events->GroupedCellClick(cells.last());
        Events->GroupedCellClick(cells.last());
    }
    bench.counters["per_tap_s"] = benchmark::Counter(
        2.0 * bench.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ReadSelectedResultFiles(benchmark::State& bench)
{
    for (auto _ : bench)
        for (const auto& event : selectedEvents)
            benchmark::DoNotOptimize(
                QXFile->LoadEventResults(event->eventType, event->heatType, event->age, event->gender));
}
} // namespace

BENCHMARK(RebuildViews)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateBareViews)->Unit(benchmark::kMillisecond);
BENCHMARK(TapSelectionBar)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSelectedResultFiles)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWithForms(argc, argv, [] { selectedEvents = FillStore(); });
}
