/*
 * Answers look-ups over the record lists in two ways. Where the list's own key is known, it is
 * passed to Find, sometimes joined from several fields; otherwise an index finds candidates by
 * hash and a comparison of the fields confirms them. The filters remove records for good, judging
 * by the current settings and the access list, so those must be filled in before a filter runs.
 */
#include "model/DataForm.h"

#include "platform/Clock.h"

TQXData* QXData = nullptr;

bool IsNoGuid(const QString& guid)
{
    return guid.isEmpty() || guid == QLatin1String(ZeroGuid);
}

namespace {
// These three functions must hash the same fields in the same order as the look-ups that use their
// index; otherwise a stored record and a search for it give different hashes and the record is not
// found.
std::uint32_t MemberIDHash(const t_member_data& m)
{
    return RecordIndex::ExactHash({ m.memberID });
}
std::uint32_t EventGroupHash(const t_event_guids& e)
{
    return RecordIndex::ExactHash({ e.eventType, e.heatType, e.gender, e.age });
}
std::uint32_t EntryMemberHash(const t_event_result_guids& r)
{
    return RecordIndex::ExactHash({ r.eventType, r.heattype, r.memberGuid });
}
} // namespace

TQXData::TQXData(QObject* parent)
    : QObject(parent)
    , membersByID(&MemberIDHash)
    , eventsByGroup(&EventGroupHash)
    , entriesByMember(&EntryMemberHash)
{
    setObjectName(QStringLiteral("Data"));
    userDataKeys.username = QStringLiteral("username");
    userDataKeys.centreGuid = QStringLiteral("centreGuid");
    userDataKeys.centreName = QStringLiteral("centreName");
    userDataKeys.clubAccessGuid = QStringLiteral("clubAccessGuid");
    userDataKeys.userEventAccess = QStringLiteral("userEventAccess");
    defaultSettings.current_date = Clock::Now();
    // Copied after the date is set, so both settings start with the same date. Only the current
    // settings then lose their selected events; the defaults keep theirs.
    currentSettings = defaultSettings;
    currentSettings.selected_events = QStringList();
}

QString TQXData::GetCentreGuid() const
{
    return currentSettings.current_guid;
}

bool TQXData::IsSuperUser() const
{
    // A part of the text is enough, in upper or lower case: a longer access level that contains
    // "superuser" counts too.
    return currentSettings.current_access_level.contains(QLatin1String("SuperUser"), Qt::CaseInsensitive);
}

bool TQXData::HasEventAccess(const QString& eventType, const QString& gender, const QString& ageGroup) const
{
    // The key puts the age group before the gender, unlike the parameters and unlike the key in
    // GetCR. Swapping them would look for a different key.
    return IsSuperUser() || userEventAccessList.Find(eventType + ageGroup + gender) != nullptr;
}

std::shared_ptr<t_member_data> TQXData::GetMember(const QString& memberGuid) const
{
    return memberList.Find(memberGuid);
}

std::shared_ptr<t_member_data> TQXData::GetMemberByID(const QString& memberID) const
{
    // An empty ID means no search, so a member stored without an ID is not returned for it.
    if (memberID.isEmpty())
        return nullptr;
    return membersByID.Find(memberList, RecordIndex::ExactHash({ memberID }),
        [&](const t_member_data& m) { return m.memberID == memberID; });
}

std::shared_ptr<t_member_data> TQXData::FindMember(const QString& search) const
{
    // An empty text is a prefix of every name and would match any member.
    if (search.isEmpty())
        return nullptr;
    bool ok = false;
    const int number = search.toInt(&ok);
    // A number is a member ID only; it is never looked for among the names.
    if (ok && number >= 0)
        return GetMemberByID(search);
    // The full name "first surname" is matched in its two parts: made anew for each of a centre's 20,000
    // members, it took most of a keystroke's look-up.
    const QStringView typed(search);
    return memberList.FindIf([&](const t_member_data& m) {
        const qsizetype first = m.firstname.size();
        // For "Anna Smith", "Ann" is tested against the first name alone. "Anna Sm" is longer than
        // the 4 letters of "Anna", so it needs "Anna", a space at index 4 and a surname starting
        // with "Sm". The length test comes first and keeps typed[first] and sliced(first + 1)
        // within the text.
        const bool fullName = typed.size() <= first
            ? m.firstname.startsWith(typed, Qt::CaseSensitive)
            : typed.first(first) == m.firstname && typed[first] == QLatin1Char(' ')
                && m.surname.startsWith(typed.sliced(first + 1), Qt::CaseSensitive);
        return fullName || m.surname.startsWith(typed, Qt::CaseSensitive);
    });
}

std::shared_ptr<t_pb_data> TQXData::GetPB(const QString& memberGuid, const QString& eventName) const
{
    return pbList.Find(memberGuid + eventName);
}

std::shared_ptr<t_cr_data> TQXData::GetCR(
    const QString& eventName, const QString& gender, const QString& age) const
{
    return crList.Find(eventName + gender + age);
}

std::shared_ptr<t_event_data> TQXData::GetEvent(const QString& shortName) const
{
    return eventList.Find(shortName);
}

std::shared_ptr<t_event_guids> TQXData::GetEventGuid(const QString& eventGuid) const
{
    return eventGuidList.Find(eventGuid);
}

std::shared_ptr<t_event_guids> TQXData::FindEventGuid(
    const QString& eventType, const QString& heatType, const QString& gender, const QString& age) const
{
    // Different groups can share a 32-bit hash, so the fields themselves are compared before a
    // record is accepted.
    return eventsByGroup.Find(eventGuidList, RecordIndex::ExactHash({ eventType, heatType, gender, age }),
        [&](const t_event_guids& e) {
            return e.eventType == eventType && e.heatType == heatType && e.gender == gender && e.age == age;
        });
}

std::shared_ptr<t_event_result_guids> TQXData::FindEventResult(
    const QString& eventType, const QString& heatType, const QString& memberGuid) const
{
    return entriesByMember.Find(eventResultList, RecordIndex::ExactHash({ eventType, heatType, memberGuid }),
        [&](const t_event_result_guids& r) {
            return r.eventType == eventType && r.heattype == heatType && r.memberGuid == memberGuid;
        });
}

bool TQXData::IsOfSchool(const t_member_data& member, const QString& school)
{
    // Without a chosen school every member belongs.
    return member.SchoolGuid == school || IsNoGuid(school);
}

void TQXData::FilterMembersBySchool()
{
    const QString school = currentSettings.current_school_guid;
    if (IsNoGuid(school))
        return;
    memberList.RemoveIf([&](const t_member_data& m) { return !IsOfSchool(m, school); });
}

void TQXData::FilterEventGuidsByAccess()
{
    if (IsSuperUser())
        return;
    // With an empty access list this removes every event for an ordinary user.
    eventGuidList.RemoveIf(
        [&](const t_event_guids& e) { return !HasEventAccess(e.eventType, e.gender, e.age); });
}

void TQXData::ClearLists()
{
    eventList.Clear();
    memberList.Clear();
    crList.Clear();
    pbList.Clear();
    eventGuidList.Clear();
    eventResultList.Clear();
    eventResultDownloadList.Clear();
    userDataList.Clear();
    userEventAccessList.Clear();
}
