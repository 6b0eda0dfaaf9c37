#pragma once
#include "model/Records.h"
#include "results/SaveData.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ManualRowState;

// One row of the manual screen as the events screen's manual summary shows it.
class TResultManual {
public:
    virtual ~TResultManual() = default;

    int place = 0;
    QString ageGroup;
    QString gender;
    QString memberID;
    QString firstname;
    QString surname;
    QString resultText;
};

// The manual results screen's decisions, without widgets: places, the blank row, what is pending upload,
// the save into the heat's result files, the upload records, the summary and the keyboard bar.
namespace ManualScreen {
// A row counts as holding a result when its best is above this.
constexpr float ResultFloor = 0.001F;

// Live places over every row, whatever its age group and gender: tied rows share the better place, a row
// without a result gets 0 and does not count.
std::vector<int> Places(const std::vector<float>& bests, bool improvementUp);
void RecomputePlaces(const std::vector<ManualRowState*>& rows);

// The blank row names somebody (any text does: it becomes the member's number).
bool NamesSomebody(const ManualRowState& row);

// A row waits for upload: its member has a number, it holds a result, a status other than "DNS" or a value
// that the service may hold, and it is not uploaded.
bool IsPendingUpload(const ManualRowState& row);
bool UploadIconVisible(const std::vector<ManualRowState*>& rows);

// Which result files the rows go into. Rows whose member lacks an age group or gender form groups that are
// not writable.
std::vector<SaveGroup> BuildSaveGroups(
    const std::vector<ManualRowState*>& rows, const QString& eventType, const QString& heat);
// The file's content after the save: every stored result stays, except those of members that a row names
// (by memberGuid when set, else by membership number), which the row's result replaces in place; new
// members are appended. Of two rows of one member the later wins.
std::vector<t_result*> MergeIntoStored(
    const std::vector<t_result*>& rows, const std::vector<std::shared_ptr<t_result>>& stored);

struct SaveOutcome {
    bool saved = true;
    // The first failure's file and reason.
    QString error;
    // Rows holding a result that no file can take (the member has no age group or gender).
    QStringList notSaved;
};
SaveOutcome SaveResults(const std::vector<ManualRowState*>& rows, const QString& eventType,
    const QString& heat, const QDateTime& day);

// Where the upload finds a row's scheduled event and entry; the defaults use the store and the web client.
struct UploadSources {
    std::function<std::shared_ptr<t_event_guids>(
        const QString& eventType, const QString& heat, const QString& gender, const QString& age)>
        findEventGuid;
    std::function<std::shared_ptr<t_event_result_guids>(
        const QString& eventType, const QString& heat, const QString& memberGuid)>
        findEventResult;
    std::function<bool()> downloadDayEvents;
    std::function<bool(const QString& eventGuid)> downloadEventResults;

    static UploadSources Default(const QDateTime& day);
};

// The upload record of one row, its texts filled for the working day.
std::shared_ptr<t_record_upload_data> BuildUploadRecord(ManualRowState& row, const t_event_guids& scheduled,
    const std::shared_ptr<t_event_result_guids>& entry, const QDateTime& day);
// The records of every row whose member has a number, keyed by the row's index. The day's events are
// downloaded at most once, each event's entries at most once.
RecordList<t_record_upload_data> BuildUploadRecords(
    const std::vector<ManualRowState*>& rows, const QDateTime& day, const UploadSources& sources);

// The rows holding a result, in list order, for the manual summary.
std::vector<std::shared_ptr<TResultManual>> Summary(const std::vector<ManualRowState*>& rows);

// The keyboard bar's keys for an edit of a row.
struct Keys {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    bool switchKeyboard = false;
};
Keys VisibleKeys(int field, int rowIndex, int rowCount, int resultCount);
// The field that moving to a row focuses: the member edit without a number, else the first empty result
// edit, else the first.
int FocusField(const ManualRowState& row);
// How far the page scrolls so that the focused edit stays above the bar riding on the keyboard; 0 when it
// need not.
int KeyboardScroll(bool keyboardVisible, int barHeight, int editBottom, int keyboardTop);
} // namespace ManualScreen
