#pragma once
#include "model/RecordList.h"
#include "model/Records.h"
#include "model/Result.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

// The events screen's selection rules without widgets: which group a grouped cell belongs to, the order
// and bands of a section's heat sub-sections, the sticky header's place, and the selection bar's texts
// with its result counts (read from the result files of the working day).
namespace EventSelection {
// An event type with the heat type part of the heat name: 100m Heat_A and 100m Heat_B share "100mHeat".
QString GroupKey(const t_event_guids& event);

// The heat names of one section's sub-sections in their order top to bottom: by heat type (Heat, Semi,
// Final), then by division, exchanged in place as the comparisons give (they are no strict order).
QStringList OrderSubSections(QStringList heatNames);
// The band of the n-th sub-section from the top: white, light blue, white, ...
QColor BandColour(int n);

// The header's top within its section when the view's top is at viewportTop: it stays at the view's top
// while the section is cut by it and is pushed out by the section's end.
int StickyHeaderTop(int sectionTop, int sectionHeight, int headerHeight, int viewportTop);

struct ResultCounts {
    int recorded = 0;
    int uploaded = 0;
};
// A result counts as recorded when it is nominated and not "DNS", whatever its place.
ResultCounts CountResults(const RecordList<t_result>* results);
ResultCounts CountEventResults(const t_event_guids& event);
// "3 of 12 results recorded, 1 uploaded".
QString CountsText(const ResultCounts& counts, int total);

// What the selection bar shows; shown false hides it.
struct BarTexts {
    bool shown = false;
    QString eventHeat;
    QString ageGender;
    QString counts;
    bool summaryVisible = false;
};

// The selected events of one group. The total is the sum of their memberCount (0 for one that is not a
// number) even where result files exist; "No results recorded" whenever that sum is 0.
BarTexts GroupedBar(const QList<std::shared_ptr<t_event_guids>>& selected);

struct ManualChoice {
    QString event; // the event heading; "" or "Event" is no choice
    QString heat; // the heat heading
    QString division; // the division heading
    QStringList genders; // selected, in button order
    QStringList ages; // selected, in button order
    // Members whose age group + gender is one of the texts; null while the member table is not open.
    std::function<int(const QStringList& ageGenders)> countMembers;
};
BarTexts ManualBar(const ManualChoice& choice);
} // namespace EventSelection
