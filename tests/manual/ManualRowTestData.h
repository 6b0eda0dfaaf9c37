#pragma once
#include "model/DataForm.h"
#include "model/ResultValue.h"
#include "storage/FileForm.h"
#include "tests/results/CardTestData.h"

#include <memory>

// Members, events and stored results that manual rows are named and filled from.
namespace ManualRowTestData {
inline const QString Heat = QStringLiteral("Final");

// The events of CardTestData, and "Timed Laps": three results, minutes and seconds, smaller better.
inline void AddEvents()
{
    CardTestData::AddEvents();
    auto event = std::make_shared<t_event_data>();
    event->shortName = QStringLiteral("Timed Laps");
    event->unitOfMeasure = QStringLiteral("m.s");
    event->eventTypeCategory = QStringLiteral("timed");
    event->improvement = QStringLiteral("Down");
    event->eventTypeGuid = QStringLiteral("type-laps");
    QXData->eventList.Add(event);
}

// Member 7 "First Last", member 71 "Seventy One", member 3 "Ann" without a surname.
inline void AddMembers()
{
    CardTestData::AddMember(
        QStringLiteral("m-7"), QStringLiteral("7"), QStringLiteral("First"), QStringLiteral("Last"));
    CardTestData::AddMember(
        QStringLiteral("m-71"), QStringLiteral("71"), QStringLiteral("Seventy"), QStringLiteral("One"));
    CardTestData::AddMember(QStringLiteral("m-3"), QStringLiteral("3"), QStringLiteral("Ann"), QString());
}

// The events and members above, with a signed-in user so that result files are written.
inline void FillStore()
{
    AddEvents();
    AddMembers();
    QXData->currentSettings.current_centre = QStringLiteral("North Centre");
    QXData->currentSettings.current_user = QStringLiteral("official");
}

inline std::shared_ptr<t_event_data> Event(const QString& name)
{
    return QXData->GetEvent(name);
}

// A result as the results screen stores it for the member in the heat.
inline std::shared_ptr<t_result> Stored(const QString& event, const QString& memberGuid,
    const QString& memberID, const QStringList& values, const QString& status = QStringLiteral("OK"))
{
    auto result = std::make_shared<t_result>();
    result->loading = true;
    const auto type = QXData->GetEvent(event);
    result->SetUom(type->unitOfMeasure);
    result->improvement = type->improvement;
    result->membershipNumber = memberID;
    result->memberGuid = memberGuid;
    result->eventType = event;
    result->eventGuid = QStringLiteral("e-") + memberGuid;
    result->eventResultGuid = QStringLiteral("r-") + memberGuid;
    result->heattype = Heat;
    result->isPB = QStringLiteral("NO");
    result->isCR = QStringLiteral("NO");
    result->SetStatus(status);
    for (int i = 0; i < values.size(); ++i)
        result->SetFieldResult(i, values[i]);
    result->loading = false;
    return result;
}

// Writes the heat's result file of the members' group (age 12, gender F) with the results.
inline bool SaveHeat(const QString& event, const std::vector<std::shared_ptr<t_result>>& results)
{
    TQXFile::ResultList list;
    for (const auto& result : results)
        list.Add(result);
    return QXFile->SaveEventResults(event, Heat, QStringLiteral("12"), QStringLiteral("F"), &list);
}

inline std::shared_ptr<TQXFile::ResultList> LoadHeat(const QString& event)
{
    return QXFile->LoadEventResults(event, Heat, QStringLiteral("12"), QStringLiteral("F"));
}

inline std::shared_ptr<t_result> StoredOf(const TQXFile::ResultList& list, const QString& memberGuid)
{
    return list.FindIf([&](const t_result& r) { return r.memberGuid == memberGuid; });
}
} // namespace ManualRowTestData
