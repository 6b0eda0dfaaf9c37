#pragma once
#include "model/RecordList.h"
#include "model/Records.h"
#include "service/UploadRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class ProgressTarget;
class QNetworkAccessManager;
class TJSONParser;
class WorkerThread;

enum TSignInResult { srSignedIn = 0, srRejected = 1, srFailed = 3 };

// The outcome of one request: the reply's bytes, or the error that ended it. An HTTP error status is an
// error whose text is the status line, but its body is still kept.
// Where the time of the last download went, in nanoseconds: the request until its reply had arrived, the
// walk into records, the store list's replacement with its filter, and the save.
struct DownloadStageTimes {
    qint64 transfer = 0;
    qint64 walk = 0;
    qint64 replace = 0;
    qint64 save = 0;
};

struct ServiceReply {
    bool error = false;
    QString errorText;
    QByteArray content;
    int status = 0;
    // Every byte of the request had gone out when it failed without an answer: the service may have acted
    // on it.
    bool answerLost = false;
};

// Who started an upload: the official with a tap, or the program by itself (Back with automatic upload).
enum class UploadStart { ByOfficial, ByProgram };

// The only client of the results service. One operation runs at a time: while a request waits, the
// event loop goes on, and an operation started meanwhile (by a timer or a click) is refused at once,
// touching nothing.
class TQXWeb : public QObject {
    Q_OBJECT
public:
    explicit TQXWeb(QObject* parent = nullptr);
    ~TQXWeb() override;

    // The reply that refuses the credentials: a quoted JSON string, quotes included.
    static constexpr const char* RejectionText = "\"Please check credentials\"";

    void PrepareGet(const QString& path);
    // Adds one form field and makes the prepared request a form POST.
    void AddPostParam(const QString& name, const QString& value);

    // The message the official sees for an error text (first matching class wins).
    static QString ConnectionErrorMessage(const QString& errorText);
    // The error text says that the service could not be reached at all.
    static bool IsLinkDown(const QString& errorText);
    void ShowConnectionError(const QString& errorText);
    // What an upload whose answer was lost says: the service may hold the results, so they are kept and
    // the next upload settles it.
    static QString UploadAnswerLostMessage(const QString& errorText);

    TSignInResult RequestUserAccess(
        const QString& userName, const QString& password, bool showErrors, ProgressTarget* progressTarget);
    TSignInResult SignIn(const QString& userName, const QString& password);
    TSignInResult SignInWithProgress(
        const QString& userName, const QString& password, bool showErrors, ProgressTarget* progressTarget);
    // Signs in again with the stored user; false only when the service refused the credentials.
    bool Reauthenticate();
    bool HasResultsEntryAccess() const;

    bool IsBusy() const { return busy; }

signals:
    // Raised when a request starts and when it ends, so that controls that start requests follow it.
    void BusyChanged(bool busy);

public:
    // A request ends with an error when no byte has moved either way for this long; a transfer that is
    // moving is never cut.
    void SetRequestTimeout(int milliseconds) { requestTimeoutMs = milliseconds; }
    int RequestTimeout() const { return requestTimeoutMs; }
    // A reply larger than this fails its request.
    void SetReplyLimit(qint64 bytes) { replyLimit = bytes; }
    static constexpr qint64 DefaultReplyLimit = 256LL * 1024 * 1024;

    // A variable path segment (a GUID, a date) made safe for a request path.
    static QString EncodePathSegment(const QString& segment);
    // The form body of the given fields, every name and value percent-encoded as UTF-8.
    static QByteArray EncodeForm(const QList<QPair<QString, QString>>& fields);
    // Requests go over https only; plain http only to this machine.
    static bool IsAllowedServiceAddress(const QUrl& address);
    // Same scheme, host and port: the only redirects that are followed.
    static bool IsSameServer(const QUrl& a, const QUrl& b);

    // Where the running operation shows its progress; none when null. Every operation sets it null again
    // when it ends.
    ProgressTarget* progress = nullptr;

    TJSONParser* UserDataJSONParser = nullptr;

private:
    enum class WaitMode { KeepInputLive, ExcludeUserInput };

    // Sends the prepared request and waits for it in a local event loop.
    ServiceReply PerformRequest(WaitMode mode);
    void ShowProgressText(const QString& text);
    void ShowProgressCount(const QString& text, int count, int position);

    void UserDataJSONParserNewJSONObject(const QString& name);
    void UserDataJSONParserNewJSONValue(const QString& name, const QString& value);
    void UserDataJSONParserEndJSONObject(const QString& name);

    QNetworkAccessManager* network = nullptr;
    bool busy = false;
    void SetBusy(bool value)
    {
        busy = value;
        emit BusyChanged(value);
    }
    int requestTimeoutMs = 30000;
    // The official was told that the service cannot be reached, and no request has been answered since.
    bool outageTold = false;
    UploadStart uploadStart = UploadStart::ByOfficial;
    qint64 replyLimit = DefaultReplyLimit;

    QString requestAddress;
    QByteArray requestMethod;
    QList<QPair<QString, QString>> requestParams;

    bool accessMode = false;
    bool loginStateChanged = false;
    std::shared_ptr<t_user_data> currentUser;
    bool currentUserHasValue = false;
    bool currentUserHasUserKey = false;
    std::shared_ptr<t_user_event_access> currentAccess;
    bool currentAccessHasValue = false;
    RecordList<t_user_data> userDataDownloadList;
    RecordList<t_user_event_access> userAccessDownloadList;

public:
    // Downloads. Each sends one GET, walks the reply into records, replaces the store's list with them in
    // reply order and saves the list; true on success. An HTTP error status is a failed download whatever
    // its body. The failures of the interface-thread downloads and of the member download show a
    // message; a download that needs the centre GUID and has none sends nothing.
    bool DownloadEventTypes(ProgressTarget* progressTarget);
    // Also starts the portrait walk, whatever the outcome.
    bool DownloadMembers(ProgressTarget* progressTarget);
    bool DownloadCentreRecords(ProgressTarget* progressTarget);
    bool DownloadPersonalBests(ProgressTarget* progressTarget);
    // The scheduled events of the day, cut down to the user's event access and saved as that day's file.
    bool DownloadSeasonEventsWithProgress(ProgressTarget* progressTarget, const QDateTime& date);
    bool DownloadSeasonEvents(const QDateTime& date);
    // One scheduled event's entry list into the staging list eventResultDownloadList, which every call
    // empties first, so that after a failure it never holds another event's entries. Unless skipSave, the
    // staging list is merged into the working day's entries and their file. Failures are silent: entry
    // lists are fetched in the background and retried later. An empty event GUID succeeds at once.
    bool DownloadEventResults(const QString& eventGuid);
    bool DownloadEventResultsEx(const QString& eventGuid, bool skipSave);
    bool FetchEventResults(const QString& eventGuid, int count, int index, bool skipSave);
    // Starts the background walk that fetches the portraits of the members not tried yet, over the member
    // list as it stands now. At most one walk runs: a start meanwhile runs one more walk once it has ended.
    void StartPortraitThread();
    // Ends a running walk without writing anything it fetched and forgets a start that waits (sign-out).
    void StopPortraitThread();
    bool PortraitWalkRunning() const;
    // Replies of this size or smaller are no picture (an empty answer, an error page, a placeholder).
    static constexpr int PortraitThreshold = 1000;
    // Only http and https addresses are fetched.
    static bool IsPortraitAddress(const QUrl& address);

    const DownloadStageTimes& LastDownloadTimes() const { return lastDownloadTimes; }

    // The list walkers; each fills one download list with records built through their key mapping.
    TJSONParser* eventJSONParser = nullptr;
    TJSONParser* MemberJSONParser = nullptr;
    TJSONParser* crJSONParser = nullptr;
    TJSONParser* pbJSONParser = nullptr;
    TJSONParser* eventGUIDJSONParser = nullptr;
    TJSONParser* eventResultGUIDJSONParser
        = NewDownloadWalker(&TQXWeb::eventResultGUIDJSONParserNewJSONObject,
            &TQXWeb::eventResultGUIDJSONParserNewJSONValue, &TQXWeb::eventResultGUIDJSONParserEndJSONObject);

private:
    // The record that a download's walker is filling; it joins the download list only once it got a value.
    template <class T> struct CurrentRecord {
        std::shared_ptr<T> record;
        bool hasValue = false;
    };
    // What a list download does besides the common steps.
    struct ListDownload {
        QString path; // empty: no request, the download fails silently
        QString downloadingText;
        TJSONParser* walker;
        // Replaces the store's list and filters it; gives the list replaced, to be freed on the worker.
        std::function<std::shared_ptr<void>()> install;
        // The save's write, made from the list as it stands, with the message of its failure; when there is
        // no write, save runs on the interface thread.
        std::function<std::function<bool(QString&)>()> write;
        QString writeFailure;
        std::function<void()> save;
        std::function<void()> discard; // drops the download list and the current record
    };
    // A list's walk, its write and the freeing of the list it replaced run on this worker while the
    // interface thread waits in a local event loop, so that the screen goes on painting and a second
    // operation meanwhile is refused as during the request.
    std::unique_ptr<WorkerThread> listWorker;
    void RunOnListWorker(WaitMode mode, const std::function<void()>& work);
    // Runs the list's write (none when empty) and lets go of the list it replaced on the worker, then says a
    // failed write once with `failure`.
    void WriteOnListWorker(WaitMode mode, std::function<bool(QString& error)> write,
        std::shared_ptr<void>& replaced, const QString& failure);
    // Rethrows on this thread what the walk threw.
    void WalkOnListWorker(TJSONParser* walker, const QByteArray& content, WaitMode mode);
    // The walk's latest progress, shown by the interface thread at most one hand-over at a time.
    struct WalkProgress {
        std::atomic<const QString*> text { nullptr };
        std::atomic_int count { 0 };
        std::atomic_int position { 0 };
        std::atomic_bool posted { false };
        quint64 walk = 0; // set before the walk starts
        qint64 lastPost = 0; // the worker's
        int shown = -1; // the interface thread's
    } walkProgress;
    quint64 walksStarted = 0;
    quint64 walkRunning = 0; // 0: none
    QElapsedTimer walkClock;
    void NoteWalkProgress(const QString& text, int count, int position);
    void ShowWalkProgress();
    using WalkerHandler = void (TQXWeb::*)(const QString&);
    using WalkerValueHandler = void (TQXWeb::*)(const QString&, const QString&);
    TJSONParser* NewDownloadWalker(WalkerHandler begin, WalkerValueHandler value, WalkerHandler end);
    bool RunListDownload(ProgressTarget* progressTarget, const ListDownload& download);
    ServiceReply TimedRequest(WaitMode mode);
    QString CentrePath(const QString& prefix, const QString& suffix) const;
    template <class T>
    void BeginRecord(
        CurrentRecord<T>& current, RecordList<T>& list, TJSONParser* walker, const QString& text);
    template <class T> void AddValue(CurrentRecord<T>& current, const QString& key, QString&& value);
    template <class T> void EndRecord(CurrentRecord<T>& current, RecordList<T>& list);
    template <class T>
    TJSONParser* NewRecordWalker(CurrentRecord<T>& current, RecordList<T>& list, const QString& progressText);
    void SetUpListWalkers();

    void eventResultGUIDJSONParserNewJSONObject(const QString& name);
    void eventResultGUIDJSONParserNewJSONValue(const QString& name, const QString& value);
    void eventResultGUIDJSONParserEndJSONObject(const QString& name);

    RecordList<t_event_data> eventDownloadList;
    RecordList<t_member_data> memberDownloadList;
    RecordList<t_cr_data> crDownloadList;
    RecordList<t_pb_data> pbDownloadList;
    RecordList<t_event_guids> eventGuidDownloadList;
    RecordList<t_event_result_guids> entryDownloadList;
    CurrentRecord<t_event_data> currentEvent;
    CurrentRecord<t_member_data> currentMember;
    CurrentRecord<t_cr_data> currentCR;
    CurrentRecord<t_pb_data> currentPB;
    CurrentRecord<t_event_guids> currentEventGuid;
    CurrentRecord<t_event_result_guids> currentEntry;

    // One member of a portrait walk, with the address read when the walk started; without an address, a
    // portrait saved earlier, read from its file.
    struct PortraitJob {
        std::shared_ptr<t_member_data> member;
        QUrl address;
        // Taken on the interface thread; the walk names the file from it (none when it names no file).
        QString memberGuid;
    };
    void ThreadPortraitRun(WorkerThread& thread, const std::vector<PortraitJob>& jobs, const QString& folder,
        const QString& staging, int timeoutMs);
    // On the interface thread: the member's picture from the bytes, and its portrait file.
    void LoadPortraitFromStream(t_member_data& member, const QByteArray& bytes);
    // On the interface thread: a decoded picture, and its PNG as the portrait file.
    void InstallPortrait(t_member_data& member, const QImage& picture, const QByteArray& png);
    // On the interface thread: the member's picture, handed to the screens that show it.
    void ShowPortrait(t_member_data& member, const QImage& picture);
    void ThreadPortraitAfterExecute();
    std::unique_ptr<WorkerThread> ThreadPortrait;
    bool portraitRestartPending = false;
    // The running walk fetches some portrait: the flags it sets are saved at its end.
    bool portraitWalkFetches = false;
    // The scheduled event whose entry list is being fetched, and its event type; either may be null.
    std::shared_ptr<t_event_guids> resultsEvent;
    std::shared_ptr<t_event_data> resultsEventType;
    DownloadStageTimes lastDownloadTimes;

public:
    // Result upload and the daily usage record.

    // Posts the records that are not uploaded yet: those the service knows (with an entry identifier text)
    // first, then the new ones, in batches of at most UploadBatchSize, never two records of one member in a
    // batch. True when every batch was accepted or nothing needed sending; false at the first batch that
    // failed, whose error has been shown. Refused (false, no message) while another operation runs.
    // While the link stays down, an upload the program started by itself after the official was told says
    // nothing more; an upload the official started always answers.
    bool UploadResults(const RecordList<t_record_upload_data>& records, bool noRecalcPositions,
        UploadStart start = UploadStart::ByOfficial);
    bool PostResultBatch(const std::vector<std::shared_ptr<t_record_upload_data>>& batch,
        bool noRecalcPositions, QStringList& redownloadedEvents, bool& mayRedownload);
    static constexpr int UploadBatchSize = 10;

    // "1:05.23" as seconds, "65.23"; the fraction is kept as written, at least two digits ("12.5": "12.50").
    static QString ResultToSeconds(const QString& result);
    // Neither empty nor the zero GUID (in any letter case).
    static bool IsRealGuid(const QString& guid);
    // A bare JSON number for the text: digits with at most one point inside, an optional leading minus,
    // leading zeros dropped; empty when the text is no decimal number.
    static QString DecimalNumberText(const QString& text);
    // The text as the inside of a JSON string.
    static QString JSONEscape(const QString& text);
    // The body of one batch, holding every given record (each must have whole bare values).
    static QByteArray ResultBatchBody(
        const QString& centreGuid, bool keepPositions, const std::vector<const t_record_upload_data*>& sent);

    // The usage record of the day, as created before its first post: not uploaded, the present time.
    static std::shared_ptr<t_hardware_info> NewDailyHardwareInfo(const QDateTime& date);
    // "Ardenta Mobile [" + the platform word + major + "." + minor + "]".
    static QString DailyDescription(const QString& platformWord, int major, int minor);
    // The description for the system that runs.
    static QString DailyDescription();
    // The platform word and the system's major and minor version: "Windows 10.0"; no word elsewhere.
    static QString SystemText(const QString& platformWord, int major, int minor);
    static QString SystemText();
    // The description is written as it stands: it must arrive escaped (JSONEscape). Empty when the rating
    // is no decimal number.
    static QByteArray HardwareInfoBody(const QString& centreGuid, const t_hardware_info& record);
    // True when the post raised no error; never shows a message.
    bool PostHardwareInfo(const t_hardware_info* record);
    // Sends the day's usage record unless the service accepted it already; saved only once accepted.
    void UpdateDailyHardwareInfo(const QDateTime& date);

private:
    // Prepares a POST of the JSON body (UTF-8, "application/json").
    void PrepareJsonPost(const QString& path, const QByteArray& body);
    QByteArray requestJson; // set: the prepared POST sends this JSON instead of form fields
};

extern TQXWeb* QXWeb;
