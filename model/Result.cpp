/*
 * Keeps field results and high-jump attempts as text and turns them into numbers on each read, so
 * no derived value is stored. The setters of a field text and of the status report a real change
 * to the audit log; the high-jump setters report nothing. The best value comes from the field
 * texts, and from the last cleared height only when those give nothing usable. The list of heights
 * starts with one entry and is never left empty: setting a height past its end extends it, and
 * putting a first attempt back to 0 can shorten it.
 */
#include "model/Result.h"

#include "model/AuditHook.h"
#include "model/ResultValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {
const QString NoThrow = QStringLiteral("No Throw");
const QString NoJump = QStringLiteral("No Jump");

// A whole text as a number, with a point as the decimal separator whatever the locale; 0 when it does not
// convert or is not finite.
float NumberOf(QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    float value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    // The whole text has to be used up, so "1.50m" gives 0 rather than 1.5, as do an empty text
    // and "inf".
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return 0;
    return value;
}

// Two decimals, zero-padded after any sign to at least `width` characters, as C's "%0<width>.02f".
std::string FixedTwo(double value, std::size_t width)
{
    char buffer[128];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text = ec == std::errc() ? std::string(buffer, ptr) : std::string("0.00");
    if (text.size() < width)
        text.insert(text[0] == '-' ? 1 : 0, width - text.size(), '0');
    return text;
}

bool AboveThreshold(float value)
{
    return static_cast<double>(value) > 0.001;
}
} // namespace

// A fresh height has only its first attempt open; the other two are not available yet, so it holds
// no mark.
t_hj_result::t_hj_result()
    : attempts { QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("-1") }
{
}

QString t_hj_result::attempt(int i) const
{
    return i >= 0 && i < AttemptCount ? attempts[i] : QString();
}

void t_hj_result::SetAttempt(int i, const QString& text)
{
    if (i >= 0 && i < AttemptCount)
        attempts[i] = text;
}

int t_hj_result::attemptInt(int i) const
{
    if (i < 0 || i >= AttemptCount)
        return -1;
    bool ok = false;
    const int code = attempts[i].toInt(&ok);
    return ok ? code : -1;
}

void t_hj_result::SetAttemptInt(int i, int code)
{
    SetAttempt(i, QString::number(code));
}

// Counts down so that the latest attempt wins: codes 2, 3, -1 give index 1.
int t_hj_result::best() const
{
    for (int i = AttemptCount - 1; i >= 0; --i)
        if (attemptInt(i) == 1 || attemptInt(i) == 3)
            return i;
    return -1;
}

bool t_hj_result::HasMark() const
{
    for (int i = 0; i < AttemptCount; ++i)
        if (attemptInt(i) != 0 && attemptInt(i) != -1)
            return true;
    return false;
}

int t_hj_result::bestActual() const
{
    for (int i = AttemptCount - 1; i >= 0; --i)
        if (attemptInt(i) == 1)
            return i;
    return -1;
}

t_result::t_result()
{
    // Keeps the first SetStatus out of the audit log: the status is still empty here, so "DNS"
    // would otherwise count as a change.
    loading = true;
    SetStatus(QStringLiteral("DNS"));
    fieldResults = QStringList(FieldResultCount, QStringLiteral("00.00"));
    ResetHeights();
    loading = false;
}

void t_result::SetStatus(const QString& value)
{
    if (!loading && value != status) {
        AuditChange change;
        change.action = AuditAction::EditStatus;
        change.eventType = eventType;
        change.membershipNumber = membershipNumber;
        change.oldText = status;
        change.newText = value;
        LogAuditChange(change);
    }
    status = value;
}

bool t_result::StatusForService() const
{
    return status != QLatin1String("DNS") || heldByService;
}

// Swaps only a text that exactly equals the other format's zero; "12.30" stays as it is. The list
// is written directly, so a change of unit makes no audit entry.
void t_result::SetUom(const QString& value)
{
    unit = value;
    const bool minutesSeconds = IsMinutesSeconds(unit);
    const QString from = minutesSeconds ? QStringLiteral("0.00") : QStringLiteral("0:00.00");
    const QString to = minutesSeconds ? QStringLiteral("0:00.00") : QStringLiteral("0.00");
    for (QString& text : fieldResults)
        if (text == from)
            text = to;
}

// A data member added to the class has to be added here by hand to be compared.
bool t_result::SameContent(const t_result& o) const
{
    // Texts that share their data are equal without a look at the characters.
    const auto same = [](const QString& a, const QString& b) {
        return a.size() == b.size()
            && (a.constData() == b.constData()
                || std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QChar)) == 0);
    };
    return same(eventResultGuid, o.eventResultGuid) && same(memberGuid, o.memberGuid)
        && same(membershipNumber, o.membershipNumber) && same(eventType, o.eventType)
        && same(eventGuid, o.eventGuid) && same(heattype, o.heattype) && same(isPB, o.isPB)
        && same(isCR, o.isCR) && same(improvement, o.improvement) && same(comments, o.comments)
        && same(status, o.status) && same(unit, o.unit) && Place == o.Place && loading == o.loading
        && nominated == o.nominated && uploaded == o.uploaded && alreadyUploaded == o.alreadyUploaded
        && isSimpleHJ == o.isSimpleHJ && heldByService == o.heldByService && fieldResults == o.fieldResults
        && heights == o.heights;
}

QString t_result::fieldResult(int i) const
{
    return i >= 0 && i < fieldResults.size() ? fieldResults[i] : QString();
}

// Stores the text first, then reports it unless loading or unchanged. From "00.00" to "12.30" is
// logged as NewResult, from "12.30" to "12.10" as EditResult.
void t_result::SetFieldResult(int i, const QString& text)
{
    if (i < 0 || i >= fieldResults.size())
        return;
    const QString old = fieldResults[i];
    fieldResults[i] = text;
    if (loading || text == old)
        return;
    AuditChange change;
    // An old text worth nothing (placeholder, foul, unreadable) means this is the first real value.
    change.action = ParseResultValue(old, unit) > 0 ? AuditAction::EditResult : AuditAction::NewResult;
    change.eventType = eventType;
    change.membershipNumber = membershipNumber;
    change.resultIndex = i;
    change.status = status;
    change.oldText = old;
    change.newText = text;
    // The new text is already in place, so this best value takes the change into account.
    change.bestResult = BestResult();
    LogAuditChange(change);
}

// A missing, empty or foul entry gives -1, while text that does not parse gives 0; BestResult
// shows neither.
float t_result::fieldResultFloat(int i) const
{
    if (i < 0 || i >= fieldResults.size())
        return -1;
    const QString& text = fieldResults[i];
    if (text.isEmpty() || text == NoThrow || text == NoJump)
        return -1;
    return ParseResultValue(text, unit);
}

void t_result::SetFieldResultFloat(int i, float value)
{
    if (i >= 0 && i < fieldResults.size())
        SetFieldResult(i, FormatResultValue(unit, value));
}

QString t_result::BestResult() const
{
    const float best = BestResultFloat();
    return AboveThreshold(best) ? FormatResultValue(unit, best) : QString();
}

// When lower is better, "No Throw", "12.50", "12.30" read as -1, 12.5, 12.3: the foul is taken
// first and then replaced, and a later foul cannot win because v must be above 0. With nothing
// usable the return can be 0 or -1, which is why BestResult checks the threshold before it
// formats.
float t_result::BestResultFloat() const
{
    float best = 0;
    if (isSimpleHJ) {
        best = fieldResultFloat(1);
    } else {
        const bool up = IsImprovementUp(improvement);
        for (int i = 0; i < fieldResults.size(); ++i) {
            const float v = fieldResultFloat(i);
            if (up) {
                if (v > best)
                    best = v;
            } else if (!AboveThreshold(best) || (v > 0 && v < best)) {
                // The first value is taken whatever its sign, so a later one can replace a foul or zero.
                best = v;
            }
        }
    }
    // The heights are a fallback: a usable field result wins even if a greater height was cleared.
    const int cleared = hjBestActualOverallResult();
    if (!AboveThreshold(best) && cleared >= 0)
        best = hjHeightFloat(cleared);
    return best;
}

QString t_result::hjHeight(int h) const
{
    return HasHeight(h) ? heights[h].text : QString();
}

// Adds fresh heights up to h: with one height, h = 3 adds three, and those in between have no
// text.
void t_result::SetHjHeight(int h, const QString& text)
{
    // Without this a negative h would never leave the loop, as HasHeight stays false however many
    // heights are added.
    if (h < 0)
        return;
    while (!HasHeight(h))
        heights.push_back(Height {});
    heights[h].text = text;
}

float t_result::hjHeightFloat(int h) const
{
    return HasHeight(h) ? NumberOf(heights[h].text) : 0;
}

void t_result::SetHjHeightFloat(int h, float metres)
{
    SetHjHeight(h, QString::fromStdString(FixedTwo(metres, 0)));
}

QString t_result::hjResult(int h, int a) const
{
    return HasHeight(h) ? heights[h].attempts.attempt(a) : QString();
}

// Creates no height, so SetHjHeight has to come first. Only a first attempt set back to 0 trims
// the later heights.
void t_result::SetHjResult(int h, int a, const QString& text)
{
    if (!HasHeight(h))
        return;
    heights[h].attempts.SetAttempt(a, text);
    if (a == 0 && text == QLatin1String("0"))
        TrimAfter(h);
}

int t_result::hjResultInt(int h, int a) const
{
    return HasHeight(h) ? heights[h].attempts.attemptInt(a) : -1;
}

void t_result::SetHjResultInt(int h, int a, int code)
{
    if (!HasHeight(h))
        return;
    heights[h].attempts.SetAttemptInt(a, code);
    if (a == 0 && code == 0)
        TrimAfter(h);
}

int t_result::hjBestResult(int h) const
{
    return HasHeight(h) ? heights[h].attempts.best() : -1;
}

int t_result::hjBestActualResult(int h) const
{
    return HasHeight(h) ? heights[h].attempts.bestActual() : -1;
}

// Goes by position in the list and does not compare the height texts, so the last cleared entry
// counts as the best.
int t_result::hjBestActualOverallResult() const
{
    for (int h = hjCount() - 1; h >= 0; --h)
        if (heights[h].attempts.bestActual() >= 0)
            return h;
    return -1;
}

// Beyond the first height, only the one just before h decides: it must have been cleared or
// passed.
bool t_result::hjParticipating(int h) const
{
    return h <= 0 || hjBestResult(h - 1) >= 0;
}

void t_result::CopyFieldResults(const t_result* source)
{
    if (!source)
        return;
    for (int i = 0; i < FieldResultCount; ++i)
        SetFieldResult(i, source->fieldResult(i));
}

void t_result::CopyHJResults(const t_result* source)
{
    // A copy onto itself is refused because ResetHeights would wipe the source before it is read.
    if (!source || source == this)
        return;
    // Starting from one fresh height makes the copy exact: no height of ours outlives it, and no trim
    // fires while the source's heights are written one by one.
    ResetHeights();
    for (int h = 0; h < source->hjCount(); ++h) {
        // The height has to exist before its attempts are written, as SetHjResult ignores a
        // missing one.
        SetHjHeight(h, source->hjHeight(h));
        for (int a = 0; a < t_hj_result::AttemptCount; ++a)
            SetHjResult(h, a, source->hjResult(h, a));
    }
}

// Resetting the first attempt at a height to "not yet jumped" discards the later heights that hold no mark.
// A correction that taps through "not yet jumped" (a cross turned into a clearance) must keep the heights
// jumped since, so the trim stops at the last height with a clearance, a failure or a pass.
void t_result::TrimAfter(int h)
{
    // With five heights, h = 0 and a failure at index 2, indexes 4 and 3 go and the loop stops, so
    // the unmarked height at index 1 stays too.
    while (hjCount() - 1 > h && !heights.back().attempts.HasMark())
        heights.pop_back();
}

void t_result::ResetHeights()
{
    heights.clear();
    heights.push_back(Height {});
}
