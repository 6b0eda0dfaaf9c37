/*
 * Ranks the rows of one event and handles the input that breaks simple high-jump ties.
 * RecomputePlaces groups the rows with a valid result, compares each pair in a group by the rule
 * of the event's kind, and turns the number of rows ahead of each into its place. Its tie list
 * feeds TieRows, whose choices are checked by TieInputComplete and written back by ApplyTieInput.
 * That last step assigns no places, so RecomputePlaces has to run again for the input to count.
 */
#include "results/Placing.h"

#include "model/DataForm.h"
#include "model/ResultValue.h"
#include "results/CardState.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <utility>

namespace {
// Tolerance for comparing floats; a simple high-jump attempt or tie-break number below it counts
// as not entered.
constexpr float Threshold = 0.001f;

enum class Order { AFirst, BFirst, Equal };

enum class Kind { SimpleHJ, AttemptsHJ, Other };

// The outcome of comparing two rows of one group, with what the comparison found on the way.
struct PairResult {
    Order order = Order::Equal;
    // Set only when a countback decided the pair; null if the bests differed, the pair is equal or
    // one row ran out of results.
    CardState* countbackLoser = nullptr;
    bool tied = false;
    bool needsInput = false;
};

// Compares height first (higher wins), then the attempt number in field 0 and the tie-break number
// in field 2, where the lower number wins.
PairResult CompareSimpleHJ(CardState& a, CardState& b)
{
    PairResult r;
    const float ha = a.bestValue;
    const float hb = b.bestValue;
    if (hb >= ha + Threshold) {
        r.order = Order::BFirst;
        return r;
    }
    if (hb <= ha - Threshold) {
        r.order = Order::AFirst;
        return r;
    }
    // Marked as soon as the heights agree, even if the attempts below separate the rows, so both
    // still appear in the tie list.
    r.tied = true;
    const float attemptA = a.result->fieldResultFloat(0);
    const float attemptB = b.result->fieldResultFloat(0);
    // Checked before the attempts are compared, because a missing one reads as 0 and would
    // otherwise decide the order without being reported.
    if (attemptA < Threshold || attemptB < Threshold)
        r.needsInput = true;
    if (attemptA > attemptB + Threshold) {
        r.order = Order::BFirst;
        return r;
    }
    if (attemptA < attemptB - Threshold) {
        r.order = Order::AFirst;
        return r;
    }
    const float overallA = a.result->fieldResultFloat(2);
    const float overallB = b.result->fieldResultFloat(2);
    if (overallA > overallB + Threshold)
        r.order = Order::BFirst;
    else if (overallB > overallA + Threshold)
        r.order = Order::AFirst;
    // Equal attempts stay a tie the official has to break until the tie-break numbers differ.
    if (overallA < Threshold || overallB < Threshold || r.order == Order::Equal)
        r.needsInput = true;
    return r;
}

PairResult CompareAttemptsHJ(CardState& a, CardState& b)
{
    PairResult r;
    const int ca = a.result->hjBestActualOverallResult();
    const int cb = b.result->hjBestActualOverallResult();
    if (ca < cb) {
        r.order = Order::BFirst;
        return r;
    }
    // With the lower case gone, a negative value here that is not greater means both are equal and
    // negative: there is no height to count back from, so the pair stays equal.
    if (ca > cb || ca < 0) {
        r.order = ca > cb ? Order::AFirst : Order::Equal;
        return r;
    }
    // Countback from the highest cleared height down: the earlier clearance wins; a pass (no clearing
    // attempt, -1) counts as the best attempt of all.
    for (int h = ca; h >= 0; --h) {
        const int xa = a.GetHJClearedAttempt(h, -1);
        const int xb = b.GetHJClearedAttempt(h, -1);
        if (xb < xa) {
            r.order = Order::BFirst;
            r.countbackLoser = &a;
            return r;
        }
        if (xa < xb) {
            r.order = Order::AFirst;
            r.countbackLoser = &b;
            return r;
        }
    }
    return r;
}

// `up` means a larger value is better, as for distances; otherwise the smaller one wins, as for
// times.
PairResult CompareOther(CardState& a, CardState& b, bool up, bool countBack)
{
    PairResult r;
    const float ba = a.bestValue;
    const float bb = b.bestValue;
    if (countBack && bb - Threshold < ba && ba < bb + Threshold) {
        // Walks down from each row's best result one index at a time, so it ends at the latest
        // when an index falls below 0. With `up`, equal bests of 5.00 and next results of 4.80 and
        // 4.70 put a first and make b the countback loser. Two rows that run out at the same step
        // stay equal.
        for (int step = 1;; ++step) {
            const int ia = a.BestResultIndex() - step;
            const int ib = b.BestResultIndex() - step;
            if (ia < 0 || ib < 0) {
                // Fewer valid results lose the order, but nobody loses a countback by running out.
                if (ia < 0 && ib >= 0)
                    r.order = Order::BFirst;
                else if (ib < 0 && ia >= 0)
                    r.order = Order::AFirst;
                return r;
            }
            const float va = a.BestResultByIndexFloat(ia);
            const float vb = b.BestResultByIndexFloat(ib);
            const bool aWorse = up ? va < vb - Threshold : va > vb + Threshold;
            const bool bWorse = up ? va > vb + Threshold : va < vb - Threshold;
            if (aWorse) {
                r.order = Order::BFirst;
                r.countbackLoser = &a;
                return r;
            }
            if (bWorse) {
                r.order = Order::AFirst;
                r.countbackLoser = &b;
                return r;
            }
        }
    }
    // Without `up`, 12.50 against 12.30 puts b first. Bests within the tolerance leave the order
    // equal.
    const bool bBetter = up ? ba < bb - Threshold : bb + Threshold < ba;
    const bool aBetter = up ? bb < ba - Threshold : ba + Threshold < bb;
    if (bBetter)
        r.order = Order::BFirst;
    else if (aBetter)
        r.order = Order::AFirst;
    return r;
}

struct GroupRow {
    CardState* row;
    QString key;
};
} // namespace

PlacingOptions PlacingOptions::FromSettings()
{
    // The defaults, both rules off, stand when there is no data form.
    PlacingOptions options;
    if (QXData) {
        options.simpleHJ = QXData->currentSettings.simpleHJ;
        options.fieldCountBack = QXData->currentSettings.fieldCountBack;
    }
    return options;
}

QString Placing::GroupKey(const CardState& row)
{
    // Rows without a member share the empty key and are ranked together.
    return row.member ? row.member->ageGroup + row.member->gender : QString();
}

PlacingOutcome Placing::RecomputePlaces(const std::vector<CardState*>& rows,
    const std::vector<CardState*>& denominated, const PlacingOptions& options)
{
    PlacingOutcome outcome;
    // The first row decides kind and direction for the whole computation, so all rows must belong
    // to one event. Denominated rows get no place here.
    const CardState* first
        = !rows.empty() ? rows.front() : (!denominated.empty() ? denominated.front() : nullptr);
    if (!first)
        return outcome;
    outcome.isHJ = first->isHJ;
    const bool up = first->eventData && IsImprovementUp(first->eventData->improvement);
    const Kind kind = !first->isHJ ? Kind::Other : (options.simpleHJ ? Kind::SimpleHJ : Kind::AttemptsHJ);

    std::map<QString, std::vector<GroupRow>> groups;
    for (CardState* row : rows) {
        // Reset before the comparisons, which only ever add to it; otherwise losses would pile up
        // from one computation to the next.
        row->countbackAdjust = 0;
        const QString placeResult = row->PlaceResult();
        // Such a row gets place 0 and joins no group, so it neither pushes others down nor enters
        // a tie.
        if (placeResult.isEmpty() || row->Status() != QLatin1String("OK")) {
            row->SetPlace(0);
            continue;
        }
        // This text decides below whether neighbouring rows share a place.
        groups[GroupKey(*row)].push_back({ row, kind == Kind::SimpleHJ ? row->OverallText() : placeResult });
    }

    // Kept across groups, so a row tied with several others enters the tie list once.
    std::set<const CardState*> tied;
    for (auto& [groupKey, members] : groups) {
        const std::size_t n = members.size();
        // mustPrecede[i]: how many rows of the group come before row i.
        std::vector<int> mustPrecede(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                CardState& a = *members[i].row;
                CardState& b = *members[j].row;
                PairResult r;
                switch (kind) {
                case Kind::SimpleHJ:
                    r = CompareSimpleHJ(a, b);
                    break;
                case Kind::AttemptsHJ:
                    r = CompareAttemptsHJ(a, b);
                    break;
                case Kind::Other:
                    r = CompareOther(a, b, up, options.fieldCountBack);
                    break;
                }
                if (r.order == Order::AFirst)
                    ++mustPrecede[j];
                else if (r.order == Order::BFirst)
                    ++mustPrecede[i];
                // Each pair is compared once, so a loser gains exactly one per row it loses to.
                if (r.countbackLoser)
                    ++r.countbackLoser->countbackAdjust;
                if (r.tied) {
                    for (CardState* row : { &a, &b })
                        if (tied.insert(row).second)
                            outcome.tieList.push_back(row);
                }
                outcome.tieNeedsInput = outcome.tieNeedsInput || r.needsInput;
            }

        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        // Sorting by counts instead of by the pair comparison matters because equality within a
        // tolerance is not transitive: 1.0000 and 1.0016 both equal 1.0008 but not each other,
        // which a sort comparator must not do. Equal counts keep the order of the rows.
        std::stable_sort(order.begin(), order.end(),
            [&mustPrecede](std::size_t x, std::size_t y) { return mustPrecede[x] < mustPrecede[y]; });

        int place = 0;
        for (std::size_t pos = 0; pos < n; ++pos) {
            const GroupRow& current = members[order[pos]];
            // Shared places leave a gap after them: keys X, Y, Y, Z get places 1, 2, 2, 4.
            if (pos == 0 || current.key != members[order[pos - 1]].key)
                place = static_cast<int>(pos) + 1;
            current.row->SetPlace(place);
        }
    }
    return outcome;
}

// Cuts halfway between whole numbers, so a slightly inexact 1.9999 still gives 2; anything above
// 2.5 gives 3.
int Placing::AttemptFromValue(float value)
{
    if (value > 2.5f)
        return 3;
    if (value > 1.5f)
        return 2;
    if (value > 0.5f)
        return 1;
    return 0;
}

std::vector<TieChoice> Placing::TieRows(const std::vector<CardState*>& tieList)
{
    // A tie is between rows of one group at one height; athletes of another group sharing the height are
    // in a block of their own.
    std::map<std::pair<QString, QString>, int> tiePlaces;
    std::vector<TieChoice> choices;
    for (CardState* row : tieList) {
        if (!row)
            continue;
        TieChoice choice;
        choice.row = row;
        choice.groupKey = GroupKey(*row);
        choice.heightText = row->BestResult();
        choice.attempt = AttemptFromValue(row->result->fieldResultFloat(0));
        const float overall = row->result->fieldResultFloat(2);
        // The small addition keeps the truncation from turning 1.9999 into 1.
        choice.overall = overall > 0 ? static_cast<int>(overall + 0.01f) : 0;
        const auto blockKey = std::make_pair(choice.groupKey, choice.heightText);
        const auto found = tiePlaces.find(blockKey);
        if (found == tiePlaces.end())
            tiePlaces.emplace(blockKey, row->Place());
        else
            found->second = std::min(found->second, row->Place());
        choices.push_back(std::move(choice));
    }
    // Needs a second pass, since a block's smallest place is known only after its last row was
    // seen.
    for (TieChoice& choice : choices)
        choice.tiePlace = tiePlaces[{ choice.groupKey, choice.heightText }];
    // Blocks of different groups can have the same tie place; the stable sort leaves them in
    // tie-list order.
    std::stable_sort(choices.begin(), choices.end(),
        [](const TieChoice& x, const TieChoice& y) { return x.tiePlace < y.tiePlace; });
    return choices;
}

// Goes through all choices without stopping at the first gap, so that the marks cover every line.
bool Placing::TieInputComplete(const std::vector<TieChoice>& choices, std::vector<TieMarks>* marks)
{
    std::vector<TieMarks> found(choices.size());
    bool complete = true;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].attempt <= 0) {
            found[i].attemptsMissing = true;
            complete = false;
            continue;
        }
        for (std::size_t j = i + 1; j < choices.size(); ++j) {
            if (choices[j].heightText != choices[i].heightText || choices[j].groupKey != choices[i].groupKey
                || choices[j].attempt != choices[i].attempt)
                continue;
            // With attempts 1, 2, 2 in one block, only the last two lines need a tie-break number.
            // Equal numbers pass this check, but the next RecomputePlaces still reports that tie
            // as needing input.
            for (std::size_t x : { i, j }) {
                found[x].overallShown = true;
                found[x].overallMissing = choices[x].overall <= 0;
                complete = complete && !found[x].overallMissing;
            }
        }
    }
    if (marks)
        *marks = std::move(found);
    return complete;
}

void Placing::ApplyTieInput(const std::vector<TieChoice>& choices)
{
    for (const TieChoice& choice : choices) {
        if (!choice.row)
            continue;
        t_result& result = *choice.row->result;
        const QString uom = result.uom();
        result.SetFieldResult(0, FormatResultValue(uom, static_cast<float>(choice.attempt)));
        // Reads back field 0 as just written, so the attempt has to be stored first; without one
        // the tie-break number is reset to 0.
        const float overall = result.fieldResultFloat(0) > 0.01f ? static_cast<float>(choice.overall) : 0.0f;
        result.SetFieldResult(2, FormatResultValue(uom, overall));
        // Called once both fields are set, so the card does not combine a new attempt with an old
        // tie-break number.
        choice.row->UpdateFieldOverall();
    }
}
