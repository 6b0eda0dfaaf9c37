#include "results/SaveData.h"

#include "model/Result.h"
#include "model/UtilitiesForm.h"
#include "results/CardState.h"
#include "storage/FileForm.h"

#include <QHash>
#include <QSet>

#include <algorithm>

QString t_event_save_data::ToString() const
{
    return eventType + QLatin1Char('-') + heattype + QLatin1Char('-') + ageGroup + QLatin1Char('-') + gender;
}

QString SaveGroup::Key() const
{
    return eventType + QLatin1Char('-') + heattype + QLatin1Char('-') + ageGroup + QLatin1Char('-') + gender;
}

bool SaveGroup::Writable() const
{
    return !eventType.isEmpty() && !heattype.isEmpty() && !ageGroup.isEmpty() && !gender.isEmpty();
}

namespace SaveData {
t_event_save_data SaveRecord(const CardState& row)
{
    t_event_save_data data;
    if (row.entrant) {
        data.eventType = row.entrant->eventType;
        data.heattype = row.entrant->heattype;
    }
    if (row.member) {
        data.ageGroup = row.member->ageGroup;
        data.gender = row.member->gender;
    }
    data.savedResult = row.result.get();
    return data;
}

void FileInGroup(std::vector<SaveGroup>& groups, const t_event_save_data& data)
{
    const QString key = data.ToString();
    auto group
        = std::find_if(groups.begin(), groups.end(), [&key](const SaveGroup& g) { return g.Key() == key; });
    if (group == groups.end()) {
        groups.push_back({ data.eventType, data.heattype, data.ageGroup, data.gender, {} });
        group = groups.end() - 1;
    }
    group->results.push_back(data.savedResult);
}

std::vector<SaveGroup> BuildSaveGroups(
    const std::vector<CardState*>& nominatedRows, const std::vector<CardState*>& denominatedRows)
{
    std::vector<SaveGroup> groups;
    QHash<QString, std::size_t> byKey;
    const auto file = [&](const CardState& row) {
        const t_event_save_data data = SaveRecord(row);
        const QString key = data.ToString();
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            found = byKey.insert(key, groups.size());
            groups.push_back({ data.eventType, data.heattype, data.ageGroup, data.gender, {} });
        }
        groups[*found].results.push_back(data.savedResult);
    };
    for (const CardState* row : nominatedRows)
        if (row && row->result->nominated)
            file(*row);
    for (const CardState* row : denominatedRows)
        if (row)
            file(*row);
    return groups;
}

void KeepStoredResults(SaveGroup& group, const std::vector<std::shared_ptr<t_result>>& stored,
    const std::vector<CardState*>& rows)
{
    QSet<QString> withRow;
    for (const CardState* row : rows)
        if (row && row->entrant && row->entrant->eventType == group.eventType
            && row->entrant->heattype == group.heattype)
            withRow.insert(row->result->memberGuid);
    for (const auto& result : stored)
        if (result && !withRow.contains(result->memberGuid))
            group.results.push_back(result.get());
}

std::vector<std::shared_ptr<t_result>> StoredResults(const SaveGroup& group)
{
    std::vector<std::shared_ptr<t_result>> stored;
    if (const auto list
        = QXFile->LoadEventResults(group.eventType, group.heattype, group.ageGroup, group.gender))
        for (const auto& entry : *list)
            stored.push_back(entry.second);
    return stored;
}

bool WriteGroup(const SaveGroup& group, const std::vector<t_result*>& results)
{
    TQXFile::ResultList list;
    list.Reserve(results.size());
    for (t_result* result : results)
        // The rows own their results; the list only lends them to the writer for this call.
        list.Add(result->ToString(), std::shared_ptr<t_result>(std::shared_ptr<t_result>(), result));
    return QXFile->SaveEventResults(group.eventType, group.heattype, group.ageGroup, group.gender, &list);
}

bool SaveResults(const std::vector<CardState*>& nominatedRows, const std::vector<CardState*>& denominatedRows,
    const QDateTime& day, QString* error, const StoredResultsOf& storedOf)
{
    if (!QXFile)
        return false;
    std::vector<CardState*> rows = nominatedRows;
    rows.insert(rows.end(), denominatedRows.begin(), denominatedRows.end());
    bool saved = true;
    const auto failed = [&saved, error] {
        if (saved && error)
            *error = QXFile->LastError();
        saved = false;
    };
    for (SaveGroup& group : BuildSaveGroups(nominatedRows, denominatedRows)) {
        if (!group.Writable())
            continue;
        // Held until the file is written: the group lends these results to the writer.
        std::optional<std::vector<std::shared_ptr<t_result>>> stored;
        if (storedOf)
            stored = storedOf(group);
        if (!stored)
            stored = StoredResults(group);
        KeepStoredResults(group, *stored, rows);
        if (!WriteGroup(group, group.results))
            failed();
    }
    if (!QXFile->SaveEventResultGUIDs(day))
        failed();
    return saved;
}

bool IsPendingUpload(const CardState& row)
{
    return row.result->nominated && row.result->StatusForService() && !row.result->uploaded;
}

bool UploadIconVisible(const std::vector<CardState*>& nominatedRows)
{
    return std::any_of(nominatedRows.begin(), nominatedRows.end(),
        [](const CardState* row) { return row && IsPendingUpload(*row); });
}

std::shared_ptr<t_record_upload_data> BuildUploadRecord(CardState& row, const QDateTime& workingDay)
{
    auto record = std::make_shared<t_record_upload_data>();
    const t_result& result = *row.result;
    const QString place = QString::number(row.Place());
    record->memberNumber = row.entrant ? row.entrant->membershipNumber : QString();
    record->memberGuid = row.member ? row.member->memberGuid : QString();
    record->eventGuid = result.eventGuid;
    record->eventResultGuid = result.eventResultGuid;
    record->heatType = result.heattype;
    record->position = place;
    // "DNS" clears what the service holds for the row.
    record->result = row.Status() == QLatin1String("DNS") ? QString() : row.BestResult();
    record->isPb = row.isPB();
    record->isCr = row.isCR() == QLatin1String("YES") ? QStringLiteral("YES") : QStringLiteral("NO");
    record->eventStatus = row.Status();
    record->eventdate = TUtilities::FormatEventDate(workingDay);
    record->eventTypeGuid = row.eventData ? row.eventData->eventTypeGuid : QString();
    record->raceNumber = QStringLiteral("1");
    record->racePlace = place;
    record->laneNumber = QStringLiteral("0");
    record->timingType = QStringLiteral("Mobile");
    record->raceTime = workingDay.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    record->heatNumber = QStringLiteral("1");
    record->comments = result.comments;
    record->location = QString();
    record->sourceResult = row.result.get();
    record->sourceEntry = row.entrant;
    CardState* const card = &row;
    record->onUploaded = [card] { card->ResultChanged(); };
    return record;
}

UploadBatch BuildUploadRecords(const std::vector<CardState*>& nominatedRows, const QDateTime& workingDay)
{
    UploadBatch batch;
    for (std::size_t i = 0; i < nominatedRows.size(); ++i) {
        CardState* row = nominatedRows[i];
        if (!row || !row->result->nominated || !row->result->StatusForService())
            continue;
        auto record = BuildUploadRecord(*row, workingDay);
        if (!record->HasWholeBareValues()) {
            batch.failed.push_back(std::move(record));
            continue;
        }
        batch.highJump = batch.highJump || row->isHJ;
        batch.records.Add(QString::number(i), std::move(record));
    }
    return batch;
}
} // namespace SaveData
