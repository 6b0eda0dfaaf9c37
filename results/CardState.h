#pragma once
#include "model/Records.h"
#include "model/Result.h"

#include <QRgb>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

class CardHost;

enum class CardBadge { PB, CR };

// What a card's picture needs to hear from its state: a repaint, or a badge that starts to show or hide.
class CardView {
public:
    virtual ~CardView() = default;
    virtual void CardChanged() = 0;
    virtual void BadgeShown(CardBadge badge) = 0;
    virtual void BadgeHidden(CardBadge badge) = 0;
    // High jump: the current height changed, so the card shows or hides (CardState::InAtCurrentHeight).
    virtual void HJIndexChanged() { }
    // High jump: an icon pops (CardState::OverallIcon or an attempt 0 to 2); it shows `fromCode` until the
    // low point of the pop and the state's code after it.
    virtual void PopIcon(int icon, int fromCode)
    {
        Q_UNUSED(icon);
        Q_UNUSED(fromCode);
    }
};

// Whether a best result is a new PB and a new centre record: strictly better in the event's direction, and
// only against a record whose value reads as more than 0.001. Cards and manual rows decide alike.
struct BadgeDecision {
    bool newPB = false;
    bool newCR = false;
    static BadgeDecision For(
        float best, const t_pb_data* pb, const t_cr_data* cr, const QString& improvement);
    // A result kept beside Did Not Finish or Disqualified is no performance: it sets no PB or record.
    static bool Counts(const QString& status);
    // Sets the result's isPB and isCR by the decision and tells the view of each badge that starts to show
    // or hide; the visibility flags are the badges' current state.
    void Apply(t_result& result, bool& pbVisible, bool& crVisible, CardView* view) const;
};

// The CR flag's moves: a record shown anew is "Unconfirmed" unless already confirmed; a tap confirms an
// unconfirmed one (returns true: celebrate) and takes a confirmation back.
void MarkNewCR(QString& isCR);
bool ToggleCRConfirmation(QString& isCR);

// The status shown over the status icons when the status is not a plain "DNS" or "OK".
struct StatusOverlay {
    bool visible = false;
    QString text;
    QRgb colour = 0;
};

// One competitor's card on the results screen, without widgets: the build from the entrant and the stored
// result, the three result slots with the plausibility question, countback order, best result, derived
// status, place, and the PB and CR flags. TListBoxResults draws it and forwards taps.
class CardState {
public:
    static constexpr int SlotCount = 3;
    // Icon tags of a slot: the index into TUtilities::HJIcons.
    enum SlotTag { NoResultTag = 0, ValidTag = 1, FoulTag = 2 };

    CardState();
    CardState(const CardState&) = delete;
    CardState& operator=(const CardState&) = delete;

    // The member's stored result among a group's stored results: the first with the member's GUID and the
    // entrant's heat (exact comparisons), or null.
    static const t_result* FindStoredResult(
        const std::vector<const t_result*>& group, const QString& memberGuid, const QString& heattype);

    // The slot a card shows an entry's result in: the middle one for an event with one result (running,
    // simple high jump while the setting is on), else the first.
    static int EntryResultSlot(const t_event_data* eventData);

    // Builds the card for the entrant. `stored` is the member's stored result (FindStoredResult), or null;
    // one of another member or heat is ignored. The build logs nothing, asks no placing and keeps the
    // stored `uploaded` flag.
    void Build(const std::shared_ptr<t_event_result_guids>& entrant, const t_result* stored);
    // Member and event type were found. The screen uses only valid cards.
    bool IsValid() const { return member && eventData; }

    void SetHost(CardHost* cardHost) { host = cardHost; }
    CardHost* Host() const { return host; }
    void SetView(CardView* cardView) { view = cardView; }
    CardView* View() const { return view; }

    // High jump with attempts (setting simpleHJ off when built), simple high jump, and the events that use
    // only the middle slot (a "running" event or simple high jump).
    bool AttemptMode() const { return isHJ && !result->isSimpleHJ; }
    bool SimpleMode() const { return isHJ && result->isSimpleHJ; }
    bool SingleResult() const;
    QString Category() const;

    // Header texts.
    QString IDNameText() const;
    QString AgeGenderText() const;
    QString CurrentPBText() const;
    QString CommentText() const { return QStringLiteral("Order#: ") + result->comments; }

    // Result slots. SetFieldResult is the keypad's commit; indices outside 0..2 are ignored.
    void SetFieldResult(const QString& text, int slot);
    void ConfirmResult(bool keep);
    void UpdateFieldOverall();
    QString FieldText(int slot) const;
    // The slot as the official reads it: a slot that holds no result (nobody entered one, or a question
    // was declined) shows empty instead of a zero that reads as a recorded mark.
    QString ShownFieldText(int slot) const;
    int StatusTag(int slot) const;
    QString OverallText() const { return overallText; }
    // What the Result column shows: the overall result, or "DNS" on a card marked Did Not Start, so that
    // it does not look like a card still to be entered.
    QString ShownOverallText() const;
    // The slot whose proposed value waits for the plausibility answer, -1 when none.
    int PendingSlot() const { return pendingSlot; }

    QString Status() const { return result->Status(); }
    // A slot holds a value or a foul.
    bool HoldsResult() const;
    // The text typed reads as a valid value in this event.
    bool IsValidEntry(const QString& text) const;
    // The official's "Did Not Start" over a result: the slots are cleared and the status is DNS, which the
    // upload sends where the service holds the result.
    void MarkDidNotStart();
    // The official's choice of status (status list, foul key): a change is pending upload.
    void ChooseStatus(const QString& status);
    void SetStatus(const QString& status);
    StatusOverlay Overlay() const;

    QString BestResult() const;
    float BestResultFloat() const;
    QString PlaceResult() const { return result->BestResult(); }
    int BestResultIndex() const { return bestIndex; }
    QString BestResultByIndex(int i) const;
    float BestResultByIndexFloat(int i) const;

    // The shown place is the written place plus countbackAdjust; only a real change clears `uploaded`.
    int Place() const { return place; }
    void SetPlace(int value);

    QString Comment() const { return result->comments; }
    void SetComment(const QString& comment);

    // The result's flags. Writing stores the text only; UpdateBadges decides them.
    QString isPB() const { return result->isPB; }
    void SetIsPB(const QString& value) { result->isPB = value; }
    QString isCR() const { return result->isCR; }
    void SetIsCR(const QString& value) { result->isCR = value; }
    void UpdateBadges();
    bool PBVisible() const { return pbVisible; }
    bool CRVisible() const { return crVisible; }
    // The trophy was tapped. Returns true when the record became confirmed (play the celebration).
    bool CRTapped(bool onNominatedList);

    // Taps that open the keypad: a slot, the overall result (the column it stands for), the comment.
    void FieldTapped(int slot);
    void OverallTapped();
    void CommentTapped();
    // The column a tap on the overall result opens, -1 for none.
    int OverallColumn() const;

    // High jump with attempts: the attempt codes at the current height and what they give. The results
    // screen makes a height current by writing its value and then the index.
    static constexpr int OverallIcon = -1;
    int HJIndex() const { return hjIndex; }
    void SetHJIndex(int h);
    float HJHeightValue(int h) const { return result->hjHeightFloat(h); }
    // Grows the result's heights up to h.
    void SetHJHeightValue(int h, float metres) { result->SetHjHeightFloat(h, metres); }
    QString HJHeight(int h) const { return result->hjHeight(h); }
    int HJCount() const { return result->hjCount(); }
    int HJBestResult(int h) const { return GetHJClearedAttempt(h, -1); }
    // A tap on attempt k (its icon, or its status icon): the code steps 0, 1, 2, 3, 0; an attempt opens
    // only after a failed one, and a clearance or a pass closes the later ones.
    void AttemptClick(int k);
    int HJTag(int attempt) const;
    int OverallMark() const { return lastMark; }
    void LoadHJAttempts();
    void UpdateHJOverall(bool raisePlaces);
    void MirrorHJStatus();
    int GetHJClearedAttempt(int h, int defaultValue) const;
    // The competitor is still in at the current height: cleared or passed the previous one.
    bool InAtCurrentHeight() const;

    // Marks the result changed for upload; nothing more is needed yet.
    void ResultChanged() { }

    std::unique_ptr<t_result> result;
    std::shared_ptr<t_member_data> member;
    std::shared_ptr<t_event_data> eventData;
    std::shared_ptr<t_event_result_guids> entrant;
    std::shared_ptr<t_pb_data> pbRecord;
    std::shared_ptr<t_cr_data> crRecord;

    bool isHJ = false;
    int hjIndex = 0;
    bool canEdit = false;
    int countbackAdjust = 0;
    bool animateVisibility = true;
    int clearedAttempt = -1;
    int lastMark = -1;
    float bestValue = 0;
    int bestIndex = -1;
    std::array<float, SlotCount> sortedResults { 0, 0, 0 };

private:
    static int TagOf(float value);
    bool SlotHoldsResult(int slot) const;
    void StoreSlot(int slot, float value);
    void UpdateSimpleOverall(bool& valid, bool& foul);
    void DeriveStatus(bool valid, bool foul);
    void DeriveHJOverall(bool raisePlaces, bool store);
    void DeriveHJStatus();
    void Changed() const;
    void Pop(int icon, int fromCode) const;

    CardHost* host = nullptr;
    CardView* view = nullptr;
    // Answers to a question that come after the card has gone are dropped.
    std::shared_ptr<CardState*> alive;

    int place = 0;
    std::array<QString, SlotCount> fieldTexts;
    std::array<int, SlotCount> statusTags { 0, 0, 0 };
    std::array<int, SlotCount> hjTags { -1, -1, -1 };
    QString overallText;
    int pendingSlot = -1;
    // High jump: the record held a clearance or a failure at the last derivation, and the status it had
    // while it held neither.
    bool jumped = false;
    QString statusBeforeJumps;
    // The official marked the card Did Not Start (in this opening, or a correction of a result the
    // service held): an untouched card is "DNS" too, and shows nothing.
    bool markedDidNotStart = false;
    bool pbVisible = false;
    bool crVisible = false;
};
