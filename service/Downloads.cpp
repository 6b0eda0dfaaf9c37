/*
 * Fetches lists from the service, turns the JSON replies into records, puts them in place of the
 * lists the program holds and saves them. A list walker fills a staging list on a worker thread
 * while the calling thread waits in an event loop and shows progress; the finished list is then
 * swapped in on the calling thread, so a reply that fails halfway leaves the held list as it was.
 * Because events still run during the waits, `busy` turns away a second download. One event's
 * entries are instead walked on the calling thread.
 */
#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "platform/WorkerThread.h"
#include "service/JSONParser.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <exception>

namespace {
// The walk keeps the download list's order and duplicates; the old records live on wherever they are held.
// The list replaced is given back, so that its records can be freed away from the interface thread.
template <class T> std::shared_ptr<void> ReplaceList(RecordList<T>& target, RecordList<T>& downloaded)
{
    // Both lists are moved, so no record is copied. The void pointer still destroys the right list
    // type, because shared_ptr remembers the deleter it was made with.
    auto replaced = std::make_shared<RecordList<T>>(std::move(target));
    target = std::move(downloaded);
    downloaded.Clear();
    return replaced;
}

// A hand-over of the walk's progress at most this often: the screen cannot show more.
constexpr qint64 WalkProgressIntervalMs = 16;

const char EmptyReplyText[] = "The service sent an empty reply";
} // namespace

TJSONParser* TQXWeb::NewDownloadWalker(WalkerHandler begin, WalkerValueHandler value, WalkerHandler end)
{
    auto* walker = new TJSONParser(this);
    walker->OnNewJSONObject = [this, begin](const QString& name) { (this->*begin)(name); };
    walker->OnNewJSONValue
        = [this, value](const QString& name, const QString& text) { (this->*value)(name, text); };
    walker->OnEndJSONObject = [this, end](const QString& name) { (this->*end)(name); };
    return walker;
}

ServiceReply TQXWeb::TimedRequest(WaitMode mode)
{
    QElapsedTimer timer;
    timer.start();
    ServiceReply reply = PerformRequest(mode);
    lastDownloadTimes.transfer = timer.nsecsElapsed();
    return reply;
}

// Runs `work` on the worker and returns when it has finished, so `work` may refer to the caller's
// locals. It has to catch its own exceptions, as WalkOnListWorker's does: nothing here passes one
// on to the caller.
void TQXWeb::RunOnListWorker(WaitMode mode, const std::function<void()>& work)
{
    if (!listWorker) {
        listWorker = std::make_unique<WorkerThread>(this);
        listWorker->setObjectName(QStringLiteral("ListWorker"));
    }
    QEventLoop loop;
    listWorker->OnTerminate([&loop] { loop.quit(); });
    listWorker->Run([&work](WorkerThread&) { work(); });
    loop.exec(
        mode == WaitMode::ExcludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    // The loop also ends when the program quits, and the work uses this call's data. The end handler is
    // then still on its way: it is delivered here, not to the next run.
    listWorker->Wait();
    QCoreApplication::sendPostedEvents(listWorker.get(), QEvent::MetaCall);
    // The handler refers to `loop`, which ends with this call.
    listWorker->OnTerminate(nullptr);
}

// Writes the list and frees the replaced records on the worker, then finishes the save on the
// calling thread. Without a write function `written` stays true, and EndListWrite is still called.
void TQXWeb::WriteOnListWorker(WaitMode mode, std::function<bool(QString& error)> write,
    std::shared_ptr<void>& replaced, const QString& failure)
{
    bool written = true;
    QString error;
    RunOnListWorker(mode, [&] {
        if (write)
            written = write(error);
        // Destroys what the function holds, such as a copied list, while still on the worker.
        write = nullptr;
        replaced.reset();
    });
    SaveReport::ShownOnce(QXFile->EndListWrite(written, error), failure);
}

// Walks the reply on the worker and carries an exception across: it is caught there, kept in
// `failure` and thrown again here once the progress is up to date. The progress fields are reset
// before the worker starts, while no walk is using them.
void TQXWeb::WalkOnListWorker(TJSONParser* walker, const QByteArray& content, WaitMode mode)
{
    walkProgress.text = nullptr;
    walkProgress.count = 0;
    walkProgress.position = 0;
    walkProgress.posted = false;
    // Lets the first element through at once: at 0 ms, 0 - (-16) is 16, which is not below the
    // interval.
    walkProgress.lastPost = -WalkProgressIntervalMs;
    walkProgress.shown = -1;
    walkProgress.walk = walkRunning = ++walksStarted;
    walkClock.start();
    std::exception_ptr failure;
    RunOnListWorker(mode, [&] {
        try {
            walker->ProcessJSONBytes(content);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // The last count is shown whatever hand-over was still on its way.
    ShowWalkProgress();
    // From here a queued hand-over, which carries this walk's number, no longer matches and is
    // dropped. This comes before the rethrow, so it holds after a failed walk too.
    walkRunning = 0;
    if (failure)
        std::rethrow_exception(failure);
}

// Called on the worker during a list walk. The address of `text` is kept, not a copy, so the
// string has to outlive the walk; NewRecordWalker's callback holds it. The release store of
// `position` pairs with the acquire load in ShowWalkProgress: whoever sees a position also sees
// the text and count stored before it.
void TQXWeb::NoteWalkProgress(const QString& text, int count, int position)
{
    walkProgress.text.store(&text, std::memory_order_relaxed);
    walkProgress.count.store(count, std::memory_order_relaxed);
    walkProgress.position.store(position, std::memory_order_release);
    const qint64 now = walkClock.elapsed();
    // The order of the tests matters: `posted` is set only once the interval has passed. With the
    // last hand-over at 100 ms, an element at 110 ms is just stored; one at 117 ms is posted,
    // unless an earlier hand-over still waits, and then the next element tries again.
    if (now - walkProgress.lastPost < WalkProgressIntervalMs || walkProgress.posted.exchange(true))
        return;
    walkProgress.lastPost = now;
    QMetaObject::invokeMethod(
        this,
        [this, walk = walkProgress.walk] {
            // A hand-over that arrives after its walk has ended belongs to no operation.
            if (walk == walkRunning)
                ShowWalkProgress();
        },
        Qt::QueuedConnection);
}

void TQXWeb::ShowWalkProgress()
{
    // Cleared before the position is read, so that an element noted after the read can post a
    // hand-over of its own.
    walkProgress.posted = false;
    const int position = walkProgress.position.load(std::memory_order_acquire);
    const QString* text = walkProgress.text.load(std::memory_order_relaxed);
    // No text means that no element has been counted yet. An unchanged position is not shown
    // again, as when the final call follows a hand-over that already showed it.
    if (!text || position == walkProgress.shown)
        return;
    walkProgress.shown = position;
    ShowProgressCount(*text, walkProgress.count.load(std::memory_order_relaxed), position);
}

// An empty path means that no centre is set; RunListDownload then sends no request but still
// saves.
QString TQXWeb::CentrePath(const QString& prefix, const QString& suffix) const
{
    const QString centre = QXData->GetCentreGuid();
    return centre.isEmpty() ? QString() : prefix + EncodePathSegment(centre) + suffix;
}

// The common course of a list download: request, walk, exchange, save. A refused call changes
// nothing. `discard` runs at both ends, so leftovers of a failed walk do not reach the next one.
// The result is true once the new list is in place, even if the save then reports a failure.
bool TQXWeb::RunListDownload(ProgressTarget* progressTarget, const ListDownload& download)
{
    if (busy)
        return false;
    SetBusy(true);
    lastDownloadTimes = {};
    download.discard();
    progress = progressTarget;

    bool result = false;
    std::shared_ptr<void> replaced;
    if (!download.path.isEmpty()) {
        PrepareGet(download.path);
        ShowProgressText(download.downloadingText);
        const ServiceReply reply = TimedRequest(WaitMode::ExcludeUserInput);
        if (reply.error) {
            ShowConnectionError(reply.errorText);
        } else if (reply.content.isEmpty()) {
            ShowConnectionError(QLatin1String(EmptyReplyText));
        } else {
            try {
                QElapsedTimer timer;
                timer.start();
                WalkOnListWorker(download.walker, reply.content, WaitMode::ExcludeUserInput);
                lastDownloadTimes.walk = timer.nsecsElapsed();
                timer.restart();
                replaced = download.install();
                lastDownloadTimes.replace = timer.nsecsElapsed();
                result = true;
            } catch (const std::exception& e) {
                ShowConnectionError(QString::fromStdString(e.what()));
            }
        }
    }

    QElapsedTimer timer;
    timer.start();
    // Runs whatever the outcome, so after a failed download the list held so far is written.
    // `write` is called here to prepare the job, and the worker runs what it returns. On the
    // `save` path the old records are freed when this function returns.
    if (download.write) {
        WriteOnListWorker(WaitMode::ExcludeUserInput, download.write(), replaced, download.writeFailure);
    } else {
        download.save();
    }
    lastDownloadTimes.save = timer.nsecsElapsed();
    download.discard();
    progress = nullptr;
    SetBusy(false);
    return result;
}

bool TQXWeb::DownloadEventTypes(ProgressTarget* progressTarget)
{
    return RunListDownload(progressTarget,
        { QStringLiteral("eventtype/getalleventtypes/"), QStringLiteral("Downloading event list..."),
            eventJSONParser, [this] { return ReplaceList(QXData->eventList, eventDownloadList); },
            [] { return QXFile->EventsWrite(); }, QStringLiteral("The event types could not be saved."), {},
            [this] {
                eventDownloadList.Clear();
                currentEvent = {};
            } });
}

bool TQXWeb::DownloadCentreRecords(ProgressTarget* progressTarget)
{
    return RunListDownload(progressTarget,
        { CentrePath(QStringLiteral("centrerecordlist/GetCentreRecordList/"), QString()),
            QStringLiteral("Downloading centre record list..."), crJSONParser,
            [this] { return ReplaceList(QXData->crList, crDownloadList); }, [] { return QXFile->CRsWrite(); },
            QStringLiteral("The centre records could not be saved."), {},
            [this] {
                crDownloadList.Clear();
                currentCR = {};
            } });
}

bool TQXWeb::DownloadPersonalBests(ProgressTarget* progressTarget)
{
    return RunListDownload(progressTarget,
        { CentrePath(QStringLiteral("pblist/getpblist/"), QString()),
            QStringLiteral("Downloading PB list..."), pbJSONParser,
            [this] { return ReplaceList(QXData->pbList, pbDownloadList); }, [] { return QXFile->PBsWrite(); },
            QStringLiteral("The personal bests could not be saved."), {},
            [this] {
                pbDownloadList.Clear();
                currentPB = {};
            } });
}

bool TQXWeb::DownloadSeasonEventsWithProgress(ProgressTarget* progressTarget, const QDateTime& date)
{
    const QString day = EncodePathSegment(TUtilities::FormatEventDate(date));
    return RunListDownload(progressTarget,
        { CentrePath(QStringLiteral("events/geteventsforcentre/"), QLatin1Char('/') + day + QLatin1Char('/')),
            QStringLiteral("Downloading season event list..."), eventGUIDJSONParser,
            [this] {
                // The filter works on the new list and so comes after the exchange, but before the
                // save.
                auto replaced = ReplaceList(QXData->eventGuidList, eventGuidDownloadList);
                QXData->FilterEventGuidsByAccess();
                return replaced;
            },
            // The day's event file is also written by the day's entry writer, with which this save keeps
            // step on the interface thread. Saved under the day that was asked for, so another day's events
            // never land in this day's file.
            {}, {},
            [date] {
                SaveReport::ShownOnce(
                    QXFile->SaveEventGUIDs(date), QStringLiteral("The day's events could not be saved."));
            },
            [this] {
                eventGuidDownloadList.Clear();
                currentEventGuid = {};
            } });
}

bool TQXWeb::DownloadSeasonEvents(const QDateTime& date)
{
    return DownloadSeasonEventsWithProgress(nullptr, date);
}

// Follows RunListDownload's course but keeps input live during the waits, so the user can go on
// working. An empty reply is passed over without a message: the held members stay and the result
// is false.
bool TQXWeb::DownloadMembers(ProgressTarget* progressTarget)
{
    if (busy)
        return false;
    SetBusy(true);
    lastDownloadTimes = {};
    memberDownloadList.Clear();
    currentMember = {};
    const QString centre = QXData->GetCentreGuid();
    progress = progressTarget;

    bool result = false;
    std::shared_ptr<void> replaced;
    if (!centre.isEmpty()) {
        PrepareGet(
            QStringLiteral("memberlist/getmemberlist/") + EncodePathSegment(centre) + QLatin1Char('/'));
        ShowProgressText(QStringLiteral("Downloading member list..."));
        const ServiceReply reply = TimedRequest(WaitMode::KeepInputLive);
        if (reply.error) {
            ShowConnectionError(reply.errorText);
        } else if (!reply.content.isEmpty()) {
            try {
                QElapsedTimer timer;
                timer.start();
                WalkOnListWorker(MemberJSONParser, reply.content, WaitMode::KeepInputLive);
                lastDownloadTimes.walk = timer.nsecsElapsed();
                timer.restart();
                replaced = ReplaceList(QXData->memberList, memberDownloadList);
                QXData->FilterMembersBySchool();
                lastDownloadTimes.replace = timer.nsecsElapsed();
                result = true;
            } catch (const std::exception& e) {
                ShowConnectionError(QString::fromStdString(e.what()));
            }
        }
    }

    QElapsedTimer timer;
    timer.start();
    // Written from a copy of the list on the worker, as the other lists are: a centre's members held the
    // interface thread for a write of megabytes.
    WriteOnListWorker(WaitMode::KeepInputLive, QXFile->MembersWrite(), replaced,
        QStringLiteral("The members could not be saved."));
    lastDownloadTimes.save = timer.nsecsElapsed();
    // Also started after a failed download or without a centre, once the write has ended.
    StartPortraitThread();
    memberDownloadList.Clear();
    currentMember = {};
    progress = nullptr;
    SetBusy(false);
    return result;
}

bool TQXWeb::DownloadEventResults(const QString& eventGuid)
{
    return FetchEventResults(eventGuid, 0, 0, false);
}

bool TQXWeb::DownloadEventResultsEx(const QString& eventGuid, bool skipSave)
{
    return FetchEventResults(eventGuid, 0, 0, skipSave);
}

// Leaves one event's entries in `eventResultDownloadList`. An empty guid sends no request and
// returns true with that list empty; a connection error, an empty reply or a failed walk returns
// false without a message.
bool TQXWeb::FetchEventResults(const QString& eventGuid, int count, int index, bool skipSave)
{
    // Entry lists show no progress, whatever position in a run of downloads this one has.
    Q_UNUSED(count);
    Q_UNUSED(index);
    // Emptied even when refused, so the staging list never holds entries of another event.
    QXData->eventResultDownloadList.Clear();
    if (busy)
        return false;
    SetBusy(true);
    lastDownloadTimes = {};
    progress = nullptr;
    entryDownloadList.Clear();
    currentEntry = {};

    bool result = true;
    if (!eventGuid.isEmpty()) {
        // Looked up before the walk because the start handler copies values from both into new
        // entries. Either may be null when the event or its type is not in the lists.
        resultsEvent = QXData->eventGuidList.Find(eventGuid);
        resultsEventType = resultsEvent ? QXData->eventList.Find(resultsEvent->eventType) : nullptr;
        PrepareGet(QStringLiteral("events/geteventresultsbyevent/") + EncodePathSegment(eventGuid));
        const ServiceReply reply = TimedRequest(WaitMode::KeepInputLive);
        result = false;
        if (!reply.error && !reply.content.isEmpty()) {
            try {
                eventResultGUIDJSONParser->ProcessJSONBytes(reply.content);
                ReplaceList(QXData->eventResultDownloadList, entryDownloadList);
                if (!skipSave)
                    SaveReport::ShownOnce(QXFile->SaveEventResultGUIDs(QXData->currentSettings.current_date),
                        QStringLiteral("The day's entries could not be saved."));
                result = true;
            } catch (const std::exception&) {
                // The save is inside the try as well, so an exception may come after the exchange;
                // emptying the list keeps a false result from coming with entries.
                QXData->eventResultDownloadList.Clear();
            }
        }
    }

    entryDownloadList.Clear();
    currentEntry = {};
    resultsEvent.reset();
    resultsEventType.reset();
    SetBusy(false);
    return result;
}

// Starts a fresh record, dropping one still unfinished, so an object that opens inside another
// takes its place. With a count of 500, the first element reserves 500 places in the empty list.
template <class T>
void TQXWeb::BeginRecord(
    CurrentRecord<T>& current, RecordList<T>& list, TJSONParser* walker, const QString& text)
{
    current.record = std::make_shared<T>();
    current.hasValue = false;
    const int count = walker->CurrentCount(0);
    if (count > 0) {
        // Sized once for the reply's elements rather than regrown as it fills.
        if (list.IsEmpty())
            list.Reserve(std::size_t(count));
        NoteWalkProgress(text, count, walker->Processing(0));
    }
}

// A value that arrives while no record is open is dropped.
template <class T> void TQXWeb::AddValue(CurrentRecord<T>& current, const QString& key, QString&& value)
{
    if (!current.record)
        return;
    current.record->SetValue(key, std::move(value));
    current.hasValue = true;
}

// An object that brought no value adds nothing: [{"a":1},{}] gives one record. After the reset, a
// further end without a new start finds no record and adds nothing either.
template <class T> void TQXWeb::EndRecord(CurrentRecord<T>& current, RecordList<T>& list)
{
    if (current.record && current.hasValue)
        list.Add(std::move(current.record));
    current = {};
}

// `current` and `list` are captured by reference and have to live as long as the walker.
// `progressText` is captured by value, and NoteWalkProgress keeps the address of that copy during
// a walk.
template <class T>
TJSONParser* TQXWeb::NewRecordWalker(
    CurrentRecord<T>& current, RecordList<T>& list, const QString& progressText)
{
    auto* walker = new TJSONParser(this);
    walker->OnNewJSONObject = [this, &current, &list, walker, progressText](
                                  const QString&) { BeginRecord(current, list, walker, progressText); };
    walker->OnNewJSONValue = [this, &current](const QString& name, QString&& value) {
        AddValue(current, name, std::move(value));
    };
    walker->OnEndJSONObject = [this, &current, &list](const QString&) { EndRecord(current, list); };
    return walker;
}

// Has to run before the first list download, which uses these walkers. Each gets its own current
// record and staging list, the same pair that the matching download discards and installs.
void TQXWeb::SetUpListWalkers()
{
    eventJSONParser
        = NewRecordWalker(currentEvent, eventDownloadList, QStringLiteral("Processing event list"));
    MemberJSONParser
        = NewRecordWalker(currentMember, memberDownloadList, QStringLiteral("Processing member list"));
    crJSONParser
        = NewRecordWalker(currentCR, crDownloadList, QStringLiteral("Processing centre record list"));
    pbJSONParser = NewRecordWalker(currentPB, pbDownloadList, QStringLiteral("Processing PB list"));
    eventGUIDJSONParser = NewRecordWalker(
        currentEventGuid, eventGuidDownloadList, QStringLiteral("Processing season event list"));
}

// Only the root and the elements of an array (objects without a name) start an entry; it starts out with
// what the scheduled event already tells, and the reply's values overwrite that.
void TQXWeb::eventResultGUIDJSONParserNewJSONObject(const QString& name)
{
    if (!name.isEmpty())
        return;
    auto entry = std::make_shared<t_event_result_guids>();
    if (resultsEventType)
        entry->improvement = resultsEventType->improvement;
    if (resultsEvent) {
        entry->eventType = resultsEvent->eventType;
        entry->eventGuid = resultsEvent->eventGuid;
    }
    currentEntry.record = std::move(entry);
    // The values copied from the event do not count, so an object without values of its own is
    // still left out of the list.
    currentEntry.hasValue = false;
}
void TQXWeb::eventResultGUIDJSONParserNewJSONValue(const QString& name, const QString& value)
{
    AddValue(currentEntry, name, QString(value));
}
void TQXWeb::eventResultGUIDJSONParserEndJSONObject(const QString&)
{
    EndRecord(currentEntry, entryDownloadList);
}
