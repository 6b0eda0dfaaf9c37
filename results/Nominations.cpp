/*
 * Holds widget-free decisions for nominating: a two-step tap lock, searches for the next row to
 * act on, and the building and merging of nomination lists. AddNomination fills per-group lists
 * keyed by GroupKey, and Merge combines such a list with a saved one.
 */
#include "results/Nominations.h"

#include "model/Records.h"

#include <QSet>

namespace Nominations {
bool TapLock::Take()
{
    if (locked)
        return false;
    locked = true;
    // Starting unarmed makes the first tick only arm the lock and the second release it, so a tick
    // right after the tap cannot free it.
    armed = false;
    return true;
}

void TapLock::Tick()
{
    if (!locked)
        armed = false;
    else if (armed)
        Release();
    else
        armed = true;
}

int NextAfterRemoval(const std::vector<bool>& visible, int removedIndex)
{
    const int count = static_cast<int>(visible.size());
    if (count == 0 || removedIndex < 0)
        return -1;
    for (int k = 0; k < count; ++k) {
        // The modulo also covers a removed last row: with 3 rows left and index 3, the search
        // starts at row 0.
        const int i = (removedIndex + k) % count;
        if (visible[static_cast<std::size_t>(i)])
            return i;
    }
    return -1;
}

int NextWithoutResult(const std::vector<float>& bests)
{
    for (std::size_t i = 0; i < bests.size(); ++i)
        if (bests[i] < 0.001f)
            return static_cast<int>(i);
    return -1;
}

QString GroupKey(const t_member_data& member)
{
    return member.ageGroup + member.gender;
}

void AddNomination(Groups& groups, const t_member_data& member, bool nominated)
{
    TQXFile::NominationList& group = groups[GroupKey(member)];
    if (group.Find(member.memberGuid))
        return;
    auto nomination = std::make_shared<t_nomination>();
    nomination->memberGuid = member.memberGuid;
    nomination->nominated = nominated;
    group.Add(nomination);
}

TQXFile::NominationList Merge(const TQXFile::NominationList& saved, const TQXFile::NominationList& ours)
{
    TQXFile::NominationList merged;
    QSet<QString> replaced;
    for (const auto& [key, entry] : saved) {
        if (!entry)
            continue;
        // Saved A, B, B, D with our B and C gives A, our B, D, C: the second saved B is dropped.
        const auto replacement = ours.Find(entry->memberGuid);
        if (!replacement) {
            merged.Add(entry);
            continue;
        }
        // Only the first of a member's saved lines counts when loaded; it takes this screen's choice.
        if (!replaced.contains(replacement->memberGuid)) {
            replaced.insert(replacement->memberGuid);
            merged.Add(replacement);
        }
    }
    for (const auto& [key, entry] : ours)
        if (entry && !replaced.contains(entry->memberGuid))
            merged.Add(entry);
    return merged;
}
} // namespace Nominations
