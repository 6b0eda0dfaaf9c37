#pragma once
#include "model/RecordList.h"
#include "model/Records.h"
#include "model/Settings.h"

#include <QObject>

// The single in-memory data store: one list per kind of record, their lookups, and the settings.
// It does no input or output itself. Lookups return a record or null and never raise.
class TQXData : public QObject {
    Q_OBJECT
public:
    explicit TQXData(QObject* parent = nullptr);

    QString GetCentreGuid() const;
    bool IsSuperUser() const;
    bool HasEventAccess(const QString& eventType, const QString& gender, const QString& ageGroup) const;

    std::shared_ptr<t_member_data> GetMember(const QString& memberGuid) const;
    std::shared_ptr<t_member_data> GetMemberByID(const QString& memberID) const;
    std::shared_ptr<t_member_data> FindMember(const QString& search) const;
    std::shared_ptr<t_pb_data> GetPB(const QString& memberGuid, const QString& eventName) const;
    std::shared_ptr<t_cr_data> GetCR(
        const QString& eventName, const QString& gender, const QString& age) const;
    std::shared_ptr<t_event_data> GetEvent(const QString& shortName) const;
    std::shared_ptr<t_event_guids> GetEventGuid(const QString& eventGuid) const;
    std::shared_ptr<t_event_guids> FindEventGuid(
        const QString& eventType, const QString& heatType, const QString& gender, const QString& age) const;
    std::shared_ptr<t_event_result_guids> FindEventResult(
        const QString& eventType, const QString& heatType, const QString& memberGuid) const;

    // Keeps the members of the current school, when one is set.
    void FilterMembersBySchool();
    static bool IsOfSchool(const t_member_data& member, const QString& school);
    void FilterEventGuidsByAccess();
    // Empties every list but the favourite events; records held elsewhere stay valid.
    void ClearLists();

    RecordList<t_event_data> eventList;
    RecordList<t_member_data> memberList;
    RecordList<t_cr_data> crList;
    RecordList<t_pb_data> pbList;
    RecordList<t_event_guids> eventGuidList;
    RecordList<t_event_result_guids> eventResultList;
    RecordList<t_event_result_guids> eventResultDownloadList;
    RecordList<t_user_data> userDataList;
    RecordList<t_user_event_access> userEventAccessList;
    RecordList<t_event_data> favouriteEventList;

    s_settings currentSettings;
    s_settings defaultSettings;
    // JSON names of the user record's fields; userEventAccess names the nested access array.
    t_user_data userDataKeys;

Q_SIGNALS:
    // The member's portrait picture was replaced (a download arrived); cards and rows showing it repaint.
    void PortraitChanged(const t_member_data* member);

private:
    // The look-ups by fields rather than by key, each from an index that follows its list.
    FieldIndex<t_member_data> membersByID;
    FieldIndex<t_event_guids> eventsByGroup;
    FieldIndex<t_event_result_guids> entriesByMember;
};

extern TQXData* QXData;

// A GUID that is empty or all zeros means "none".
bool IsNoGuid(const QString& guid);
inline constexpr const char* ZeroGuid = "00000000-0000-0000-0000-000000000000";
