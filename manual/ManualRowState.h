#pragma once
#include "model/Records.h"
#include "model/Result.h"
#include "results/CardState.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

// What typing into the member edit leaves there: the text, and the part that completion added, selected so
// that the next character typed replaces it.
struct MemberCompletion {
    QString text;
    int selectionStart = 0;
    int selectionLength = 0;
};

// One row of the manual results screen, without widgets: the member named by number or name with
// completion, the one or three typed results in their fixed shape, the status, the place, the comment, the
// best result, and the PB and CR flags, all mirrored into the row's result record. TListBoxManual renders
// it and forwards keys; its CardView hears of repaints and badges.
//
// A one-result row (a "running" event, high jump) keeps its value in slot 1 of the record, as the results
// screen's cards do. The record is rebuilt on every typed change of the member and takes the member's
// stored result from the heat's result file; what came from one member's stored result never passes to
// the next member, while what the official typed carries over.
class ManualRowState {
public:
    static constexpr int MaxResults = 3;
    // Fields of the row, in the order of the edit-enter event: member, results 1 to 3, comment.
    enum Field { MemberField = 0, CommentField = 4 };

    ManualRowState(std::shared_ptr<t_event_data> event, const QString& heatName);
    ManualRowState(const ManualRowState&) = delete;
    ManualRowState& operator=(const ManualRowState&) = delete;

    void SetView(CardView* rowView) { view = rowView; }
    // The status box's items, "DNS" first.
    static const QStringList& StatusItems();

    const std::shared_ptr<t_event_data>& Event() const { return eventData; }
    QString HeatName() const { return heatName; }
    bool IsHighJump() const { return isHighJump; }
    bool MinutesSeconds() const;
    int ResultCount() const;
    // The record slot that result edit i (0-based) shows.
    int SlotOf(int edit) const { return ResultCount() == 1 ? 1 : edit; }

    // Member edit. Typing looks the member up, completes the text when allowed and the caret is at its end,
    // and loads the member's stored result; completion is blocked after a key that is not a letter or a
    // digit. Leaving gives the member's display form. Both are ignored while one of them runs.
    void SetCompletionBlocked(bool blocked) { completionBlocked = blocked; }
    MemberCompletion MemberTyped(const QString& text, int caret);
    QString MemberLeft();
    const std::shared_ptr<t_member_data>& Member() const { return member; }
    // "7 - First Last", "7 - First" or "7".
    static QString DisplayForm(const t_member_data& member);
    QString IDExtrasText() const { return member->ageGroup + member->gender; }
    QString CurrentPBText() const;

    // Result edits, i from 0 to ResultCount() - 1. Typing stores the shaped text and returns it.
    QString ResultText(int edit) const;
    QString ResultTyped(int edit, const QString& text);
    void ResultLeft();
    float Result(int i) const;
    float BestResult() const;
    QString BestResultStr() const;

    int Place() const { return place; }
    void SetPlace(int value);
    QString CurrentStatus() const { return status; }
    // The official's choice in the status box. "DNS" over a result asks first (StatusQuestions): yes clears
    // the result, no keeps the row as it was.
    void StatusChosen(const QString& value);
    // The member's first name as the questions name the competitor; the number without one.
    QString FirstName() const;
    QString Comment() const { return comment; }
    void CommentTyped(const QString& text);

    void StoreEditedResults();

    void UpdateBadges();
    bool PBVisible() const { return pbVisible; }
    bool CRVisible() const { return crVisible; }
    QString isPB() const { return result->isPB; }
    QString isCR() const { return result->isCR; }
    // The trophy was tapped; true when the record became confirmed (play the celebration).
    bool CRTapped();

    t_result& Record() { return *result; }
    const t_result& Record() const { return *result; }
    const std::shared_ptr<t_pb_data>& PBRecord() const { return pbRecord; }
    const std::shared_ptr<t_cr_data>& CRRecord() const { return crRecord; }

private:
    // Where the status in the box came from: what a change of member may take back.
    enum class StatusOrigin { Default, Automatic, Chosen, Stored };

    void LoadResult();
    std::shared_ptr<const t_result> FindStored() const;
    bool AnyValue() const;
    int BestIndex() const;
    void StoreSlot(t_result& record, int edit) const;
    void SetStatus(const QString& value, StatusOrigin origin);
    void Changed() const;
    // The record's values as the audit log last heard of them.
    void KeepLoggedState();
    void LogTypedChanges();

    std::shared_ptr<t_event_data> eventData;
    QString heatName;
    bool isHighJump = false;
    CardView* view = nullptr;

    std::shared_ptr<t_member_data> member;
    std::unique_ptr<t_result> result;
    std::shared_ptr<t_pb_data> pbRecord;
    std::shared_ptr<t_cr_data> crRecord;

    bool completionBlocked = false;
    bool updatingMember = false;
    std::array<QString, MaxResults> texts;
    // The official typed into the edit (rather than a stored result filling it).
    std::array<bool, MaxResults> typed { false, false, false };
    // The edit typed into while the row was marked "DNF", with the text it held before: leaving it asks
    // whether that is the finish.
    int typedOnDNF = -1;
    QString textBeforeDNFTyping;
    std::array<QString, t_result::FieldResultCount> loggedTexts;
    QString loggedStatus;
    QString status;
    StatusOrigin statusOrigin = StatusOrigin::Default;
    QString comment;
    bool commentTyped = false;
    int place = 0;
    bool pbVisible = false;
    bool crVisible = false;
};
