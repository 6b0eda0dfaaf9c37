/*
 * Works over the rows of the manual results screen without touching a widget: it ranks them, saves
 * them, turns them into upload records and answers which keys, field and scroll offset suit the
 * current edit. Best results, status and member come from each ManualRowState, and the rows' own
 * records are handed on by pointer, so the rows must outlive the groups and upload records built
 * from them. RecomputePlaces has to run before Summary or BuildUploadRecords, since both copy the
 * place each row holds at that moment.
 */
#include "manual/ManualScreen.h"

#include "manual/ManualRowState.h"
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"

#include <QSet>
#include <algorithm>

namespace ManualScreen {
namespace {
const QString DNS = QStringLiteral("DNS");

// A GUID on either side decides alone, so a record with a GUID does not match one without, even
// when the membership numbers agree. Numbers count when both GUIDs are empty, and two empty
// numbers do not match, which keeps unnamed rows from replacing one another.
bool SameMember(const t_result& a, const t_result& b)
{
    if (!a.memberGuid.isEmpty() || !b.memberGuid.isEmpty())
        return a.memberGuid == b.memberGuid;
    return !a.membershipNumber.isEmpty() && a.membershipNumber == b.membershipNumber;
}

bool HoldsResult(const ManualRowState& row)
{
    return row.BestResult() > ResultFloor;
}

// As on the results screen, a value kept beside these statuses is no finish: it ranks nobody.
bool Unplaced(const ManualRowState& row)
{
    const QString status = row.CurrentStatus();
    return status == QLatin1String("DNF") || status == QLatin1String("DSQ")
        || status == QLatin1String("Participate");
}
} // namespace

// Place is one plus the number of strictly better values, so ties share a place and the next one
// is skipped: 10, 12, 12 and 0 with improvementUp give 3, 1, 1 and 0. Values at or below
// ResultFloor keep place 0.
std::vector<int> Places(const std::vector<float>& bests, bool improvementUp)
{
    std::vector<int> places(bests.size(), 0);
    for (std::size_t r = 0; r < bests.size(); ++r) {
        if (bests[r] <= ResultFloor)
            continue;
        int better = 0;
        for (float other : bests)
            if (other > ResultFloor && (improvementUp ? other > bests[r] : other < bests[r]))
                ++better;
        places[r] = 1 + better;
    }
    return places;
}

void RecomputePlaces(const std::vector<ManualRowState*>& rows)
{
    // The first row's event sets the ranking direction for the whole list, so the rows must share
    // one direction of improvement.
    if (rows.empty())
        return;
    std::vector<float> bests;
    bests.reserve(rows.size());
    for (const ManualRowState* row : rows)
        bests.push_back(Unplaced(*row) ? 0.0F : row->BestResult());
    const bool up = TUtilities::IsImprovementUp(rows.front()->Event()->improvement);
    const std::vector<int> places = Places(bests, up);
    // SetPlace marks a record as not uploaded when its place differs, so one new result can make
    // other rows pending again.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i]->SetPlace(places[i]);
}

bool NamesSomebody(const ManualRowState& row)
{
    return !row.Member()->memberID.isEmpty() || !row.Member()->firstname.isEmpty();
}

// A named row still at "DNS" without a value has nothing to send, unless its record carries
// heldByService: a result cleared by choosing "DNS" then stays pending until uploaded is set.
bool IsPendingUpload(const ManualRowState& row)
{
    return !row.Member()->memberID.isEmpty()
        && (HoldsResult(row) || row.CurrentStatus() != DNS || row.Record().heldByService)
        && !row.Record().uploaded;
}

bool UploadIconVisible(const std::vector<ManualRowState*>& rows)
{
    return std::any_of(
        rows.begin(), rows.end(), [](const ManualRowState* row) { return IsPendingUpload(*row); });
}

std::vector<SaveGroup> BuildSaveGroups(
    const std::vector<ManualRowState*>& rows, const QString& eventType, const QString& heat)
{
    std::vector<SaveGroup> groups;
    for (ManualRowState* row : rows) {
        t_event_save_data data;
        data.eventType = eventType;
        data.heattype = heat;
        data.ageGroup = row->Member()->ageGroup;
        data.gender = row->Member()->gender;
        // This is the record the row owns, and a change of member replaces that object, so the
        // groups must be used before the rows are edited again.
        data.savedResult = &row->Record();
        SaveData::FileInGroup(groups, data);
    }
    return groups;
}

// A row takes the position of the same member's stored result, and the others are appended: stored
// A, B with rows B, C gives A, the row's B, C. The search covers rows already merged, so of two
// rows for one member the later wins. The returned pointers own nothing; both inputs must outlive
// them.
std::vector<t_result*> MergeIntoStored(
    const std::vector<t_result*>& rows, const std::vector<std::shared_ptr<t_result>>& stored)
{
    std::vector<t_result*> merged;
    merged.reserve(stored.size() + rows.size());
    for (const auto& result : stored)
        if (result)
            merged.push_back(result.get());
    for (t_result* row : rows) {
        auto same = std::find_if(
            merged.begin(), merged.end(), [row](const t_result* r) { return SameMember(*r, *row); });
        if (same != merged.end())
            *same = row;
        else
            merged.push_back(row);
    }
    return merged;
}

SaveOutcome SaveResults(const std::vector<ManualRowState*>& rows, const QString& eventType,
    const QString& heat, const QDateTime& day)
{
    SaveOutcome outcome;
    // The error text is taken while outcome.saved still holds, so a later failure does not
    // overwrite the first one's message.
    const auto failed = [&outcome] {
        if (outcome.saved)
            outcome.error = QXFile->LastError();
        outcome.saved = false;
    };
    // Runs before the store is checked, so these members are listed even when there is no file
    // store.
    for (const ManualRowState* row : rows)
        if (HoldsResult(*row) && (row->Member()->ageGroup.isEmpty() || row->Member()->gender.isEmpty()))
            outcome.notSaved << ManualRowState::DisplayForm(*row->Member());
    if (!QXFile) {
        outcome.saved = false;
        return outcome;
    }
    for (const SaveGroup& group : BuildSaveGroups(rows, eventType, heat)) {
        if (!group.Writable())
            continue;
        // A failed group does not stop the remaining ones. Merging inside the call keeps the list
        // from StoredResults alive until WriteGroup returns.
        if (!SaveData::WriteGroup(group, MergeIntoStored(group.results, SaveData::StoredResults(group))))
            failed();
    }
    if (!QXFile->SaveEventResultGUIDs(day))
        failed();
    return outcome;
}

UploadSources UploadSources::Default(const QDateTime& day)
{
    // The lambdas test the global services when called, not here, and a missing service reads as
    // nothing found or nothing downloaded. The day is captured by value so that the sources can
    // outlive this call.
    UploadSources sources;
    sources.findEventGuid
        = [](const QString& eventType, const QString& heat, const QString& gender, const QString& age) {
              return QXData ? QXData->FindEventGuid(eventType, heat, gender, age) : nullptr;
          };
    sources.findEventResult = [](const QString& eventType, const QString& heat, const QString& memberGuid) {
        return QXData ? QXData->FindEventResult(eventType, heat, memberGuid) : nullptr;
    };
    sources.downloadDayEvents
        = [day] { return QXWeb && QXWeb->DownloadSeasonEventsWithProgress(QXWeb->progress, day); };
    sources.downloadEventResults
        = [](const QString& eventGuid) { return QXWeb && QXWeb->DownloadEventResults(eventGuid); };
    return sources;
}

std::shared_ptr<t_record_upload_data> BuildUploadRecord(ManualRowState& row, const t_event_guids& scheduled,
    const std::shared_ptr<t_event_result_guids>& entry, const QDateTime& day)
{
    auto record = std::make_shared<t_record_upload_data>();
    const t_member_data& member = *row.Member();
    const t_result& result = row.Record();
    const QString place = QString::number(row.Place());
    record->memberNumber = member.memberID;
    record->memberGuid = member.memberGuid;
    record->eventGuid = scheduled.eventGuid;
    record->eventResultGuid = entry->eventResultGuid;
    record->heatType = row.HeatName();
    record->position = place;
    // Without a value, BestResultStr gives the text of the row's last edit, so the empty shape is
    // what gets converted.
    record->result = TQXWeb::ResultToSeconds(row.BestResultStr());
    record->isPb = result.isPB;
    // Any isCR value other than "YES" is sent as "NO".
    record->isCr = result.isCR == QLatin1String("YES") ? QStringLiteral("YES") : QStringLiteral("NO");
    record->eventStatus = row.CurrentStatus();
    record->eventdate = TUtilities::FormatEventDate(day);
    record->eventTypeGuid = row.Event()->eventTypeGuid;
    record->raceNumber = QStringLiteral("1");
    record->racePlace = place;
    record->laneNumber = QStringLiteral("0");
    record->timingType = QStringLiteral("Mobile");
    record->raceTime = day.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    record->heatNumber = QStringLiteral("1");
    record->sourceResult = &row.Record();
    record->sourceEntry = entry;
    return record;
}

// Makes a record for each row with a member number, pending or not. Local lookups come first; the
// day's events are downloaded at most once per call and an event's results at most once per event
// GUID, even if the download fails.
RecordList<t_record_upload_data> BuildUploadRecords(
    const std::vector<ManualRowState*>& rows, const QDateTime& day, const UploadSources& sources)
{
    RecordList<t_record_upload_data> records;
    bool dayEventsFetched = false;
    QSet<QString> entriesFetched;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ManualRowState& row = *rows[i];
        const t_member_data& member = *row.Member();
        if (member.memberID.isEmpty())
            continue;
        const QString eventType = row.Event()->shortName;
        const QString heat = row.HeatName();
        auto scheduled = sources.findEventGuid(eventType, heat, member.gender, member.ageGroup);
        if (!scheduled && !dayEventsFetched) {
            // Rows of an event without a scheduled event would otherwise download the day again and again.
            dayEventsFetched = true;
            if (sources.downloadDayEvents())
                scheduled = sources.findEventGuid(eventType, heat, member.gender, member.ageGroup);
        }
        // With no scheduled event the record goes out with an empty event GUID, which also rules
        // out the results download below.
        if (!scheduled) {
            scheduled = std::make_shared<t_event_guids>();
            scheduled->eventType = eventType;
        }
        std::shared_ptr<t_event_result_guids> entry;
        if (!member.memberGuid.isEmpty()) {
            entry = sources.findEventResult(scheduled->eventType, heat, member.memberGuid);
            if (!entry && !scheduled->eventGuid.isEmpty() && !entriesFetched.contains(scheduled->eventGuid)) {
                entriesFetched.insert(scheduled->eventGuid);
                if (sources.downloadEventResults(scheduled->eventGuid))
                    entry = sources.findEventResult(scheduled->eventType, heat, member.memberGuid);
            }
        }
        // BuildUploadRecord dereferences the entry, so a member without a known one gets an empty
        // entry.
        if (!entry)
            entry = std::make_shared<t_event_result_guids>();
        // The key is the row's index, so skipped rows leave gaps: if row 1 has no number, the keys
        // are "0" and "2".
        records.Add(QString::number(i), BuildUploadRecord(row, *scheduled, entry, day));
    }
    return records;
}

// Keeps the order of the rows. A "DNF" row that still holds a value is listed too, with the place
// 0 that RecomputePlaces gave it.
std::vector<std::shared_ptr<TResultManual>> Summary(const std::vector<ManualRowState*>& rows)
{
    std::vector<std::shared_ptr<TResultManual>> list;
    for (const ManualRowState* row : rows) {
        if (!HoldsResult(*row))
            continue;
        auto line = std::make_shared<TResultManual>();
        const t_member_data& member = *row->Member();
        line->place = row->Place();
        line->ageGroup = member.ageGroup;
        line->gender = member.gender;
        line->memberID = member.memberID;
        line->firstname = member.firstname;
        line->surname = member.surname;
        line->resultText = row->BestResultStr();
        list.push_back(std::move(line));
    }
    return list;
}

Keys VisibleKeys(int field, int rowIndex, int rowCount, int resultCount)
{
    Keys keys;
    if (field == ManualRowState::CommentField)
        return keys;
    keys.switchKeyboard = field == ManualRowState::MemberField;
    keys.left = field != ManualRowState::MemberField;
    // Result fields count from 1, so with three results fields 0 to 2 have a right neighbour and
    // field 3 has none.
    keys.right = field < resultCount;
    keys.up = rowIndex > 0;
    keys.down = rowIndex < rowCount - 1;
    return keys;
}

// Returns a field number, hence i + 1: with values in the first two of three edits it gives 3.
// When all are filled it goes back to the first result.
int FocusField(const ManualRowState& row)
{
    if (row.Member()->memberID.isEmpty())
        return ManualRowState::MemberField;
    for (int i = 0; i < row.ResultCount(); ++i)
        if (row.Result(i) < ResultFloor)
            return i + 1;
    return 1;
}

int KeyboardScroll(bool keyboardVisible, int barHeight, int editBottom, int keyboardTop)
{
    if (!keyboardVisible)
        return 0;
    // A bar of 50, an edit ending at 600 and a keyboard starting at 500 scroll by 150; an edit
    // ending at 400 would give -50, so nothing moves.
    return std::max(0, barHeight + editBottom - keyboardTop);
}
} // namespace ManualScreen
