/*
 * Sorts the rows of a results screen into groups, one for each result file, and passes those
 * groups to QXFile; it also builds the upload records of the nominated rows. Saving and formatting
 * ahead share one path: BuildSaveGroups collects the results by their four texts,
 * EachWritableGroup adds the stored results of members without a row, and the group then goes to
 * the writer or the formatter. Groups hold bare pointers, so the rows and the stored lists must
 * outlive the use of a group. A nominated row must have its result set, as it is read without a
 * check.
 */
#include "results/SaveData.h"

#include "model/Result.h"
#include "model/UtilitiesForm.h"
#include "results/CardState.h"
#include "storage/FileForm.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>

// Must give the same format as SaveGroup::Key, since FileInGroup compares the two texts to find a
// record's group.
QString t_event_save_data::ToString() const
{
    return eventType + QLatin1Char('-') + heattype + QLatin1Char('-') + ageGroup + QLatin1Char('-') + gender;
}

QString SaveGroup::Key() const
{
    return eventType + QLatin1Char('-') + heattype + QLatin1Char('-') + ageGroup + QLatin1Char('-') + gender;
}

// A row without an entrant leaves the first two texts empty, and one without a member the last
// two. Such rows still form a group in BuildSaveGroups; this test is what keeps that group away
// from the files.
bool SaveGroup::Writable() const
{
    return !eventType.isEmpty() && !heattype.isEmpty() && !ageGroup.isEmpty() && !gender.isEmpty();
}

namespace {
// Texts that share their data are equal without a look at the characters.
bool Same(const QString& a, const QString& b)
{
    // The sizes are compared first, so memcmp reads no further than both texts reach. The match is
    // exact, with letter case counting as it does in the group key.
    return a.size() == b.size()
        && (a.constData() == b.constData()
            || std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QChar)) == 0);
}
} // namespace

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
    // A bare pointer: the row keeps the ownership, so the record is good only as long as the row's
    // result.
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
        // push_back may move the groups to new memory, which makes the old iterator invalid, so it
        // is taken anew from the end.
        group = groups.end() - 1;
    }
    group->results.push_back(data.savedResult);
}

std::vector<SaveGroup> BuildSaveGroups(
    const std::vector<CardState*>& nominatedRows, const std::vector<CardState*>& denominatedRows)
{
    std::vector<SaveGroup> groups;
    // Holds the index of each key's group. An index stays right when the vector grows, where a
    // pointer to the group would not.
    QHash<QString, std::size_t> byKey;
    // The group that took the row before; it means something only once `groups` is not empty.
    std::size_t last = 0;
    // Stands for the texts of a missing entrant or member, so that textsOf has something to point
    // at. It matches the empty texts that SaveRecord leaves in the same case.
    static const QString none;
    const CardState* previous = nullptr;
    // Points at the row's own strings and copies nothing. The four texts and their order must stay
    // those of SaveRecord, or the shortcut below would file a row differently from the key.
    const auto textsOf = [](const CardState& row) {
        return std::array<const QString*, 4> { row.entrant ? &row.entrant->eventType : &none,
            row.entrant ? &row.entrant->heattype : &none, row.member ? &row.member->ageGroup : &none,
            row.member ? &row.member->gender : &none };
    };
    const auto sameTexts
        = [](const std::array<const QString*, 4>& a, const std::array<const QString*, 4>& b) {
              return Same(*a[0], *b[0]) && Same(*a[1], *b[1]) && Same(*a[2], *b[2]) && Same(*a[3], *b[3]);
          };
    // Files one row, building a key only when the group changes. Rows of the groups A, A, B, A
    // give two groups: the first row opens A at index 0, the second takes the shortcut, the third
    // opens B at index 1, and the fourth finds index 0 again through its key.
    const auto file = [&](const CardState& row) {
        const auto texts = textsOf(row);
        // Rows come in runs of one group: the same four texts give the same key. Rows of one group mostly
        // share their texts' data with the row before, which compares them without reading them.
        if (!groups.empty()) {
            const SaveGroup& g = groups[last];
            // `previous` went into the group `last`, so equal texts lead to the same group. The
            // group's own texts are the second try.
            if ((previous && sameTexts(textsOf(*previous), texts))
                || sameTexts({ &g.eventType, &g.heattype, &g.ageGroup, &g.gender }, texts)) {
                groups[last].results.push_back(row.result.get());
                previous = &row;
                return;
            }
        }
        previous = &row;
        const t_event_save_data data = SaveRecord(row);
        const QString key = data.ToString();
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            // The size before the push_back is the index the new group is about to get, so the
            // insert has to come first.
            found = byKey.insert(key, groups.size());
            groups.push_back({ data.eventType, data.heattype, data.ageGroup, data.gender, {} });
        }
        last = *found;
        groups[last].results.push_back(data.savedResult);
    };
    // The rows, their entries and members lie all over the heap: each row is fetched eight ahead, and what
    // it points to four ahead, once the row itself has come.
    const auto fetchAhead = [](const std::vector<CardState*>& rows, std::size_t i) {
        // Only hints to the processor: leaving them out would change the speed, not the groups. In
        // a long list row 12 is fetched at i = 4, what it points to at i = 8, and it is filed at i
        // = 12.
        if (i + 8 < rows.size() && rows[i + 8])
            __builtin_prefetch(&rows[i + 8]->result);
        if (i + 4 < rows.size() && rows[i + 4]) {
            const CardState& ahead = *rows[i + 4];
            __builtin_prefetch(ahead.result.get());
            __builtin_prefetch(ahead.entrant.get());
            __builtin_prefetch(ahead.member.get());
        }
    };
    // A row of this list whose result is no longer nominated goes into no group.
    for (std::size_t i = 0; i < nominatedRows.size(); ++i) {
        fetchAhead(nominatedRows, i);
        const CardState* row = nominatedRows[i];
        if (row && row->result->nominated)
            file(*row);
    }
    // Runs second, so within a group the nominated results stand before the denominated ones.
    for (std::size_t i = 0; i < denominatedRows.size(); ++i) {
        fetchAhead(denominatedRows, i);
        if (const CardState* row = denominatedRows[i])
            file(*row);
    }
    return groups;
}

// Works by member and not by result: one row of a member for the group's event type and heat is
// enough to leave out that member's stored results. The row's age group and gender are not
// compared. With m1, m2 and m3 stored and a row for m2, the results of m1 and m3 are kept.
std::vector<std::shared_ptr<t_result>> WithoutRows(const SaveGroup& group,
    const std::vector<std::shared_ptr<t_result>>& stored, const std::vector<CardState*>& rows)
{
    std::vector<std::shared_ptr<t_result>> kept;
    if (stored.empty())
        return kept;
    // Only the members of the stored results are looked for among the rows.
    QSet<QString> storedMembers;
    // One slot for each stored result is the most the set can need, so it does not grow while it
    // is filled.
    storedMembers.reserve(qsizetype(stored.size()));
    for (const auto& result : stored)
        if (result)
            storedMembers.insert(result->memberGuid);
    // The stored members who also have a row. Null rows and rows without an entrant are passed
    // over, so they hold back no stored result.
    QSet<QString> withRow;
    for (const CardState* row : rows)
        if (row && row->entrant && row->entrant->eventType == group.eventType
            && row->entrant->heattype == group.heattype && storedMembers.contains(row->result->memberGuid))
            withRow.insert(row->result->memberGuid);
    // Null entries are dropped here, so the callers can use each kept pointer without a check.
    for (const auto& result : stored)
        if (result && !withRow.contains(result->memberGuid))
            kept.push_back(result);
    return kept;
}

// The list from WithoutRows ends with the loop and the group gets bare pointers only, so it is the
// caller's `stored` that has to keep these results alive.
void KeepStoredResults(SaveGroup& group, const std::vector<std::shared_ptr<t_result>>& stored,
    const std::vector<CardState*>& rows)
{
    for (const auto& result : WithoutRows(group, stored, rows))
        group.results.push_back(result.get());
}

// Reads QXFile without a check; SaveResults and PrepareResults test it before they get here. The
// returned vector shares the ownership of the results, and a null list gives an empty one.
std::vector<std::shared_ptr<t_result>> StoredResults(const SaveGroup& group)
{
    std::vector<std::shared_ptr<t_result>> stored;
    if (const auto list
        = QXFile->LoadEventResults(group.eventType, group.heattype, group.ageGroup, group.gender))
        for (const auto& entry : *list)
            stored.push_back(entry.second);
    return stored;
}

// Writes `results` and not group.results: the group only supplies the four texts that name the
// file.
bool WriteGroup(const SaveGroup& group, const std::vector<t_result*>& results)
{
    // The rows own their results; they are only lent to the writer for this call.
    const std::vector<const t_result*> lent(results.begin(), results.end());
    return QXFile->SaveEventResults(group.eventType, group.heattype, group.ageGroup, group.gender, lent);
}

namespace {
// Each writable group with the stored results it keeps, which `write` is given while they are held (the
// group lends them to the writer).
void EachWritableGroup(const std::vector<CardState*>& nominatedRows,
    const std::vector<CardState*>& denominatedRows, const StoredResultsOf& storedOf,
    const std::function<void(SaveGroup&)>& write)
{
    // Both lists together, unfiltered. A row whose result is no longer nominated is in no group
    // but still counts as a row here, so its member's stored result is not brought back into a
    // file that is rewritten.
    std::vector<CardState*> rows = nominatedRows;
    rows.insert(rows.end(), denominatedRows.begin(), denominatedRows.end());
    for (SaveGroup& group : BuildSaveGroups(nominatedRows, denominatedRows)) {
        if (!group.Writable())
            continue;
        // Held until `write` returns: the group lends these results to the writer.
        std::optional<std::vector<std::shared_ptr<t_result>>> stored;
        // An empty function is allowed and leaves `stored` unset.
        if (storedOf)
            stored = storedOf(group);
        // Only a missing answer leads to reading the file. An empty vector is an answer too and
        // means that nothing is stored.
        if (!stored)
            stored = StoredResults(group);
        KeepStoredResults(group, *stored, rows);
        write(group);
    }
}
} // namespace

bool SaveResults(const std::vector<CardState*>& nominatedRows, const std::vector<CardState*>& denominatedRows,
    const QDateTime& day, QString* error, const StoredResultsOf& storedOf,
    const std::vector<const t_event_result_guids*>* changedEntries)
{
    // Leaves `error` untouched, as there is no QXFile to ask for a reason.
    if (!QXFile)
        return false;
    bool saved = true;
    // Only the first failure finds `saved` still true, so later ones do not overwrite its text.
    // The text is fetched at once, before the next write is tried.
    const auto failed = [&saved, error] {
        if (saved && error)
            *error = QXFile->LastError();
        saved = false;
    };
    EachWritableGroup(nominatedRows, denominatedRows, storedOf, [&](SaveGroup& group) {
        if (!WriteGroup(group, group.results))
            failed();
    });
    // Runs after the result files whether or not they were written. A null `changedEntries` hands
    // over no list at all, which differs from an empty list, passed on as it is.
    const bool entriesSaved = changedEntries ? QXFile->SaveEventResultGUIDs(day, *changedEntries)
                                             : QXFile->SaveEventResultGUIDs(day);
    if (!entriesSaved)
        failed();
    return saved;
}

void ForgetFormattedLines(
    const std::vector<CardState*>& nominatedRows, const std::vector<CardState*>& denominatedRows)
{
    if (!QXFile)
        return;
    // The same grouping as in PrepareResults, so the same rows lead to the same files. The stored
    // results are not needed, since the four texts alone name a file.
    for (const SaveGroup& group : BuildSaveGroups(nominatedRows, denominatedRows))
        if (group.Writable())
            QXFile->ForgetEventResultLines(group.eventType, group.heattype, group.ageGroup, group.gender);
}

void PrepareResults(const std::vector<CardState*>& nominatedRows,
    const std::vector<CardState*>& denominatedRows, const StoredResultsOf& storedOf)
{
    if (!QXFile)
        return;
    // Takes the same path as SaveResults, so for the same rows and stored results the formatter
    // gets the same results in the same order as the writer.
    EachWritableGroup(nominatedRows, denominatedRows, storedOf, [](SaveGroup& group) {
        const std::vector<const t_result*> lent(group.results.begin(), group.results.end());
        QXFile->FormatEventResults(group.eventType, group.heattype, group.ageGroup, group.gender, lent);
    });
}

bool IsPendingUpload(const CardState& row)
{
    return row.result->nominated && row.result->StatusForService() && !row.result->uploaded;
}

// Null rows are passed over, and an empty list shows no icon.
bool UploadIconVisible(const std::vector<CardState*>& nominatedRows)
{
    return std::any_of(nominatedRows.begin(), nominatedRows.end(),
        [](const CardState* row) { return row && IsPendingUpload(*row); });
}

// Reads the row as it is now: later changes to the card do not reach the texts already in the
// record. A missing entrant, member or event leaves its texts empty instead of stopping the
// record.
std::shared_ptr<t_record_upload_data> BuildUploadRecord(CardState& row, const QDateTime& workingDay)
{
    auto record = std::make_shared<t_record_upload_data>();
    const t_result& result = *row.result;
    // One text for both position and racePlace, so the two cannot differ.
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
    // Any answer other than exactly "YES" is sent as "NO", the empty text included.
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
    // The callback keeps the bare pointer, so the card must still exist when the record's upload
    // is reported.
    CardState* const card = &row;
    record->onUploaded = [card] { card->ResultChanged(); };
    return record;
}

// Unlike IsPendingUpload this does not look at `uploaded`, so rows already uploaded are sent again
// with the rest.
UploadBatch BuildUploadRecords(const std::vector<CardState*>& nominatedRows, const QDateTime& workingDay)
{
    UploadBatch batch;
    for (std::size_t i = 0; i < nominatedRows.size(); ++i) {
        CardState* row = nominatedRows[i];
        if (!row || !row->result->nominated || !row->result->StatusForService())
            continue;
        auto record = BuildUploadRecord(*row, workingDay);
        // Checked before the record joins the batch. A record that fails goes to `failed` only and
        // has no say in `highJump`.
        if (!record->HasWholeBareValues()) {
            batch.failed.push_back(std::move(record));
            continue;
        }
        batch.highJump = batch.highJump || row->isHJ;
        // The key is the index in the full list, so skipped rows leave gaps: if only rows 0 and 2
        // qualify, the keys are "0" and "2".
        batch.records.Add(QString::number(i), std::move(record));
    }
    return batch;
}
} // namespace SaveData
