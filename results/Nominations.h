#pragma once
#include "storage/FileForm.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class t_member_data;

// The results screen's nomination moves that need no widgets: the lock against a second tap on the
// Denominated list, where the keypad goes after its row was taken out, which row "Nominate all" takes out
// next, and the nomination files that copying the screen's choice writes.
namespace Nominations {
// Set by a tap, cleared when the line's move ends or by the release timer: a lock left set is released by
// the second tick after it was set, 500 to 1000 ms later.
class TapLock {
public:
    // False while locked (the tap is dropped); otherwise locks and returns true.
    bool Take();
    void Release() { locked = armed = false; }
    // The release timer's tick.
    void Tick();
    bool Locked() const { return locked; }

private:
    bool locked = false;
    bool armed = false;
};

// The next visible row at or after `removedIndex` in a list that a row has just left (so the row that
// followed it now stands there), going round at most once; -1 when none is visible.
int NextAfterRemoval(const std::vector<bool>& visible, int removedIndex);

// "Nominate all" on the Nominated tab takes out the first row whose best value is below 0.001 (no valid
// result, whatever its status); -1 when there is none left.
int NextWithoutResult(const std::vector<float>& bests);

// The saved nominations of each age group and gender (the group key is `ageGroup` + `gender`).
using Groups = QMap<QString, TQXFile::NominationList>;
QString GroupKey(const t_member_data& member);
// Adds the member's flag to its group unless the group has an entry for the member already.
void AddNomination(Groups& groups, const t_member_data& member, bool nominated);
// The group file's new content: the saved entries in their order, each of a member this screen has
// replaced by this screen's entry, then this screen's entries that were not saved before. Members of the
// group from other heats or divisions keep their saved choice.
TQXFile::NominationList Merge(const TQXFile::NominationList& saved, const TQXFile::NominationList& ours);
} // namespace Nominations
