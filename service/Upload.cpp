/*
 * Sends results to the service in batches and writes the ids from its reply back to the records,
 * their results and their event entries. UploadResults splits the records into batches;
 * PostResultBatch looks up event and entry for each record, posts the JSON body and matches the
 * reply to the records by member. A failed post ends the whole upload, while a record that may not
 * be sent is only left out. The batches share the busy flag, the progress target and the parser's
 * download list, so they run strictly one after another.
 */
#include "model/DataForm.h"
#include "model/Result.h"
#include "platform/Prompts.h"
#include "service/JSONParser.h"
#include "service/JsonBodyWriter.h"
#include "service/WebForm.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

namespace {
constexpr char NoGuid[] = "00000000-0000-0000-0000-000000000000";

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ContainsText(const QStringList& list, const QString& text)
{
    for (const QString& item : list)
        if (SameText(item, text))
            return true;
    return false;
}

// Reply entries are tied to the batch only by member, so a batch never holds one member twice.
bool HoldsMember(const std::vector<std::shared_ptr<t_record_upload_data>>& batch, const QString& memberGuid)
{
    // An empty guid never counts as held; the matching of the reply skips empty guids as well.
    for (const auto& record : batch)
        if (!memberGuid.isEmpty() && SameText(record->memberGuid, memberGuid))
            return true;
    return false;
}

// Takes the first real entry guid from the reply, the result, then the member's event entry, and
// copies it to the others. With an empty reply guid and "A1" in the result, record and entry both
// get "A1". The record's sourceResult must be set.
void Reconcile(t_record_upload_data& record, const QString& replyEntryGuid)
{
    t_result* result = record.sourceResult;
    record.eventResultGuid = replyEntryGuid;
    result->uploaded = true;
    result->heldByService = true;
    result->eventGuid = record.eventGuid;
    if (TQXWeb::IsRealGuid(record.eventResultGuid)) {
        result->eventResultGuid = record.eventResultGuid;
        if (record.sourceEntry)
            record.sourceEntry->eventResultGuid = record.eventResultGuid;
    } else if (TQXWeb::IsRealGuid(result->eventResultGuid)) {
        record.eventResultGuid = result->eventResultGuid;
        if (record.sourceEntry)
            record.sourceEntry->eventResultGuid = result->eventResultGuid;
    } else if (record.sourceEntry && TQXWeb::IsRealGuid(record.sourceEntry->eventResultGuid)) {
        result->eventResultGuid = record.sourceEntry->eventResultGuid;
        record.eventResultGuid = record.sourceEntry->eventResultGuid;
    }
}
} // namespace

// Rules out only the empty text and NoGuid; the form of other texts is not checked.
bool TQXWeb::IsRealGuid(const QString& guid)
{
    return !guid.isEmpty() && !SameText(guid, QLatin1String(NoGuid));
}

// Gives an empty text for anything that is not a plain decimal, such as ".5" or "5.". "-007.50"
// becomes "-7.50".
QString TQXWeb::DecimalNumberText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^(-?)([0-9]+)(\\.[0-9]+)?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return {};
    // JSON has no leading zeros: "007" goes as 7.
    QString whole = m.captured(2);
    qsizetype zeros = 0;
    // Stops before the last digit, so "000" becomes "0" and not an empty text.
    while (zeros + 1 < whole.size() && whole[zeros] == QLatin1Char('0'))
        ++zeros;
    whole.remove(0, zeros);
    return m.captured(1) + whole + m.captured(3);
}

QString TQXWeb::JSONEscape(const QString& text)
{
    return JsonBodyWriter::Escape(text);
}

// Turns a time into seconds as text. For "3:25.4" the colon moves 3 into minutes, 25 collects in
// whole and "4" in fraction, giving 25 + 60 * 3 = 205 and "205.40". Characters other than digits,
// colon and point are skipped.
QString TQXWeb::ResultToSeconds(const QString& result)
{
    // Far beyond any result; keeps a run of digits from overflowing.
    constexpr qint64 limit = 1'000'000'000'000LL;
    // Digits are added only while whole is below the limit, so it stays under 10^13 and sixty
    // times that still fits a qint64.
    qint64 minutes = 0;
    qint64 whole = 0;
    QString fraction;
    bool afterPoint = false;
    for (const QChar c : result) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (afterPoint)
                fraction += c;
            else if (whole < limit)
                whole = whole * 10 + (c.unicode() - u'0');
        } else if (c == QLatin1Char(':')) {
            minutes = whole;
            whole = 0;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        }
    }
    // Pads to two places but never rounds or cuts: "12" gives "12.00", "12.345" keeps its three.
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    return QString::number(whole + 60 * minutes) + QLatin1Char('.') + fraction;
}

QByteArray TQXWeb::ResultBatchBody(
    const QString& centreGuid, bool keepPositions, const std::vector<const t_record_upload_data*>& sent)
{
    JsonBodyWriter w;
    w.BeginObject();
    w.String("centreGuid", centreGuid);
    w.String("recalcPositions", keepPositions ? QStringLiteral("NO") : QStringLiteral("YES"));
    w.BeginObject("resultList");
    w.BeginArray("resultObjectData");
    for (const t_record_upload_data* r : sent) {
        // DecimalNumberText gives an empty text for a non-number, which would leave a key without
        // a value and make the whole batch unreadable.
        Q_ASSERT(r->HasWholeBareValues());
        w.BeginObject();
        w.BeginObject("memberResult");
        w.Bare("memberNumber", DecimalNumberText(r->memberNumber));
        w.String("memberGuid", r->memberGuid);
        // Both guids go out or neither does: a record without a real entry guid is sent with an
        // empty eventGuid even when its event was found.
        const bool known = IsRealGuid(r->eventResultGuid);
        w.String("eventGuid", known ? r->eventGuid : QString());
        w.String("eventResultGuid", known ? r->eventResultGuid : QString());
        w.String("heatType", r->heatType);
        // The service reads 99 as "no place".
        w.Bare("position",
            r->position == QLatin1String("0") ? QStringLiteral("99") : DecimalNumberText(r->position));
        w.Bare("result", r->result.isEmpty() ? QStringLiteral("0.00") : ResultToSeconds(r->result));
        w.String("isPb", r->isPb);
        w.String("isCr", r->isCr);
        w.String("eventStatus", r->eventStatus);
        w.String("eventdate", r->eventdate);
        w.String("eventTypeGuid", r->eventTypeGuid);
        w.BeginObject("raceInfo");
        w.String("raceNumber", r->raceNumber);
        w.Bare("racePlace", DecimalNumberText(r->racePlace));
        w.Bare("laneNumber", DecimalNumberText(r->laneNumber));
        w.String("timingType", r->timingType);
        w.String("raceTime", r->raceTime);
        w.String("heatNumber", r->heatNumber);
        w.String("comments", r->comments);
        w.String("location", r->location);
        // Closes raceInfo, memberResult and the array's object, in that order.
        w.End();
        w.End();
        w.End();
    }
    // Closes the array, resultList and the outer object; Text would leave them open.
    w.End();
    w.End();
    w.End();
    return w.Text();
}

void TQXWeb::PrepareJsonPost(const QString& path, const QByteArray& body)
{
    // Has to come first, since the method and body set below must replace what a GET uses.
    PrepareGet(path);
    requestMethod = "POST";
    // A null body becomes an empty one that is not null, so a post without content can still be
    // told from no post.
    requestJson = body.isNull() ? QByteArray("") : body;
}

// True means that no post failed, not that every record was sent; the outcome of each is read from
// the record and its result. False comes from a busy service object or a failed post, after which
// the remaining records are not tried.
bool TQXWeb::UploadResults(
    const RecordList<t_record_upload_data>& records, bool noRecalcPositions, UploadStart start)
{
    if (busy)
        return false;
    uploadStart = start;
    // The downloads inside the upload set their own progress; the batches show on the caller's.
    ProgressTarget* const callerProgress = progress;
    // Every return from here on goes through this, so neither the progress target nor the start
    // kind outlives the upload.
    const auto done = [this](bool ok) {
        progress = nullptr;
        uploadStart = UploadStart::ByOfficial;
        return ok;
    };
    UpdateDailyHardwareInfo(QXData->currentSettings.current_date);

    // Shared by all batches: once a download reports failure, no further one is tried during this
    // upload.
    bool mayRedownload = true;
    QStringList redownloadedEvents;
    // Remembers what was uploaded before the first post, so that the status shown later can tell
    // earlier uploads from those of this run.
    for (const auto& entry : records) {
        Q_ASSERT(entry.second && entry.second->sourceResult);
        if (entry.second && entry.second->sourceResult)
            entry.second->sourceResult->alreadyUploaded = entry.second->sourceResult->uploaded;
    }

    // First the records that the service knows, then those that make new entries on it.
    for (const bool knownEntries : { true, false }) {
        std::vector<std::shared_ptr<t_record_upload_data>> batch;
        // Empties the batch whatever the outcome, and puts the caller's progress target back after
        // the downloads inside.
        const auto post = [&] {
            progress = callerProgress;
            const bool ok = PostResultBatch(batch, noRecalcPositions, redownloadedEvents, mayRedownload);
            progress = callerProgress;
            batch.clear();
            return ok;
        };
        for (const auto& entry : records) {
            const std::shared_ptr<t_record_upload_data>& record = entry.second;
            // The comparison skips empty entry guids in the first pass and filled ones in the
            // second. Results marked as uploaded by an earlier batch are skipped too.
            if (!record || !record->sourceResult || record->sourceResult->uploaded
                || record->eventResultGuid.isEmpty() == knownEntries)
                continue;
            // A member's second result waits for the next batch: members A, B, A go out as A, B
            // and then A.
            if (HoldsMember(batch, record->memberGuid) && !post())
                return done(false);
            batch.push_back(record);
            if (batch.size() == UploadBatchSize && !post())
                return done(false);
        }
        if (!batch.empty() && !post())
            return done(false);
    }
    return done(true);
}

// Returns true also when no record could be sent or the reply was unreadable, so that later
// batches still run; false means busy or a failed request.
bool TQXWeb::PostResultBatch(const std::vector<std::shared_ptr<t_record_upload_data>>& batch,
    bool noRecalcPositions, QStringList& redownloadedEvents, bool& mayRedownload)
{
    if (batch.empty())
        return true;
    if (busy)
        return false;
    // A post's body can be read only once and is not sent again after a dropped connection, so the
    // batch does not rely on one kept open from earlier.
    network->clearConnectionCache();
    ProgressTarget* const callerProgress = progress;
    const s_settings& settings = QXData->currentSettings;

    std::vector<t_record_upload_data*> sent;
    bool holdsNewResults = false;
    for (const auto& record : batch) {
        record->noAccess = false;
        t_result* result = record->sourceResult;
        Q_ASSERT(result);
        // A record whose member is not found skips the access check and the lookups, and goes on
        // with the guids it came with.
        if (const auto member = QXData->GetMember(record->memberGuid)) {
            if (!QXData->HasEventAccess(result->eventType, member->gender, member->ageGroup)) {
                record->noAccess = true;
                continue;
            }
            const auto findEvent = [&] {
                return QXData->FindEventGuid(
                    result->eventType, result->heattype, member->gender, member->ageGroup);
            };
            auto event = findEvent();
            // The season's events are fetched only when the lookup misses; the search is then
            // repeated on the new data.
            if (!event && mayRedownload) {
                mayRedownload = DownloadSeasonEvents(settings.current_date);
                event = findEvent();
            }
            if (event) {
                result->eventGuid = event->eventGuid;
                record->eventGuid = event->eventGuid;
                const auto findEntry = [&] {
                    return QXData->FindEventResult(result->eventType, result->heattype, member->memberGuid);
                };
                auto entry = findEntry();
                if (!entry && !ContainsText(redownloadedEvents, event->eventGuid)) {
                    // Noted before the download and even when none is allowed, so an event's
                    // results are asked for at most once per upload.
                    redownloadedEvents.append(event->eventGuid);
                    if (mayRedownload)
                        mayRedownload = DownloadEventResults(event->eventGuid);
                    entry = findEntry();
                }
                // An entry found here makes a record from the second pass a known one, so it is
                // sent with its guids instead of as a new entry.
                if (entry) {
                    result->eventResultGuid = entry->eventResultGuid;
                    record->eventResultGuid = entry->eventResultGuid;
                }
            }
        }
        const bool known = IsRealGuid(record->eventResultGuid);
        // Without a real entry guid a record needs allowManual, which the sign-in sets from the
        // user's record.
        if (!known && !settings.allowManual)
            continue;
        // A value that is no whole number would break the body: the record stays out and shows as failed.
        if (!record->HasWholeBareValues())
            continue;
        holdsNewResults = holdsNewResults || !known;
        sent.push_back(record.get());
    }
    // The downloads above set their own target.
    progress = callerProgress;
    if (sent.empty())
        return true;

    const std::vector<const t_record_upload_data*> body(sent.begin(), sent.end());
    ShowProgressText(holdsNewResults ? QStringLiteral("Uploading new result data, this may take some time...")
                                     : QStringLiteral("Uploading result data..."));
    SetBusy(true);
    PrepareJsonPost(QStringLiteral("events/posteventresult/"),
        ResultBatchBody(settings.current_guid, settings.fieldCountBack || noRecalcPositions, body));
    const ServiceReply reply = PerformRequest(WaitMode::KeepInputLive);
    requestJson.clear();
    // Each kind of error returns false with no result marked. The message is withheld only for a
    // link-down error in an upload started by the program after the outage was told.
    if (reply.error) {
        if (reply.answerLost)
            Prompts::ShowMessage(UploadAnswerLostMessage(reply.errorText));
        // The official knows already; the results stay marked to be sent.
        else if (!(uploadStart == UploadStart::ByProgram && outageTold && IsLinkDown(reply.errorText)))
            ShowConnectionError(reply.errorText);
        SetBusy(false);
        return false;
    }

    // The parser fills this list, so entries of an earlier walk must go or they would be matched
    // to this batch.
    entryDownloadList.Clear();
    currentEntry = {};
    resultsEvent.reset();
    resultsEventType.reset();
    // Stays false after a parse error, so entries read before the break are not used either.
    bool walked = false;
    try {
        eventResultGUIDJSONParser->ProcessJSONBytes(reply.content);
        walked = true;
    } catch (const std::exception&) {
        // An unreadable reply marks nothing: the records are sent again next time.
    }
    if (walked) {
        // Each reply entry takes the first record of its member that no entry has taken yet.
        std::vector<bool> reconciled(sent.size(), false);
        for (const auto& item : entryDownloadList) {
            const auto& replyEntry = item.second;
            if (!replyEntry || replyEntry->memberGuid.isEmpty())
                continue;
            // The order of the reply does not matter. A second entry for the same member finds its
            // record taken and is ignored; a record that no entry names stays unmarked.
            for (std::size_t i = 0; i < sent.size(); ++i) {
                if (reconciled[i] || !SameText(sent[i]->memberGuid, replyEntry->memberGuid))
                    continue;
                Reconcile(*sent[i], replyEntry->eventResultGuid);
                reconciled[i] = true;
                // Runs after Reconcile, so the callback finds the final guids in place.
                if (sent[i]->onUploaded)
                    sent[i]->onUploaded();
                break;
            }
        }
    }
    entryDownloadList.Clear();
    currentEntry = {};
    SetBusy(false);
    return true;
}
