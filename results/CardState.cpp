/*
 * Works out one competitor's card: slot texts, best result, derived status, place and record
 * flags, kept in one result record plus a few card fields for display. Build comes first, since it
 * sets the event, the member and the mode that the other methods lean on. An entry then goes
 * through SetFieldResult, or through AttemptClick for attempts at a height, into the result
 * record. A derivation reads the record back, finds the best, the status and the badges, tells the
 * view, and asks the host for new places last. An implausible entry waits in pendingSlot until
 * ConfirmResult settles it.
 */
#include "results/CardState.h"

#include "model/DataForm.h"
#include "model/ResultValue.h"
#include "model/UtilitiesForm.h"
#include "results/CardHost.h"

#include <utility>

namespace {
// These texts serve both as the content of a fouled slot and as a status, so slot and status
// checks compare with the same constants.
const QString NoThrow = QStringLiteral("No Throw");
const QString NoJump = QStringLiteral("No Jump");

// Numbers carry three meanings here: above 0.001 is a result, below -0.99 is a foul (stored as
// -1), and what lies between, 0 above all, is no result.
bool IsValidValue(double v)
{
    return v > 0.001;
}
bool IsFoulValue(double v)
{
    return v < -0.99;
}
} // namespace

// The shared pointer holds the card's own address and ends with the card, so a callback that keeps
// a weak pointer to it can tell whether the card still exists.
CardState::CardState()
    : result(std::make_unique<t_result>())
    , alive(std::make_shared<CardState*>(this))
{
}

// Null entries are skipped, and with duplicates the first match in the group's order wins.
const t_result* CardState::FindStoredResult(
    const std::vector<const t_result*>& group, const QString& memberGuid, const QString& heattype)
{
    for (const t_result* stored : group)
        if (stored && stored->memberGuid == memberGuid && stored->heattype == heattype)
            return stored;
    return nullptr;
}

void CardState::Build(const std::shared_ptr<t_event_result_guids>& entry, const t_result* stored)
{
    // A fresh record drops whatever an earlier build left, and the lookups are reset because each
    // of them is refilled only when its condition below holds.
    result = std::make_unique<t_result>();
    result->loading = true;
    entrant = entry;
    member.reset();
    eventData.reset();
    pbRecord.reset();
    crRecord.reset();
    if (entrant) {
        if (QXData) {
            eventData = QXData->GetEvent(entrant->eventType);
            member = QXData->GetMember(entrant->memberGuid);
        }
        result->eventType = entrant->eventType;
        result->eventGuid = entrant->eventGuid;
        result->eventResultGuid = entrant->eventResultGuid;
        result->heattype = entrant->heattype;
        result->nominated = entrant->nominated;
        // The PB is looked up by the event's short name, and the centre record also needs the
        // member's gender and age group, hence the nesting.
        if (eventData) {
            result->SetUom(eventData->unitOfMeasure);
            result->improvement = eventData->improvement;
            pbRecord = QXData->GetPB(entrant->memberGuid, eventData->shortName);
            if (member) {
                crRecord = QXData->GetCR(eventData->shortName, member->gender, member->ageGroup);
                result->membershipNumber = member->memberID;
                result->memberGuid = entrant->memberGuid;
            }
        }
        // An empty text reads as a foul: a new entrant without a result would show "No Throw".
        if (!entrant->eventResult.isEmpty()) {
            // The event may be null here; EntryResultSlot then gives slot 0.
            result->SetFieldResult(EntryResultSlot(eventData.get()), entrant->eventResult);
            // The service holds this value: it is not the official's to send again, and a later "DNS"
            // must reach the service.
            result->uploaded = true;
            result->heldByService = true;
            if (!entrant->comments.isEmpty())
                result->comments = entrant->comments;
        }
    }
    // Past this point the event and the member are both set, and so is the entrant they came from,
    // so the rest of the build uses them without checks.
    if (!IsValid()) {
        result->loading = false;
        return;
    }

    countbackAdjust = 0;
    hjIndex = 0;
    // The high jump flags must be set before the first call of SimpleMode or AttemptMode below, as
    // both read them.
    isHJ = TUtilities::IsHighJumpEvent(eventData->shortName);
    if (isHJ && QXData->currentSettings.simpleHJ)
        result->isSimpleHJ = true;
    canEdit = true;
    result->isPB = QStringLiteral("NO");
    result->isCR = QStringLiteral("NO");
    place = 0;
    clearedAttempt = -1;
    lastMark = -1;
    bestIndex = -1;
    bestValue = 0;
    // Badges start as hidden, so the derivation below announces to the view each badge that still
    // stands.
    pbVisible = false;
    crVisible = false;

    // An empty GUID is refused, since two members without one would otherwise match each other. A
    // matching stored record overrides what was taken from the entrant above.
    if (stored && !member->memberGuid.isEmpty() && stored->memberGuid == member->memberGuid
        && stored->heattype == entrant->heattype) {
        result->membershipNumber = stored->membershipNumber;
        result->memberGuid = stored->memberGuid;
        result->eventType = stored->eventType;
        result->eventGuid = stored->eventGuid;
        result->eventResultGuid = stored->eventResultGuid;
        result->heattype = stored->heattype;
        result->SetStatus(stored->Status());
        result->isPB = stored->isPB;
        result->isCR = stored->isCR;
        result->improvement = stored->improvement;
        result->comments = stored->comments;
        result->Place = stored->Place;
        result->nominated = stored->nominated;
        result->uploaded = stored->uploaded;
        result->alreadyUploaded = stored->alreadyUploaded;
        // Either source is enough: an entrant that arrives with a result shows that the service
        // holds one, even if the stored record does not say so.
        result->heldByService = stored->heldByService || !entrant->eventResult.isEmpty();
        result->CopyFieldResults(stored);
        result->CopyHJResults(stored);
    }

    // The attempt codes come from height 0, in step with hjIndex, which was set to 0 above.
    for (int i = 0; i < SlotCount; ++i) {
        fieldTexts[i] = result->fieldResult(i);
        statusTags[i] = TagOf(result->fieldResultFloat(i));
        hjTags[i] = result->hjResultInt(0, i);
    }
    // Preloading the best makes UpdateSimpleOverall see no change. With 0 here it would take the
    // stored height for a new one and wipe the attempt number and the tie position beside it.
    if (SimpleMode())
        bestValue = result->fieldResultFloat(1);

    // The build places nobody and asks nothing, and the stored upload mark stands.
    CardHost* const keptHost = std::exchange(host, nullptr);
    // The derivation compares with the empty values set above, so a stored 5.20 looks like a
    // change from 0 and clears the upload mark. The saved mark is put back afterwards.
    const bool uploaded = result->uploaded;
    // A stored record with marks started, like every result, as not started.
    statusBeforeJumps = QStringLiteral("DNS");
    jumped = false;
    if (AttemptMode()) {
        // The codes were just read from the result: writing them back would only trim the later heights
        // that nobody has jumped yet, and the bar would lose them at the next opening.
        DeriveHJOverall(false, false);
        MirrorHJStatus();
    } else {
        UpdateFieldOverall();
    }
    result->uploaded = uploaded;
    SetStatus(result->Status());
    // DNS counts as marked only where the service holds a result; otherwise it is just the state
    // of a card nobody has touched.
    markedDidNotStart = result->heldByService && result->Status() == QLatin1String("DNS");
    result->loading = false;
    host = keptHost;
}

int CardState::EntryResultSlot(const t_event_data* eventData)
{
    // The settings are read only for a high jump event, and a null event gives slot 0.
    const bool single = eventData
        && ((TUtilities::IsHighJumpEvent(eventData->shortName) && QXData->currentSettings.simpleHJ)
            || eventData->eventTypeCategory == QLatin1String("running"));
    return single ? 1 : 0;
}

bool CardState::SingleResult() const
{
    return SimpleMode() || (eventData && eventData->eventTypeCategory == QLatin1String("running"));
}

QString CardState::Category() const
{
    return eventData ? eventData->eventTypeCategory : QString();
}

QString CardState::IDNameText() const
{
    if (!member)
        return {};
    // The space goes in only when both names are present, so a lone first name or surname has no
    // stray blank beside it.
    const QString name = !member->firstname.isEmpty() && !member->surname.isEmpty()
        ? member->firstname + QLatin1Char(' ') + member->surname
        : member->firstname + member->surname;
    if (!member->memberID.isEmpty() && !name.isEmpty())
        return member->memberID + QStringLiteral(" - ") + name;
    return member->memberID + name;
}

QString CardState::AgeGenderText() const
{
    return member ? member->ageGroup + member->gender : QString();
}

QString CardState::CurrentPBText() const
{
    return pbRecord ? QStringLiteral("PB: ") + pbRecord->resultValue : QString();
}

// For example 5.2 gives ValidTag, -1 gives FoulTag, and both 0 and -0.5 give NoResultTag.
int CardState::TagOf(float value)
{
    if (IsValidValue(value))
        return ValidTag;
    if (IsFoulValue(value))
        return FoulTag;
    return NoResultTag;
}

QString CardState::FieldText(int slot) const
{
    return slot >= 0 && slot < SlotCount ? fieldTexts[slot] : QString();
}

QString CardState::ShownFieldText(int slot) const
{
    const QString text = FieldText(slot);
    // A pending proposal is shown as it stands because the official is being asked about it. The
    // foul texts are returned as words, without being read as numbers.
    if (slot == pendingSlot || text.isEmpty() || text == NoThrow || text == NoJump || !eventData)
        return text;
    const float value = ParseResultValue(text, eventData->unitOfMeasure);
    return IsValidValue(value) || IsFoulValue(value) ? text : QString();
}

int CardState::StatusTag(int slot) const
{
    return slot >= 0 && slot < SlotCount ? statusTags[slot] : 0;
}

// An index out of range gives -1, the same code as an attempt that is not open.
int CardState::HJTag(int attempt) const
{
    return attempt >= 0 && attempt < SlotCount ? hjTags[attempt] : -1;
}

// The text is read back from the result, so the card shows what the record holds. Writing 0 is how
// a slot is emptied: the slot then has a text, but one that does not count as a result.
void CardState::StoreSlot(int slot, float value)
{
    result->SetFieldResult(slot, FormatResultValue(result->uom(), value));
    fieldTexts[slot] = result->fieldResult(slot);
}

// The text becomes a number first: a foul text gives -1, an empty one 0, which clears the slot. A
// foul or a plausible value is stored and the overall derived at once; an implausible one is only
// proposed, and ConfirmResult finishes the work.
void CardState::SetFieldResult(const QString& text, int slot)
{
    if (slot < 0 || slot >= SlotCount || !eventData)
        return;
    const QString& uom = eventData->unitOfMeasure;
    float v = 0;
    if (text == NoThrow || text == NoJump)
        v = -1;
    else if (!text.isEmpty())
        v = ParseResultValue(text, uom);

    // A foul is stored as its text and not through StoreSlot, which would format the number and
    // lose the words that SlotHoldsResult and the display look for.
    if (IsFoulValue(v)) {
        result->SetFieldResult(slot, text);
        fieldTexts[slot] = text;
        statusTags[slot] = FoulTag;
    } else {
        if (IsValidValue(v) && pbRecord) {
            // A PB that reads as no value would make every entry look implausible: only a real PB asks.
            const double p = ParseResultValue(pbRecord->resultValue, pbRecord->unitofmeasure);
            // The question comes outside 80 to 120 percent of the PB. With a PB of 5.00, entries
            // of 6.01 and 3.99 ask, while 4.50 is stored directly.
            const bool above = v > 1.2 * p;
            if (IsValidValue(p) && (above || v < 0.8 * p)) {
                const QString proposed = FormatResultValue(uom, v);
                // Only the card's text takes the proposal. The result record keeps the old value,
                // which is what a declined question restores.
                fieldTexts[slot] = proposed;
                // Set before Changed, so that a repaint already finds the slot pending and shows
                // the proposal.
                pendingSlot = slot;
                Changed();
                if (host) {
                    // The answer may come after the card is destroyed. The weak pointer then fails
                    // to lock and the answer is dropped, where a captured "this" would dangle.
                    std::weak_ptr<CardState*> card = alive;
                    host->ConfirmUnexpectedResult(
                        above, member ? member->firstname : QString(), proposed, [card](bool keep) {
                            if (const auto self = card.lock())
                                (*self)->ConfirmResult(keep);
                        });
                }
                // Best, status and places stay as they were until the answer arrives.
                return;
            }
        }
        statusTags[slot] = TagOf(v);
        StoreSlot(slot, v);
    }
    UpdateFieldOverall();
}

void CardState::ConfirmResult(bool keep)
{
    // The pending mark is cleared first, so a second answer to the same question finds -1 and does
    // nothing.
    const int slot = pendingSlot;
    pendingSlot = -1;
    if (slot < 0)
        return;
    if (keep) {
        float v = 0;
        // The value is read from the proposed text, so what is stored is the formatted figure the
        // official agreed to.
        if (!fieldTexts[slot].isEmpty() && eventData)
            v = ParseResultValue(fieldTexts[slot], eventData->unitOfMeasure);
        StoreSlot(slot, v);
        statusTags[slot] = IsValidValue(v) ? ValidTag : NoResultTag;
    } else {
        // A cancelled question leaves the slot as it was before the proposal.
        fieldTexts[slot] = result->fieldResult(slot);
        statusTags[slot] = TagOf(result->fieldResultFloat(slot));
    }
    UpdateFieldOverall();
}

// In simple high jump the slots differ in meaning: slot 1 is the height, slot 0 the attempt
// number, slot 2 the tie position. Height 1.45 on attempt 2 with position 3 reads "1.45 [2][3]".
// The position appears only together with an attempt number.
void CardState::UpdateSimpleOverall(bool& valid, bool& foul)
{
    const float previous = bestValue;
    bestValue = result->fieldResultFloat(1);
    if (bestValue != previous) {
        // A new cleared height voids the attempt number and the tie position given for the old one.
        for (int slot : { 0, 2 })
            if (slot < result->FieldResultCount)
                StoreSlot(slot, 0);
    }
    sortedResults = { 0, 0, 0 };
    QString text;
    if (IsValidValue(bestValue)) {
        text = QString::asprintf("%0.02f", bestValue);
        const float attempt = result->fieldResultFloat(0);
        if (attempt > 0) {
            text += QString::asprintf(" [%0.0f]", attempt);
            const float position = result->fieldResultFloat(2);
            if (position > 0)
                text += QString::asprintf("[%0.0f]", position);
        }
    }
    valid = IsValidValue(bestValue);
    foul = IsFoulValue(bestValue);
    sortedResults[0] = bestValue;
    overallText = text;
}

void CardState::UpdateFieldOverall()
{
    if (!eventData)
        return;
    // The old best is kept to tell at the end whether the entry moved it.
    const float previous = bestValue;
    bestValue = 0;
    bestIndex = -1;
    bool valid = false;
    bool foul = false;
    if (SimpleMode()) {
        // UpdateSimpleOverall detects a new height by comparing with bestValue, so the old value
        // must be back before the call.
        bestValue = previous;
        UpdateSimpleOverall(valid, foul);
    } else {
        const bool up = IsImprovementUp(eventData->improvement);
        for (int i = 0; i < SlotCount; ++i) {
            sortedResults[i] = result->fieldResultFloat(i);
            valid = valid || IsValidValue(sortedResults[i]);
            foul = foul || IsFoulValue(sortedResults[i]);
        }
        // Valid results first, from worse to better: countback walks down from the best.
        for (int i = 0; i < SlotCount; ++i)
            for (int j = i + 1; j < SlotCount; ++j) {
                const float a = sortedResults[i];
                const float b = sortedResults[j];
                // Anything below 0.001 gives way to what follows it, and two valid values swap
                // when the better one stands first. Where higher is better, 5.20, foul, 5.60
                // becomes 5.20, 5.60, foul; where lower is better, 12.5, 0, 12.1 becomes 12.5,
                // 12.1, 0.
                if (a < 0.001f || (IsValidValue(b) && ((up && a > b) || (!up && IsValidValue(a) && a < b))))
                    std::swap(sortedResults[i], sortedResults[j]);
            }
        for (int i = 0; i < SlotCount; ++i)
            if (IsValidValue(sortedResults[i])) {
                // Valid values run from worse to better, so the last one found is the best.
                // bestIndex is a position in sortedResults, not a slot number: in the 5.20 and
                // 5.60 example it is 1, though 5.60 was entered in slot 2.
                bestValue = sortedResults[i];
                bestIndex = i;
            }
        overallText = BestResult();
    }
    DeriveStatus(valid, foul);
    if (bestValue != previous) {
        result->uploaded = false;
        ResultChanged();
    }
    // New value and badges shown before the placing, which saves: the file holds this entry's flags.
    UpdateBadges();
    Changed();
    if (host)
        host->UpdatePlaces(*this);
}

// Only DNS, OK and the foul statuses are replaced here, so an official's DNF or DSQ survives new
// entries. A foul sets the status only when no slot is valid, and with neither a valid value nor a
// foul the status stays as it is.
void CardState::DeriveStatus(bool valid, bool foul)
{
    const QString status = Status();
    if (valid) {
        if (status == QLatin1String("DNS") || status == NoThrow || status == NoJump)
            SetStatus(QStringLiteral("OK"));
    } else if (foul && (status == QLatin1String("DNS") || status == QLatin1String("OK"))) {
        if (Category() == QLatin1String("throwing"))
            SetStatus(NoThrow);
        else if (Category() == QLatin1String("jumping"))
            SetStatus(NoJump);
    }
}

// Reads the result record and not the card's text, so a proposal still waiting for its answer does
// not count as a result.
bool CardState::SlotHoldsResult(int slot) const
{
    const QString text = result->fieldResult(slot);
    return text == NoThrow || text == NoJump || IsValidEntry(text);
}

bool CardState::HoldsResult() const
{
    for (int slot = 0; slot < SlotCount; ++slot)
        if (SlotHoldsResult(slot))
            return true;
    return false;
}

bool CardState::IsValidEntry(const QString& text) const
{
    return eventData && text != NoThrow && text != NoJump && !text.isEmpty()
        && IsValidValue(ParseResultValue(text, eventData->unitOfMeasure));
}

void CardState::MarkDidNotStart()
{
    // The status first, so that the log reads as the official acted: the status changed, then the slots
    // were emptied under it; nothing derives the old status back.
    ChooseStatus(QStringLiteral("DNS"));
    for (int slot = 0; slot < SlotCount; ++slot)
        if (SlotHoldsResult(slot)) {
            statusTags[slot] = NoResultTag;
            StoreSlot(slot, 0);
        }
    // With the slots emptied the derivation finds neither a valid value nor a foul, so
    // DeriveStatus leaves the DNS set above.
    UpdateFieldOverall();
}

QString CardState::ShownOverallText() const
{
    if (overallText.isEmpty() && markedDidNotStart && !AttemptMode() && Status() == QLatin1String("DNS"))
        return QStringLiteral("DNS");
    return overallText;
}

// The old status must be compared before SetStatus overwrites it.
void CardState::ChooseStatus(const QString& status)
{
    markedDidNotStart = status == QLatin1String("DNS");
    // The service holds the status sent before: a changed one goes again, whether or not the best moved.
    if (status != result->Status())
        result->uploaded = false;
    SetStatus(status);
    // DNF and DSQ take the badges away, and a later OK brings them back from the kept best. A
    // confirmed centre record returns as "Unconfirmed", because its flag went through "NO" in
    // between.
    UpdateBadges();
}

void CardState::SetStatus(const QString& status)
{
    result->SetStatus(status);
    Changed();
}

StatusOverlay CardState::Overlay() const
{
    const QString status = Status();
    if (status == QLatin1String("DNF"))
        return { true, QStringLiteral("Did Not Finish"), qRgba(128, 0, 0, 255) };
    if (status == QLatin1String("DSQ"))
        return { true, QStringLiteral("Disqualified"), qRgba(255, 0, 0, 255) };
    if (status == NoThrow || status == NoJump)
        return { true, status, qRgba(128, 0, 0, 255) };
    if (status == QLatin1String("Participate"))
        return { true, status, qRgba(0, 128, 0, 255) };
    // DNS, OK and any status not named above get an invisible overlay.
    return {};
}

QString CardState::BestResult() const
{
    if (AttemptMode())
        return result->BestResult();
    if (bestValue > 1e-5f && eventData)
        return FormatResultValue(eventData->unitOfMeasure, bestValue);
    return {};
}

float CardState::BestResultFloat() const
{
    return isHJ ? result->BestResultFloat() : bestValue;
}

// The index follows the sorted order, so 0 is the worst valid result and not the first slot.
QString CardState::BestResultByIndex(int i) const
{
    if (!eventData || i < 0 || i >= SlotCount)
        return {};
    return FormatResultValue(eventData->unitOfMeasure, sortedResults[i]);
}

float CardState::BestResultByIndexFloat(int i) const
{
    Q_ASSERT(i >= 0 && i < SlotCount);
    return i >= 0 && i < SlotCount ? sortedResults[i] : 0;
}

void CardState::SetPlace(int value)
{
    // The adjustment shifts the place handed in: place 2 with an adjustment of 1 is stored as 3.
    const int stored = value + countbackAdjust;
    // Every placing sets every place: one that stays leaves the card alone.
    if (stored == result->Place && stored == place)
        return;
    // Build sets the shown place to 0 but keeps the stored one. The first placing after it may
    // therefore change only the shown place, and that must not cause another upload.
    if (stored != result->Place)
        result->uploaded = false;
    result->Place = stored;
    place = stored;
    Changed();
}

void CardState::SetComment(const QString& comment)
{
    result->comments = comment;
    Changed();
}

void CardState::UpdateBadges()
{
    if (!eventData)
        return;
    // With attempts the bar moves on for everyone; the badges follow the best height cleared in the whole
    // competition, so a record set at an earlier bar survives a later failure.
    float best = bestValue;
    if (AttemptMode()) {
        // bestValue covers only the current height in this mode and is 0 until that height is
        // cleared, so the best is looked up over the whole record. A negative index means no
        // cleared height.
        const int h = result->hjBestActualOverallResult();
        best = h >= 0 ? result->hjHeightFloat(h) : 0;
    }
    if (!BadgeDecision::Counts(Status()))
        best = 0;
    BadgeDecision::For(best, pbRecord.get(), crRecord.get(), eventData->improvement)
        .Apply(*result, pbVisible, crVisible, view);
}

bool BadgeDecision::Counts(const QString& status)
{
    return status != QLatin1String("DNF") && status != QLatin1String("DSQ");
}

BadgeDecision BadgeDecision::For(
    float best, const t_pb_data* pb, const t_cr_data* cr, const QString& improvement)
{
    BadgeDecision decision;
    // A best of 0, which UpdateBadges also passes for DNF and DSQ, wins nothing. Without this
    // check 0 would beat every record in an event where lower is better.
    if (!IsValidValue(best))
        return decision;
    const bool up = IsImprovementUp(improvement);
    if (pb) {
        const float p = ParseResultValue(pb->resultValue, pb->unitofmeasure);
        // Equalling the record is not enough: against a PB of 5.20, 5.20 gives no badge and 5.21
        // does. A record that reads as no value is left out, as any height or distance would beat
        // it.
        decision.newPB = IsValidValue(p) && (up ? best > p : best < p);
    }
    if (cr) {
        const float c = ParseResultValue(cr->recordStr, cr->unitofmeasure);
        decision.newCR = IsValidValue(c) && (up ? best > c : best < c);
    }
    return decision;
}

void BadgeDecision::Apply(t_result& result, bool& pbVisible, bool& crVisible, CardView* view) const
{
    const auto apply = [view](CardBadge badge, bool show, bool& visible) {
        if (show == visible)
            return;
        // The flag changes before the view is told, so a view that asks the card back sees the new
        // state. Unchanged badges are not announced again.
        visible = show;
        if (view)
            show ? view->BadgeShown(badge) : view->BadgeHidden(badge);
    };
    result.isPB = newPB ? QStringLiteral("YES") : QStringLiteral("NO");
    // MarkNewCR leaves a "YES" alone, so a confirmed record stays confirmed through repeated
    // derivations as long as the result still beats it.
    if (newCR)
        MarkNewCR(result.isCR);
    else
        result.isCR = QStringLiteral("NO");
    apply(CardBadge::PB, newPB, pbVisible);
    apply(CardBadge::CR, newCR, crVisible);
}

void MarkNewCR(QString& isCR)
{
    if (isCR == QLatin1String("NO") || isCR.isEmpty())
        isCR = QStringLiteral("Unconfirmed");
}

bool ToggleCRConfirmation(QString& isCR)
{
    if (isCR == QLatin1String("Unconfirmed")) {
        isCR = QStringLiteral("YES");
        return true;
    }
    if (isCR == QLatin1String("YES"))
        isCR = QStringLiteral("Unconfirmed");
    return false;
}

bool CardState::CRTapped(bool onNominatedList)
{
    // The toggle runs only on the nominated list; elsewhere a tap leaves the confirmation as it
    // is.
    const bool confirmed = onNominatedList && ToggleCRConfirmation(result->isCR);
    // The flag is uploaded with the result; the best did not change, so nobody is placed again.
    result->uploaded = false;
    if (host)
        host->ResultMarked(*this);
    Changed();
    return confirmed;
}

void CardState::FieldTapped(int slot)
{
    if (host && slot >= 0 && slot < SlotCount)
        host->OpenKeypad(*this, slot);
}

// The column is found by matching the shown text, so among equal results the first slot is opened:
// with 5.20, 5.60 and 5.60 that is column 1. Without an overall result it is the slot where the
// first entry belongs.
int CardState::OverallColumn() const
{
    if (AttemptMode())
        return -1;
    if (SimpleMode())
        return 1;
    if (!overallText.isEmpty()) {
        for (int i = 0; i < SlotCount; ++i)
            if (fieldTexts[i] == overallText)
                return i;
        return -1;
    }
    return Category() == QLatin1String("running") ? 1 : 0;
}

void CardState::OverallTapped()
{
    const int column = OverallColumn();
    if (host && column >= 0)
        host->OpenKeypad(*this, column);
}

void CardState::CommentTapped()
{
    // Column 3 lies just past the slots 0 to 2 and stands for the comment.
    if (host)
        host->OpenKeypad(*this, 3);
}

// The codes of the height being left need no saving here, since each tap has already written them
// to the result. The view can be told before the new codes are loaded because InAtCurrentHeight
// reads only the index and the result.
void CardState::SetHJIndex(int h)
{
    hjIndex = h;
    if (view)
        view->HJIndexChanged();
    LoadHJAttempts();
}

// Codes are -1 closed, 0 open, 1 cleared, 2 failed, 3 passed. From 0, -1, -1 two taps on the first
// attempt give 2, 0, -1: the failure opens the second attempt. A third tap gives 3, -1, -1 and
// closes it again.
void CardState::AttemptClick(int k)
{
    Q_ASSERT(k >= 0 && k < SlotCount);
    if (k >= 0 && k < SlotCount && (k == 0 || hjTags[k - 1] == 2)) {
        const int from = hjTags[k];
        hjTags[k] = from < 0 || from >= 3 ? 0 : from + 1;
        Pop(k, from);
        // Running left to right lets one closed attempt close those after it, since each step
        // looks at the code just set for its neighbour. An attempt that is already open keeps its
        // code.
        for (int j = k + 1; j < SlotCount; ++j) {
            const int was = hjTags[j];
            if (hjTags[j - 1] == 2) {
                if (was == -1) {
                    hjTags[j] = 0;
                    Pop(j, was);
                }
            } else {
                hjTags[j] = -1;
                if (was >= 0)
                    Pop(j, was);
            }
        }
    }
    MirrorHJStatus();
    UpdateHJOverall(true);
}

void CardState::LoadHJAttempts()
{
    for (int i = 0; i < SlotCount; ++i)
        hjTags[i] = result->hjResultInt(hjIndex, i);
    // The upload mark follows a change of the clearance at one height, not the move to another height.
    clearedAttempt = GetHJClearedAttempt(hjIndex, -1);
    MirrorHJStatus();
    UpdateHJOverall(false);
}

void CardState::UpdateHJOverall(bool raisePlaces)
{
    DeriveHJOverall(raisePlaces, true);
}

// Works from the card's codes for the current height. Codes 0 and -1 do not touch the overall
// mark, so 2, 1, -1 gives mark 1 with the clearance on attempt index 1.
void CardState::DeriveHJOverall(bool raisePlaces, bool store)
{
    const int previousCleared = clearedAttempt;
    const int previousMark = lastMark;
    clearedAttempt = -1;
    lastMark = -1;
    bestValue = 0;
    for (int i = 0; i < SlotCount; ++i) {
        if (store)
            result->SetHjResultInt(hjIndex, i, hjTags[i]);
        if (hjTags[i] == 1) {
            clearedAttempt = i;
            bestValue = result->hjHeightFloat(hjIndex);
            lastMark = 1;
        } else if (hjTags[i] == 2 || hjTags[i] == 3) {
            lastMark = hjTags[i];
        }
    }
    if (lastMark != previousMark)
        Pop(OverallIcon, previousMark);
    // Must follow the loop above, because the status is derived from the result record and the new
    // codes have to be in it.
    DeriveHJStatus();
    // Compares the attempt and not the height, so a clearance moved from the first to the second
    // attempt counts as a change too.
    if (clearedAttempt != previousCleared) {
        result->uploaded = false;
        ResultChanged();
    }
    overallText = BestResult();
    UpdateBadges();
    Changed();
    if (raisePlaces && host)
        host->UpdatePlaces(*this);
}

void CardState::DeriveHJStatus()
{
    // From the whole record, not the current height: a competitor who passed one height and failed out at
    // the next has no result, and one who cleared an earlier height keeps it.
    bool cleared = false;
    bool failed = false;
    for (int h = 0; h < result->hjCount(); ++h)
        for (int a = 0; a < t_hj_result::AttemptCount; ++a) {
            cleared = cleared || result->hjResultInt(h, a) == 1;
            failed = failed || result->hjResultInt(h, a) == 2;
        }
    const QString status = Status();
    // Statuses such as DNF and DSQ are the official's choice, and marks at a height do not replace
    // them.
    const bool derived = status == QLatin1String("DNS") || status == QLatin1String("OK") || status == NoJump;
    if (derived && cleared)
        SetStatus(QStringLiteral("OK"));
    else if (derived && failed)
        SetStatus(NoJump);
    else if (derived && jumped)
        // Passes alone are no jump yet: the status is what it was before the first mark.
        SetStatus(statusBeforeJumps);
    // Remembered for the next derivation. From DNS, a failure gives "No Jump"; when a tap turns
    // that failure into a pass, no jump is left and the status goes back to DNS.
    jumped = cleared || failed;
    if (!jumped)
        statusBeforeJumps = Status();
}

void CardState::MirrorHJStatus()
{
    if (!AttemptMode())
        return;
    // A closed attempt, code -1, is shown as 0, because the tag is used as an icon index and must
    // not be negative.
    for (int i = 0; i < SlotCount; ++i)
        statusTags[i] = std::max(hjTags[i], 0);
    Changed();
}

// Searches from the last attempt back, so it agrees with DeriveHJOverall, where the last clearance
// wins. If the two differed, merely moving to another height would look like a changed result.
int CardState::GetHJClearedAttempt(int h, int defaultValue) const
{
    for (int a = t_hj_result::AttemptCount - 1; a >= 0; --a)
        if (result->hjResultInt(h, a) == 1)
            return a;
    return defaultValue;
}

bool CardState::InAtCurrentHeight() const
{
    // The first height has no earlier one to look at, so everybody is in there.
    return hjIndex <= 0 || result->hjBestResult(hjIndex - 1) >= 0;
}

void CardState::Pop(int icon, int fromCode) const
{
    if (view)
        view->PopIcon(icon, fromCode);
}

// A card works without a view, which lets it be built and derived before anything draws it.
void CardState::Changed() const
{
    if (view)
        view->CardChanged();
}
