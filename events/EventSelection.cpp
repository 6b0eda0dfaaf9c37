/*
 * Works out the events screen's group keys, the order and colours of sub-sections, the sticky
 * header's place and the selection bar's texts. GroupedBar and ManualBar start from a hidden,
 * empty BarTexts and fill it step by step, so an early return hands back what is known so far.
 * Their counts come from result files loaded through QXFile on each call, with no counts kept here
 * in between.
 */
#include "events/EventSelection.h"

#include "model/UtilitiesForm.h"
#include "storage/FileForm.h"

namespace EventSelection {
namespace {
QString JoinTexts(const QStringList& texts)
{
    QString joined;
    for (const QString& text : texts) {
        if (text.isEmpty() && joined.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += QStringLiteral(", ");
        joined += text;
    }
    return joined;
}

void Add(ResultCounts& sum, const ResultCounts& more)
{
    sum.recorded += more.recorded;
    sum.uploaded += more.uploaded;
}
} // namespace

QString GroupKey(const t_event_guids& event)
{
    return event.eventType + TUtilities::HeatTypeOf(event.heatType);
}

// Sorts its own copy, so the caller's list keeps its order. The division decides only between
// names of equal heat type.
QStringList OrderSubSections(QStringList heatNames)
{
    ExchangeSort(heatNames, [](const QString& a, const QString& b) {
        const int byHeat = TUtilities::CompareHeatTypes(TUtilities::HeatTypeOf(a), TUtilities::HeatTypeOf(b));
        if (byHeat != 0)
            return byHeat;
        return Utilities->CompareDivisions(TUtilities::DivisionOf(a), TUtilities::DivisionOf(b));
    });
    return heatNames;
}

QColor BandColour(int n)
{
    return n % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xBE, 0xE0, 0xEA);
}

int StickyHeaderTop(int sectionTop, int sectionHeight, int headerHeight, int viewportTop)
{
    // With a section at 100, 300 high, and a header of 40, a view top at 250 gives min(150, 260) =
    // 150, level with the view. At 380 it gives min(280, 260) = 260, so the header rests on the
    // section's end and scrolls out with it.
    if (sectionTop < viewportTop && sectionTop + sectionHeight > viewportTop)
        return qMin(viewportTop - sectionTop, sectionHeight - headerHeight);
    return 0;
}

ResultCounts CountResults(const RecordList<t_result>* results)
{
    ResultCounts counts;
    if (!results)
        return counts;
    for (const auto& entry : *results) {
        const auto& result = entry.second;
        // Skipped results reach neither counter, so uploaded can't exceed recorded.
        if (!result || result->Status() == QLatin1String("DNS") || !result->nominated)
            continue;
        ++counts.recorded;
        if (result->uploaded)
            ++counts.uploaded;
    }
    return counts;
}

ResultCounts CountEventResults(const t_event_guids& event)
{
    // Without a result file the counts are zero and no load is tried.
    if (!QXFile->HasEventResultsFor(event.eventGuid))
        return {};
    const auto results = QXFile->LoadEventResultsFor(event.eventGuid);
    return CountResults(results.get());
}

QString CountsText(const ResultCounts& counts, int total)
{
    return QStringLiteral("%1 of %2 results recorded, %3 uploaded")
        .arg(counts.recorded)
        .arg(total)
        .arg(counts.uploaded);
}

BarTexts GroupedBar(const QList<std::shared_ptr<t_event_guids>>& selected)
{
    BarTexts bar;
    ResultCounts counts;
    int total = 0;
    QStringList divisions;
    QStringList ageGenders;
    // The list may be empty but must hold no null event, as each one is dereferenced.
    for (const auto& event : selected) {
        const QString division = TUtilities::DivisionOf(event->heatType);
        if (!divisions.contains(division))
            divisions.append(division);
        const QString ageGender = event->age + event->gender;
        if (!ageGenders.contains(ageGender))
            ageGenders.append(ageGender);
        total += event->memberCount.toInt();
        Add(counts, CountEventResults(*event));
    }
    bar.counts = total > 0 ? CountsText(counts, total) : QStringLiteral("No results recorded");
    if (selected.isEmpty())
        return bar;
    // The first event names the event and heat type for the whole bar, which relies on the
    // selection being of one group.
    const t_event_guids& first = *selected.first();
    bar.eventHeat = first.eventType + QStringLiteral(" - ") + TUtilities::HeatTypeOf(first.heatType)
        + Utilities->JoinDivisions(divisions);
    ExchangeSort(ageGenders, TUtilities::CompareAgeGroups);
    bar.ageGender = JoinTexts(ageGenders);
    // Depends on the recorded results alone, so the summary can be offered even when the member
    // total is 0.
    bar.summaryVisible = counts.recorded >= 1;
    bar.shown = true;
    return bar;
}

BarTexts ManualBar(const ManualChoice& choice)
{
    BarTexts bar;
    if (choice.event.isEmpty() || choice.event == QLatin1String("Event"))
        return bar;
    const QString heatName = Utilities->MakeHeatName(choice.heat, choice.division);
    bar.eventHeat = choice.event + QStringLiteral(": ") + heatName;
    // Set before ages and genders are looked at, so an unfinished choice still shows the bar with
    // its hint.
    bar.shown = true;

    QStringList ageGenders;
    ResultCounts counts;
    // Genders M, F with ages U13, U15 give U13M, U15M, U13F, U15F. If either list is empty there
    // is no pair at all.
    for (const QString& gender : choice.genders)
        for (const QString& age : choice.ages) {
            ageGenders.append(age + gender);
            Add(counts, CountResults(QXFile->LoadEventResults(choice.event, heatName, age, gender).get()));
        }

    if (ageGenders.isEmpty()) {
        bar.ageGender = QStringLiteral("Manual Entry");
        if (choice.genders.isEmpty() && choice.ages.isEmpty())
            bar.counts = QStringLiteral("Select Age/Gender to work with nominations");
        else if (choice.ages.isEmpty())
            bar.counts = QStringLiteral("Select Age to work with nominations");
        else
            bar.counts = QStringLiteral("Select Gender to work with nominations");
        return bar;
    }
    bar.ageGender = ageGenders.join(QStringLiteral(", "));
    // Without a member table the total is 0 and the counts text stays empty.
    const int total = choice.countMembers ? choice.countMembers(ageGenders) : 0;
    if (total > 0)
        bar.counts = CountsText(counts, total);
    return bar;
}
} // namespace EventSelection
