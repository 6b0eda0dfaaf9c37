#pragma once
#include "model/RecordList.h"
#include "model/Records.h"
#include "model/Result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

using EntrantList = std::vector<std::shared_ptr<t_event_result_guids>>;
// Saved nominations of the working day: age group + gender -> member GUID -> nominated.
using NominationLists = QHash<QString, QHash<QString, bool>>;
using StoredResults = QList<std::shared_ptr<t_result>>;

// Where the results screen's opening gets its entries from. The screen fills these with the file store
// and the web client; tests give doubles.
struct EntrantSources {
    std::function<void()> loadDayEntries;
    std::function<bool(const QString& eventGuid)> hasEventResultsFor;
    std::function<StoredResults(const QString& eventGuid)> loadEventResultsFor;
    // Leaves the event's entries in the store's download list; false when the download failed.
    std::function<bool(const QString& eventGuid)> downloadEventResults;
    std::function<NominationLists()> loadAllNominations;
    std::function<void(const QString& text)> progressText;
};

// The file store's day entries, result and nomination files, and the web client's entry-list download.
EntrantSources FileStoreSources();
StoredResults StoredResultsOf(const std::shared_ptr<RecordList<t_result>>& list);

struct EventOpening {
    QList<std::shared_ptr<t_event_guids>> events;
    QString eventTypeName;
    QString heatText;
    QString newEventGuid;
    std::shared_ptr<t_event_data> eventType;
    bool fromManualTab = false;
};

// The entrants of an opening for scheduled events: the stored results' entries, the downloaded entries
// of the events that need them, then the group's members without an entry, in that order.
EntrantList CollectEventEntrants(const EventOpening& opening, const EntrantSources& sources);
// The entrants of hand-picked members: each member's entry of the day, or a new one.
EntrantList CollectMemberEntrants(const QList<std::shared_ptr<t_member_data>>& members,
    const QString& eventTypeName, const QString& heatText);
// A saved nomination overrides the entrant's nominated flag.
void ApplySavedNominations(EntrantList& entrants, const NominationLists& nominations);

// The current-records label: empty for none.
QString CurrentCRText(const QList<std::shared_ptr<t_cr_data>>& currentCRs);
// The lines of the current-records overlay.
QString CurrentCRLines(const QList<std::shared_ptr<t_cr_data>>& currentCRs);
