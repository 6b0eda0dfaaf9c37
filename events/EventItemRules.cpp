/*
 * Decides what an event's row says, which results count as recorded, and what is sent to the
 * service. Counts come from the event's result file and are cached by path together with the
 * file's state, so an unchanged file is not read again. The counting can also be done ahead in
 * three steps: FilesToCount picks the files, CountFile reads one without touching the cache, and
 * KeepCounts stores the outcome. Upload records point back into the result list they were built
 * from, and ExchangeIdentifiers uses that link after an upload.
 */
#include "events/EventItemRules.h"

#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"

#include <QHash>
#include <QSet>

namespace EventItemRules {

// Age and gender appear only when both are present. View order "3", type "100m", age "U11" and
// gender "M" give "3 - 100m U11M", followed by the heat name if there is one.
Texts TextsOf(const t_event_guids& event)
{
    Texts texts;
    texts.title = event.EventViewOrder + QStringLiteral(" - ");
    if (!event.eventType.isEmpty())
        texts.title += event.eventType;
    if (!event.age.isEmpty() && !event.gender.isEmpty())
        texts.title += QLatin1Char(' ') + event.age + event.gender;
    if (!event.heatType.isEmpty())
        texts.title += QLatin1Char(' ') + TUtilities::ShownHeatName(event.heatType);
    // Only the first eight characters are kept, so "10:30:00.000" becomes "10:30:00". Midnight is
    // treated as no time and leaves the line empty.
    const QString time = event.eventTime.left(8);
    if (!time.isEmpty() && time != QLatin1String("00:00:00"))
        texts.eventTime = QStringLiteral("Event Time: ") + time;
    if (!event.eventInfo.isEmpty())
        texts.eventInfo = QStringLiteral("Event Info: ") + event.eventInfo;
    return texts;
}

QString Counts::InfoText() const
{
    if (total <= 0)
        return QStringLiteral("No results recorded");
    return QStringLiteral("%1 of %2 results recorded, %3 uploaded").arg(recorded).arg(total).arg(uploaded);
}

bool IsSent(const t_result& result)
{
    return result.nominated && result.StatusForService();
}

// Total takes in every result, nominated or not, while recorded needs a nomination, a status other
// than "DNS" and a place above 0. Take three results: one placed and uploaded, one nominated
// without a place that still has to be sent, one not nominated. They give total 3, recorded 1,
// uploaded 1 and pending true.
Counts CountResults(const RecordList<t_result>& results)
{
    Counts counts;
    for (const auto& entry : results) {
        const t_result& result = *entry.second;
        ++counts.total;
        // Tested before "DNS" results are skipped, because a "DNS" that must clear a value at the
        // service still has to be uploaded.
        if (IsSent(result) && !result.uploaded)
            counts.pending = true;
        if (!result.nominated || result.Status() == QLatin1String("DNS"))
            continue;
        if (result.Place > 0) {
            ++counts.recorded;
            if (result.uploaded)
                ++counts.uploaded;
        }
    }
    return counts;
}

// A member count that is not a number gives a total of 0, which InfoText shows as no results
// recorded.
Counts CountsWithoutFile(const t_event_guids& event)
{
    Counts counts;
    bool number = false;
    const int members = event.memberCount.toInt(&number);
    counts.total = number ? members : 0;
    return counts;
}

namespace {
// Every showing of the events screen counts each event's file, and at a centre one file holds a whole age
// group: a file's counts are kept while the file stays as it was counted.
struct Counted {
    TQXFile::ResultFileState state;
    Counts counts;
};
// Keyed by path, so a file has one entry however many events use it. The map has no lock and must
// be used from the interface thread only.
QHash<QString, Counted>& CountedFiles()
{
    static QHash<QString, Counted> counted;
    return counted;
}

// A path alone is not enough: the stored state must equal the current one, so a file changed since
// it was counted is unknown again.
bool Known(const TQXFile::ResultFileState& state)
{
    const auto found = CountedFiles().constFind(state.path);
    return found != CountedFiles().cend() && found->state == state;
}
} // namespace

// The state is taken before the file is loaded. If the file is written in between, the counts are
// kept under the older state and the next call counts again. A failed load falls back to the entry
// list's size and is not cached.
Counts CountsOf(const t_event_guids& event)
{
    const TQXFile::ResultFileState state = QXFile->EventResultFileStateFor(event.eventGuid);
    if (!state.Exists())
        return CountsWithoutFile(event);
    if (Known(state))
        return CountedFiles().value(state.path).counts;
    const auto results = QXFile->LoadEventResultsFor(event.eventGuid);
    if (!results)
        return CountsWithoutFile(event);
    const Counts counts = CountResults(*results);
    KeepCounts(state, counts);
    return counts;
}

std::vector<TQXFile::ResultFileState> FilesToCount(const RecordList<t_event_guids>& events)
{
    std::vector<TQXFile::ResultFileState> files;
    // Several events can share one result file; the set makes sure it is listed once.
    QSet<QString> paths;
    for (const auto& [key, event] : events) {
        if (!event)
            continue;
        TQXFile::ResultFileState state = QXFile->EventResultFileStateFor(event->eventGuid);
        if (state.Exists() && !Known(state) && !paths.contains(state.path)) {
            paths.insert(state.path);
            files.push_back(std::move(state));
        }
    }
    return files;
}

std::pair<TQXFile::ResultFileState, Counts> CountFile(TQXFile::ResultFileState state)
{
    // Stamped before the read: a file written meanwhile no longer matches and is counted again.
    state.stamp = TQXFile::FileStamp(state.path);
    return { state, CountResults(*TQXFile::ReadEventResultFile(state.path)) };
}

void KeepCounts(const TQXFile::ResultFileState& state, const Counts& counts)
{
    CountedFiles().insert(state.path, { state, counts });
}

// The record keeps a plain pointer to the result, so the result list must outlive it.
// EventUploadRecords holds the lists alongside the records for this purpose.
std::shared_ptr<t_record_upload_data> BuildUploadRecord(
    const t_event_guids& event, t_result& result, const QDateTime& workingDay)
{
    auto record = std::make_shared<t_record_upload_data>();
    record->sourceResult = &result;
    record->memberNumber = result.membershipNumber;
    record->memberGuid = result.memberGuid;
    record->eventGuid = result.eventGuid;
    record->eventResultGuid = result.eventResultGuid;
    record->heatType = event.heatType;
    record->position = QString::number(result.Place);
    // "DNS" clears what the service holds for the result.
    record->result = result.Status() == QLatin1String("DNS") ? QString() : result.BestResult();
    record->isPb = result.isPB;
    // Any value other than exactly "YES" is sent as "NO", including an empty one.
    record->isCr = result.isCR == QLatin1String("YES") ? QStringLiteral("YES") : QStringLiteral("NO");
    record->eventStatus = result.Status();
    record->eventdate = TUtilities::FormatEventDate(workingDay);
    // Two lookups lead from the result's event to its type; if either finds nothing, eventTypeGuid
    // keeps its default.
    if (const auto scheduled = QXData->GetEventGuid(result.eventGuid))
        if (const auto type = QXData->GetEvent(scheduled->eventType))
            record->eventTypeGuid = type->eventTypeGuid;
    record->raceNumber = QStringLiteral("1");
    record->racePlace = QStringLiteral("0");
    record->laneNumber = QStringLiteral("0");
    record->timingType = QStringLiteral("Mobile");
    record->raceTime = workingDay.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    record->heatNumber = QStringLiteral("1");
    return record;
}

RecordList<t_record_upload_data> BuildUploadRecords(
    const t_event_guids& event, const RecordList<t_result>& results, const QDateTime& workingDay)
{
    RecordList<t_record_upload_data> records;
    int index = 0;
    for (const auto& entry : results) {
        if (IsSent(*entry.second))
            records.Add(QString::number(index), BuildUploadRecord(event, *entry.second, workingDay));
        // The index advances for skipped results too, so keys match positions in the list: if the
        // middle one of three is not sent, the keys are "0" and "2".
        ++index;
    }
    return records;
}

void ExchangeIdentifiers(const RecordList<t_record_upload_data>& records)
{
    for (const auto& entry : records) {
        t_record_upload_data& record = *entry.second;
        t_result* result = record.sourceResult;
        if (!result)
            continue;
        result->eventGuid = record.eventGuid;
        // When both sides hold a real identifier, the record's wins. When neither does, both stay
        // as they are.
        if (TQXWeb::IsRealGuid(record.eventResultGuid))
            result->eventResultGuid = record.eventResultGuid;
        else if (TQXWeb::IsRealGuid(result->eventResultGuid))
            record.eventResultGuid = result->eventResultGuid;
    }
}

// A null event or a view order that is not a number gives -1 and so sorts ahead of orders from 0
// up. Comparing integers puts "2" before "10", which comparing text would not.
int ViewOrder(const t_event_guids* event)
{
    if (!event)
        return -1;
    bool number = false;
    const int order = event->EventViewOrder.toInt(&number);
    return number ? order : -1;
}

int CompareViewOrder(const t_event_guids* a, const t_event_guids* b)
{
    const int left = ViewOrder(a);
    const int right = ViewOrder(b);
    return left < right ? -1 : (left > right ? 1 : 0);
}
} // namespace EventItemRules

// Copies the shared pointers of the lists as well as the records, so the results stay alive after
// the other object is gone.
void EventUploadRecords::Append(const EventUploadRecords& other)
{
    for (const auto& entry : other.records)
        records.Add(entry.first, entry.second);
    results.insert(results.end(), other.results.begin(), other.results.end());
}
