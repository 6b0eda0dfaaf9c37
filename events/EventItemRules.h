#pragma once
#include "model/RecordList.h"
#include "model/Records.h"
#include "model/Result.h"
#include "service/UploadRecord.h"
#include "storage/FileForm.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// What one item of the Event Order list shows and sends, decided without widgets.
namespace EventItemRules {
// The texts of the item's lines; an empty time or info text hides its line.
struct Texts {
    QString title;
    QString eventTime;
    QString eventInfo;
};
Texts TextsOf(const t_event_guids& event);

// The counts of an event's results and what the item shows for them.
struct Counts {
    int total = 0;
    int recorded = 0;
    int uploaded = 0;
    // Some result that goes to the service is not uploaded yet: status and fouls count, not only places.
    bool pending = false;

    QString InfoText() const;
    bool UploadVisible() const { return pending; }
    bool SummaryVisible() const { return recorded >= 1; }
};
Counts CountResults(const RecordList<t_result>& results);
// Without a result file the entry list's size stands for the total.
Counts CountsWithoutFile(const t_event_guids& event);
// From the event's result file when it has one.
Counts CountsOf(const t_event_guids& event);
// Counting ahead, so that a showing of the events finds its counts known: the events' result files whose
// counts are not known as the files are now (interface thread); each such file read and counted (any
// thread); the counts kept for the showing (interface thread).
std::vector<TQXFile::ResultFileState> FilesToCount(const RecordList<t_event_guids>& events);
std::pair<TQXFile::ResultFileState, Counts> CountFile(TQXFile::ResultFileState state);
void KeepCounts(const TQXFile::ResultFileState& state, const Counts& counts);

// A result goes to the service when it is nominated and its status is not "DNS", or is "DNS" over a value
// that the service may hold (t_result::StatusForService). Only results not "DNS" count as recorded.
bool IsSent(const t_result& result);
// The upload record of one result of the event; the result is lent, not owned.
std::shared_ptr<t_record_upload_data> BuildUploadRecord(
    const t_event_guids& event, t_result& result, const QDateTime& workingDay);
// The records of every result that goes to the service, under the result's index in the list.
RecordList<t_record_upload_data> BuildUploadRecords(
    const t_event_guids& event, const RecordList<t_result>& results, const QDateTime& workingDay);
// After an accepted upload: the result takes the record's event, and the entry identifier goes to whichever
// of the two lacks a real one.
void ExchangeIdentifiers(const RecordList<t_record_upload_data>& records);

// EventViewOrder as an integer, -1 when it is none.
int ViewOrder(const t_event_guids* event);
int CompareViewOrder(const t_event_guids* a, const t_event_guids* b);
} // namespace EventItemRules

// The records of one or more uploads, with the result lists their records point into.
struct EventUploadRecords {
    RecordList<t_record_upload_data> records;
    std::vector<std::shared_ptr<RecordList<t_result>>> results;

    void Append(const EventUploadRecords& other);
};
