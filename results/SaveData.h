#pragma once
#include "model/RecordList.h"
#include "service/UploadRecord.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CardState;
class t_event_result_guids;
class t_result;

// One result filed for saving, with the four texts that name its result file.
class t_event_save_data {
public:
    virtual ~t_event_save_data() = default;
    // The group key of one result file: "Long Jump-Heat-U13-F".
    virtual QString ToString() const;

    QString eventType;
    QString heattype;
    QString ageGroup;
    QString gender;
    // Not owned.
    t_result* savedResult = nullptr;
};

// The results of one result file, in the order they are written.
struct SaveGroup {
    QString eventType;
    QString heattype;
    QString ageGroup;
    QString gender;
    std::vector<t_result*> results;

    QString Key() const;
    // A file is written only when all four texts are set.
    bool Writable() const;
};

// Which results of a results screen go into which result file.
namespace SaveData {
// The save record of one row: the entrant's event type and heat, the member's age group and gender.
t_event_save_data SaveRecord(const CardState& row);

// Adds the record's result to the group of its key, opening the group at the end when it is new.
void FileInGroup(std::vector<SaveGroup>& groups, const t_event_save_data& data);

// Nominated rows whose result is nominated, then every denominated row; groups in order of first appearance.
std::vector<SaveGroup> BuildSaveGroups(
    const std::vector<CardState*>& nominatedRows, const std::vector<CardState*>& denominatedRows);

// Appends to the group the stored results (the group file's current content) of members who have no row
// on the screen at all, so a save never drops a result that this screen does not show. `rows` are all of
// the screen's rows, nominated and denominated.
void KeepStoredResults(SaveGroup& group, const std::vector<std::shared_ptr<t_result>>& stored,
    const std::vector<CardState*>& rows);
// The stored results that KeepStoredResults keeps, in their order.
std::vector<std::shared_ptr<t_result>> WithoutRows(const SaveGroup& group,
    const std::vector<std::shared_ptr<t_result>>& stored, const std::vector<CardState*>& rows);

// The group file's current content, and the group file rewritten with `results` (lent, not kept).
std::vector<std::shared_ptr<t_result>> StoredResults(const SaveGroup& group);
bool WriteGroup(const SaveGroup& group, const std::vector<t_result*>& results);

// Writes the screen's result files: every writable group, rewritten whole with the stored results of members
// without a row kept, then the day's entry file for `day`. A group missing one of its four texts is not
// written. Every file is attempted; false when any write failed, with the first failure's file and reason in
// `error`.
// `stored` gives a group's stored results when the caller holds them (nothing: read the group's file); it may
// give only those WithoutRows keeps.
// With `changedEntries` the caller has changed no day entry since the day's entry list last matched its file
// (as loaded or saved) but these, so only those are checked against the file.
using StoredResultsOf
    = std::function<std::optional<std::vector<std::shared_ptr<t_result>>>(const SaveGroup& group)>;
bool SaveResults(const std::vector<CardState*>& nominatedRows, const std::vector<CardState*>& denominatedRows,
    const QDateTime& day, QString* error = nullptr, const StoredResultsOf& stored = {},
    const std::vector<const t_event_result_guids*>* changedEntries = nullptr);
// What SaveResults would write to the result files, formatted ahead and written nothing: a SaveResults of
// the same rows soon after only checks the lines and writes. For an opening, whose save tick then holds
// little but the write.
void PrepareResults(const std::vector<CardState*>& nominatedRows,
    const std::vector<CardState*>& denominatedRows, const StoredResultsOf& stored = {});
// The lines formatted for the rows' result files go (see TQXFile::ForgetEventResultLines).
void ForgetFormattedLines(
    const std::vector<CardState*>& nominatedRows, const std::vector<CardState*>& denominatedRows);

// A row waits for upload: its result is nominated, its status goes to the service (not "DNS", or "DNS" over
// a value the service may hold) and it is not uploaded. A change of status alone (DNF, DSQ, Participate,
// fouls) is pending as well.
bool IsPendingUpload(const CardState& nominatedRow);
// The upload image shows when some nominated row is pending.
bool UploadIconVisible(const std::vector<CardState*>& nominatedRows);

// The upload record of a row, its texts filled for the working day; onUploaded is the card's
// result-changed notification.
std::shared_ptr<t_record_upload_data> BuildUploadRecord(CardState& row, const QDateTime& workingDay);

struct UploadBatch {
    // Keyed by the row's position among the nominated rows.
    RecordList<t_record_upload_data> records;
    // Some record is of a high-jump row: the service is asked not to recompute positions.
    bool highJump = false;
    // Left out because a bare value (member number, position, place, lane) is not a whole number; the status
    // list shows them failed.
    std::vector<std::shared_ptr<t_record_upload_data>> failed;
};

// The records of every nominated row whose result is nominated and whose status goes to the service; a
// "DNS" row is sent with an empty result.
UploadBatch BuildUploadRecords(const std::vector<CardState*>& nominatedRows, const QDateTime& workingDay);
} // namespace SaveData
