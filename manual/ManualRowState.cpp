#include "manual/ManualRowState.h"

#include "manual/ResultShape.h"
#include "manual/StatusQuestions.h"
#include "model/DataForm.h"
#include "model/ResultValue.h"
#include "model/UtilitiesForm.h"
#include "platform/Prompts.h"
#include "results/Keypad.h"
#include "storage/FileForm.h"

#include <utility>
#include <vector>

namespace {
const QString DNS = QStringLiteral("DNS");
const QString OK = QStringLiteral("OK");

bool HoldsValue(float v)
{
    return v > 0.001;
}
} // namespace

ManualRowState::ManualRowState(std::shared_ptr<t_event_data> event, const QString& heat)
    : eventData(std::move(event))
    , heatName(heat.isEmpty() ? QStringLiteral("Heat") : heat)
    , member(std::make_shared<t_member_data>())
    , result(std::make_unique<t_result>())
    , status(DNS)
{
    Q_ASSERT(eventData);
    isHighJump = TUtilities::IsHighJumpEvent(eventData->shortName);
    texts.fill(ResultShape::Empty(MinutesSeconds()));
    LoadResult();
}

const QStringList& ManualRowState::StatusItems()
{
    static const QStringList items { DNS, QStringLiteral("OK"), QStringLiteral("DNF"), QStringLiteral("DSQ"),
        QStringLiteral("No Throw"), QStringLiteral("No Jump"), QStringLiteral("Participate") };
    return items;
}

bool ManualRowState::MinutesSeconds() const
{
    return IsMinutesSeconds(eventData->unitOfMeasure);
}

int ManualRowState::ResultCount() const
{
    return eventData->eventTypeCategory == QLatin1String("running") || isHighJump ? 1 : MaxResults;
}

QString ManualRowState::DisplayForm(const t_member_data& m)
{
    if (!m.firstname.isEmpty() && !m.surname.isEmpty())
        return m.memberID + QStringLiteral(" - ") + m.firstname + QLatin1Char(' ') + m.surname;
    if (!m.firstname.isEmpty())
        return m.memberID + QStringLiteral(" - ") + m.firstname;
    return m.memberID;
}

QString ManualRowState::CurrentPBText() const
{
    return pbRecord ? QStringLiteral("PB: ") + pbRecord->resultValue : QStringLiteral("PB: None");
}

MemberCompletion ManualRowState::MemberTyped(const QString& text, int caret)
{
    MemberCompletion completion { text, caret, 0 };
    if (updatingMember)
        return completion;
    updatingMember = true;
    std::shared_ptr<t_member_data> found = QXData ? QXData->FindMember(text) : nullptr;
    if (!found) {
        // A text that names nobody still makes a member: a number typed for someone not in the list.
        found = std::make_shared<t_member_data>();
        found->memberID = text;
    }
    const bool changed = found != member;
    member = found;

    const int n = static_cast<int>(text.size());
    if (!completionBlocked && caret >= n - 1) {
        const QString fullName = member->firstname + QLatin1Char(' ') + member->surname;
        const std::pair<QString, QString> candidates[] = {
            { member->memberID, DisplayForm(*member) },
            { member->firstname, fullName },
            { member->surname, member->surname + QStringLiteral(", ") + member->firstname },
            { fullName, fullName },
        };
        for (const auto& [candidate, completed] : candidates)
            if (candidate.startsWith(text, Qt::CaseSensitive)) {
                completion = { completed, n, static_cast<int>(completed.size()) - n };
                break;
            }
    }
    // Another keystroke naming the same member keeps the row's record, and with it a tap on the trophy.
    if (changed)
        LoadResult();
    updatingMember = false;
    return completion;
}

QString ManualRowState::MemberLeft()
{
    LogTypedChanges();
    return DisplayForm(*member);
}

std::shared_ptr<const t_result> ManualRowState::FindStored() const
{
    if (!QXFile || member->memberGuid.isEmpty())
        return nullptr;
    const auto group
        = QXFile->LoadEventResults(eventData->shortName, heatName, member->ageGroup, member->gender);
    std::vector<const t_result*> results;
    results.reserve(group->Count());
    for (const auto& entry : *group)
        results.push_back(entry.second.get());
    const t_result* stored = CardState::FindStoredResult(results, member->memberGuid, heatName);
    // The list may be the file store's cache: the row copies from it and never writes into it.
    return stored ? std::shared_ptr<const t_result>(group, stored) : nullptr;
}

void ManualRowState::LoadResult()
{
    // What the previous member's stored result put in the row goes first; what was typed stays.
    for (int i = 0; i < MaxResults; ++i)
        if (!typed[i])
            texts[i] = ResultShape::Empty(MinutesSeconds());
    if (statusOrigin == StatusOrigin::Stored) {
        status = DNS;
        statusOrigin = StatusOrigin::Default;
    }
    if (!commentTyped)
        comment.clear();

    const auto stored = FindStored();
    if (stored && !AnyValue()) {
        for (int i = 0; i < ResultCount(); ++i) {
            // A foul cannot be typed into the shape; it stays in the record and the edit shows nothing.
            const float v = stored->fieldResultFloat(SlotOf(i));
            texts[i] = HoldsValue(v)
                ? ResultShape::Shape(FormatResultValue(eventData->unitOfMeasure, v), MinutesSeconds())
                : ResultShape::Empty(MinutesSeconds());
        }
        if (statusOrigin != StatusOrigin::Chosen) {
            status = stored->Status();
            statusOrigin = StatusOrigin::Stored;
        }
    }
    if (stored && !commentTyped)
        comment = stored->comments;
    if (AnyValue() && status == DNS)
        status = QStringLiteral("OK");
    if (status == QLatin1String("OK") && statusOrigin == StatusOrigin::Default)
        statusOrigin = StatusOrigin::Automatic;

    // The rebuild repeats what the row already shows: none of it is a change by the official to log.
    auto fresh = std::make_unique<t_result>();
    fresh->loading = true;
    fresh->SetUom(eventData->unitOfMeasure);
    if (stored) {
        fresh->eventGuid = stored->eventGuid;
        fresh->eventResultGuid = stored->eventResultGuid;
        fresh->isCR = stored->isCR;
        fresh->alreadyUploaded = stored->alreadyUploaded;
        fresh->heldByService = stored->heldByService;
        fresh->Place = stored->Place;
        fresh->CopyFieldResults(stored.get());
        fresh->CopyHJResults(stored.get());
    } else {
        fresh->isCR = QStringLiteral("NO");
        fresh->Place = place;
    }
    if (fresh->eventGuid.isEmpty())
        fresh->eventGuid = eventData->eventTypeGuid;
    fresh->membershipNumber = member->memberID;
    fresh->memberGuid = member->memberGuid;
    fresh->eventType = eventData->shortName;
    fresh->heattype = heatName;
    fresh->nominated = true;
    fresh->isSimpleHJ = isHighJump;
    fresh->improvement = eventData->improvement;
    fresh->isPB = QStringLiteral("NO");
    fresh->comments = comment;
    fresh->SetStatus(status);
    for (int i = 0; i < ResultCount(); ++i)
        StoreSlot(*fresh, i);
    bool unchanged = stored && stored->uploaded && fresh->Status() == stored->Status();
    for (int s = 0; unchanged && s < t_result::FieldResultCount; ++s)
        unchanged = fresh->fieldResultFloat(s) == stored->fieldResultFloat(s);
    fresh->uploaded = unchanged;
    fresh->loading = false;
    result = std::move(fresh);
    KeepLoggedState();
    // Values typed before this member was named change this member's result: the log hears of them, against
    // what the record held before them, when the member edit is left.
    bool carried = false;
    for (int i = 0; i < ResultCount(); ++i)
        if (typed[static_cast<size_t>(i)] && HoldsValue(Result(i))) {
            const int slot = SlotOf(i);
            loggedTexts[static_cast<size_t>(slot)]
                = stored ? stored->fieldResult(slot) : t_result().fieldResult(slot);
            carried = true;
        }
    if (carried)
        loggedStatus = stored ? stored->Status() : DNS;

    pbRecord = QXData ? QXData->GetPB(member->memberGuid, eventData->shortName) : nullptr;
    crRecord = QXData ? QXData->GetCR(eventData->shortName, member->gender, member->ageGroup) : nullptr;
    UpdateBadges();
    Changed();
}

bool ManualRowState::AnyValue() const
{
    for (int i = 0; i < ResultCount(); ++i)
        if (HoldsValue(Result(i)))
            return true;
    return false;
}

void ManualRowState::StoreSlot(t_result& record, int edit) const
{
    const int slot = SlotOf(edit);
    const float v = Result(edit);
    // An empty edit never turns a stored foul into a zero.
    if (!HoldsValue(v) && record.fieldResultFloat(slot) < -0.99)
        return;
    const float old = record.fieldResultFloat(slot);
    record.SetFieldResult(slot, FormatResultValue(record.uom(), v));
    if (record.fieldResultFloat(slot) != old)
        record.uploaded = false;
}

QString ManualRowState::ResultText(int edit) const
{
    return edit >= 0 && edit < ResultCount() ? texts[edit] : QString();
}

QString ManualRowState::ResultTyped(int edit, const QString& text)
{
    if (edit < 0 || edit >= ResultCount())
        return {};
    if (typedOnDNF != edit && status == QLatin1String("DNF")) {
        typedOnDNF = edit;
        textBeforeDNFTyping = texts[edit];
    }
    texts[edit] = ResultShape::Shape(text, MinutesSeconds());
    typed[edit] = true;
    // Each keystroke reaches the record; the audit log hears of the change when the edit is left.
    result->loading = true;
    StoreSlot(*result, edit);
    if (AnyValue() && status == DNS)
        SetStatus(QStringLiteral("OK"),
            statusOrigin == StatusOrigin::Stored ? StatusOrigin::Stored : StatusOrigin::Automatic);
    result->loading = false;
    Changed();
    return texts[edit];
}

void ManualRowState::ResultLeft()
{
    const int edit = std::exchange(typedOnDNF, -1);
    if (edit >= 0 && StatusQuestions::AsksFinish(status, HoldsValue(Result(edit)))) {
        if (Prompts::Ask(Keypad::RecordFinishText(FirstName(), texts[edit])) == PromptButton::Yes) {
            SetStatus(OK, StatusOrigin::Chosen);
        } else {
            texts[edit] = textBeforeDNFTyping;
            result->loading = true;
            StoreSlot(*result, edit);
            result->loading = false;
            Changed();
        }
    }
    LogTypedChanges();
    UpdateBadges();
}

void ManualRowState::KeepLoggedState()
{
    for (int slot = 0; slot < t_result::FieldResultCount; ++slot)
        loggedTexts[static_cast<size_t>(slot)] = result->fieldResult(slot);
    loggedStatus = result->Status();
}

void ManualRowState::LogTypedChanges()
{
    // A row that names nobody has no result to log yet; naming the member logs what was typed.
    if (member->memberID.isEmpty())
        return;
    // Put back what was last logged without a word, then write what the row now holds through the
    // logging setters: one line per changed value, old against new, then the status it brought, in the
    // order a results-screen card logs them.
    std::array<QString, t_result::FieldResultCount> now;
    for (int slot = 0; slot < t_result::FieldResultCount; ++slot)
        now[static_cast<size_t>(slot)] = result->fieldResult(slot);
    const QString nowStatus = result->Status();
    result->loading = true;
    result->SetStatus(loggedStatus);
    for (int slot = 0; slot < t_result::FieldResultCount; ++slot)
        result->SetFieldResult(slot, loggedTexts[static_cast<size_t>(slot)]);
    result->loading = false;
    for (int slot = 0; slot < t_result::FieldResultCount; ++slot)
        result->SetFieldResult(slot, now[static_cast<size_t>(slot)]);
    result->SetStatus(nowStatus);
    KeepLoggedState();
}

float ManualRowState::Result(int i) const
{
    if (i < 0 || i >= ResultCount())
        return 0;
    return ParseResultValue(texts[i], eventData->unitOfMeasure);
}

int ManualRowState::BestIndex() const
{
    const bool up = IsImprovementUp(eventData->improvement);
    int best = -1;
    for (int i = 0; i < ResultCount(); ++i) {
        const float v = Result(i);
        if (v < 0.001f)
            continue;
        if (best < 0 || (up ? v > Result(best) : v < Result(best)))
            best = i;
    }
    return best;
}

float ManualRowState::BestResult() const
{
    const int best = BestIndex();
    return best >= 0 ? Result(best) : 0;
}

QString ManualRowState::BestResultStr() const
{
    const int best = BestIndex();
    return texts[best >= 0 ? best : ResultCount() - 1];
}

void ManualRowState::SetPlace(int value)
{
    place = value;
    if (result->Place != value)
        result->uploaded = false;
    result->Place = value;
    Changed();
}

void ManualRowState::SetStatus(const QString& value, StatusOrigin origin)
{
    status = value;
    statusOrigin = origin;
    if (result->Status() != value) {
        result->SetStatus(value);
        result->uploaded = false;
    }
    Changed();
}

QString ManualRowState::FirstName() const
{
    return member->firstname.isEmpty() ? member->memberID : member->firstname;
}

void ManualRowState::StatusChosen(const QString& value)
{
    if (value == status)
        return;
    if (StatusQuestions::AsksBeforeDNS(value, AnyValue())
        && Prompts::Ask(Keypad::ClearForDidNotStartText(FirstName())) != PromptButton::Yes) {
        Changed();
        return;
    }
    // A value typed and not yet left is logged first, so that the choice reads against it.
    LogTypedChanges();
    if (value == DNS) {
        // Did Not Start holds no result: every value goes, a foul too, each change logged.
        const QString empty = FormatResultValue(result->uom(), 0);
        for (int i = 0; i < ResultCount(); ++i) {
            texts[i] = ResultShape::Empty(MinutesSeconds());
            if (result->fieldResult(SlotOf(i)) != empty) {
                result->SetFieldResult(SlotOf(i), empty);
                result->uploaded = false;
            }
        }
        typedOnDNF = -1;
    }
    SetStatus(value, StatusOrigin::Chosen);
    KeepLoggedState();
    UpdateBadges();
}

void ManualRowState::CommentTyped(const QString& text)
{
    comment = text;
    commentTyped = !text.isEmpty();
    result->comments = text;
}

void ManualRowState::StoreEditedResults()
{
    if (!result->uploaded)
        return;
    for (int i = 0; i < ResultCount(); ++i)
        StoreSlot(*result, i);
}

void ManualRowState::UpdateBadges()
{
    BadgeDecision::For(BadgeDecision::Counts(status) ? BestResult() : 0.0F, pbRecord.get(), crRecord.get(),
        eventData->improvement)
        .Apply(*result, pbVisible, crVisible, view);
}

bool ManualRowState::CRTapped()
{
    const bool confirmed = ToggleCRConfirmation(result->isCR);
    // The flag is uploaded with the result.
    result->uploaded = false;
    Changed();
    return confirmed;
}

void ManualRowState::Changed() const
{
    if (view)
        view->CardChanged();
}
