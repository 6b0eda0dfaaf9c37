/*
 * Builds the list of entrants for a results screen, either from opened events or from hand-picked
 * members, and prepares the nominations and current-record texts that go with it. Entries already
 * held in QXData are listed through their shared pointers, and new ones are made from member data
 * where no entry is found. Storage and download calls reach CollectEventEntrants through the
 * EntrantSources callbacks, which FileStoreSources binds to the global file store and web client.
 * ApplySavedNominations works on a finished list, so it has to run after one of the collectors.
 */
#include "results/Entrants.h"

#include "model/DataForm.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"

#include <QSet>

namespace {
bool HasMember(const EntrantList& entrants, const QString& memberGuid)
{
    for (const auto& entrant : entrants)
        if (entrant->memberGuid == memberGuid)
            return true;
    return false;
}

// Age group "U15" and gender "M" give "U15M". Events are grouped by age + gender in the same
// order, and the two keys must stay alike or members would no longer match their event's group.
QString GroupOf(const t_member_data& member)
{
    return member.ageGroup + member.gender;
}

// Leaves the event GUID and improvement at their defaults; the collectors fill these in, since
// they find the event in different ways.
std::shared_ptr<t_event_result_guids> NewEntrant(
    const t_member_data& member, const QString& eventTypeName, const QString& heatText, bool nominated)
{
    auto entry = std::make_shared<t_event_result_guids>();
    entry->nominated = nominated;
    entry->eventType = eventTypeName;
    entry->heattype = heatText;
    entry->firstname = member.firstname;
    entry->surname = member.surname;
    entry->membershipNumber = member.memberID;
    entry->memberGuid = member.memberGuid;
    return entry;
}

void Progress(const EntrantSources& sources, const QString& text)
{
    if (sources.progressText)
        sources.progressText(text);
}
} // namespace

// Two sets steer the result: groups decides whose members are offered, and foundMembers holds
// those already met through an entry, who get no new one. An absent callback counts as having
// nothing to give, so every source is optional.
EntrantList CollectEventEntrants(const EventOpening& opening, const EntrantSources& sources)
{
    EntrantList entrants;
    QStringList groups;
    QSet<QString> foundMembers;
    QSet<QString> openedGuids;
    for (const auto& event : opening.events)
        if (event)
            openedGuids.insert(event->eventGuid);

    // A noted member also adds their own group. An entry from a member outside the events' groups
    // therefore brings in the rest of that member's group further down.
    auto noteMember = [&](const std::shared_ptr<t_member_data>& member) {
        if (!member)
            return;
        if (!groups.contains(GroupOf(*member)))
            groups << GroupOf(*member);
        foundMembers.insert(member->memberGuid);
    };

    if (sources.loadDayEntries)
        sources.loadDayEntries();
    for (const auto& event : opening.events) {
        if (!event)
            continue;
        // Stored results clear this flag, and a gap in them sets it again. With three results of
        // which one has no known entry, the other two are listed and the event is still
        // downloaded.
        bool needsDownload = true;
        if (!groups.contains(event->age + event->gender))
            groups << event->age + event->gender;
        if (sources.hasEventResultsFor && sources.hasEventResultsFor(event->eventGuid)) {
            needsDownload = false;
            const StoredResults stored = sources.loadEventResultsFor
                ? sources.loadEventResultsFor(event->eventGuid)
                : StoredResults();
            for (const auto& result : stored) {
                if (!result)
                    continue;
                const auto entry = QXData->eventResultList.Find(result->eventResultGuid);
                if (!entry) {
                    needsDownload = true;
                    continue;
                }
                noteMember(QXData->GetMember(entry->memberGuid));
                // The first stored entry of a member stays; a later one for the same member is
                // passed over, even if it belongs to another opened event.
                if (!HasMember(entrants, entry->memberGuid))
                    entrants.push_back(entry);
                if (IsNoGuid(entry->eventResultGuid))
                    needsDownload = true;
            }
        }
        if (!needsDownload)
            continue;
        Progress(sources, QStringLiteral("Downloading event data"));
        // A failed download is silent: the screen shows what it has.
        if (!sources.downloadEventResults || !sources.downloadEventResults(event->eventGuid))
            continue;
        for (const auto& [key, entry] : QXData->eventResultDownloadList) {
            // Noted before the event check on purpose of order: a member whose entry belongs to an
            // event that is not open is not listed here, yet counts as found and gets no new entry
            // below.
            noteMember(QXData->GetMember(entry->memberGuid));
            if (!openedGuids.contains(entry->eventGuid))
                continue;
            // A downloaded entry replaces the one listed for that member and moves to the end. If
            // a member has entries in two opened events, the one handled last remains.
            std::erase_if(entrants, [&](const auto& e) { return e->memberGuid == entry->memberGuid; });
            entrants.push_back(entry);
        }
    }

    const bool nominated = opening.fromManualTab && QXData->currentSettings.startNominated;
    // A group of a thousand members is checked against the entrants by set, not by a scan each.
    QSet<QString> entrantMembers;
    for (const auto& entrant : entrants)
        entrantMembers.insert(entrant->memberGuid);
    for (const auto& [key, member] : QXData->memberList) {
        if (!groups.contains(GroupOf(*member)) || foundMembers.contains(member->memberGuid))
            continue;
        if (entrantMembers.contains(member->memberGuid))
            continue;
        // Recorded at once, so a second record with the same GUID in memberList adds no second
        // entrant.
        entrantMembers.insert(member->memberGuid);
        auto entry = NewEntrant(*member, opening.eventTypeName, opening.heatText, nominated);
        // The opened event of the member's age group and gender gives heat type and event: a display
        // title of several heats would never match a stored or uploaded result.
        std::shared_ptr<t_event_guids> match;
        for (const auto& event : opening.events)
            if (event && event->age == member->ageGroup && event->gender == member->gender) {
                match = event;
                break;
            }
        entry->heattype = match ? match->heatType : opening.heatText;
        // Without a matching event, which happens for a group added by noteMember, the entry takes
        // the opening's own heat text and newEventGuid.
        entry->eventGuid = match ? match->eventGuid : opening.newEventGuid;
        if (opening.eventType)
            entry->improvement = opening.eventType->improvement;
        entrants.push_back(entry);
    }
    return entrants;
}

// Keeps the order of the members given and does not remove duplicates: a member passed twice is
// listed twice. Only a newly made entry takes the startNominated setting; an existing one keeps
// its flag.
EntrantList CollectMemberEntrants(const QList<std::shared_ptr<t_member_data>>& members,
    const QString& eventTypeName, const QString& heatText)
{
    EntrantList entrants;
    const auto eventType = QXData->GetEvent(eventTypeName);
    for (const auto& member : members) {
        if (!member)
            continue;
        auto entry = QXData->FindEventResult(eventTypeName, heatText, member->memberGuid);
        if (!entry) {
            entry = NewEntrant(*member, eventTypeName, heatText, QXData->currentSettings.startNominated);
            if (eventType)
                entry->improvement = eventType->improvement;
            const auto event
                = QXData->FindEventGuid(eventTypeName, heatText, member->gender, member->ageGroup);
            if (event)
                entry->eventGuid = event->eventGuid;
        }
        entrants.push_back(entry);
    }
    return entrants;
}

// Changes the entries through their shared pointers, so every holder of the same entry sees the
// new flag. Entrants without a known member, a saved group or a saved value are left as they were.
void ApplySavedNominations(EntrantList& entrants, const NominationLists& nominations)
{
    if (nominations.isEmpty())
        return;
    for (const auto& entrant : entrants) {
        const auto member = QXData->GetMember(entrant->memberGuid);
        if (!member)
            continue;
        const auto group = nominations.constFind(TQXFile::NominationKey(GroupOf(*member)));
        if (group == nominations.constEnd())
            continue;
        const auto saved = group->constFind(entrant->memberGuid);
        if (saved == group->constEnd())
            continue;
        // The saved value may be false; nominationSet still becomes true and tells a stored "no"
        // from no stored choice.
        entrant->nominated = *saved;
        entrant->nominationSet = true;
    }
}

QString CurrentCRText(const QList<std::shared_ptr<t_cr_data>>& currentCRs)
{
    if (currentCRs.isEmpty())
        return {};
    if (currentCRs.size() == 1)
        return QStringLiteral("Current CR: ") + currentCRs.first()->recordStr;
    return QStringLiteral("Click to view current CRs");
}

// Each record gives one line, such as "U15M", a tab, " - " and the record text. The last line ends
// with a newline too, and an empty list gives an empty string.
QString CurrentCRLines(const QList<std::shared_ptr<t_cr_data>>& currentCRs)
{
    QString lines;
    for (const auto& cr : currentCRs)
        lines += cr->age + cr->gender + QStringLiteral("\t - ") + cr->recordStr + QLatin1Char('\n');
    return lines;
}

// A null list gives no results. Null elements are passed on, and CollectEventEntrants skips them.
StoredResults StoredResultsOf(const std::shared_ptr<RecordList<t_result>>& list)
{
    StoredResults results;
    if (list)
        for (const auto& [key, result] : *list)
            results.append(result);
    return results;
}

// The lambdas capture nothing and read the globals when called, so a later change of current_date
// takes effect. progressText stays unset, and Progress is then silent until the caller assigns it.
EntrantSources FileStoreSources()
{
    EntrantSources s;
    s.loadDayEntries = [] { QXFile->LoadEventResultGUIDs(QXData->currentSettings.current_date); };
    s.hasEventResultsFor = [](const QString& guid) { return QXFile->HasEventResultsFor(guid); };
    s.loadEventResultsFor
        = [](const QString& guid) { return StoredResultsOf(QXFile->LoadEventResultsFor(guid)); };
    s.downloadEventResults = [](const QString& guid) { return QXWeb && QXWeb->DownloadEventResults(guid); };
    s.loadAllNominations = [] {
        NominationLists lists;
        // The key is created by the first insert, so a group with an empty list does not appear in
        // the result. A repeated member GUID keeps the last value.
        for (const auto& [key, list] : QXFile->LoadAllNominations())
            for (const auto& [guid, nomination] : *list)
                lists[key].insert(nomination->memberGuid, nomination->nominated);
        return lists;
    };
    return s;
}
