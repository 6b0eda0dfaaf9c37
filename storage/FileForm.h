#pragma once
#include "model/RecordList.h"
#include "model/Records.h"
#include "model/Result.h"
#include "model/Settings.h"
#include "storage/NominationFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

class ProgressTarget;
class QFile;
class WorkerThread;

// The file store: the data folder tree, every local file, and the loads and saves of the store's lists.
//
// Files hold 8-bit text in the system code page (QByteArray here); text becomes bytes only in the writers
// and parsers. Every overwrite is atomic (a temporary file beside the target, then a rename), so a failed
// write leaves the previous file whole. Writes and saves return false on failure and leave the file's
// name and the system's reason in LastError(); loads never fail, they load what they can.
class TQXFile : public QObject {
    Q_OBJECT
public:
    explicit TQXFile(QObject* parent = nullptr);
    ~TQXFile() override;

    // Folders, each created when missing every time it is asked for. Paths end with "/".
    QString GetDataFolder() const;
    QString GetCentreFolder() const;
    QString GetUserFolder() const;
    // The user folder itself for a day of year 2000 or earlier (the zero date included).
    QString GetDateFolder(const QDateTime& day) const;
    QString GetNominationsFolder() const;
    QString GetPortraitsFolder() const;
    // A text from the data as one file or folder name: separators and characters that a name does not
    // allow become "_", and "." or ".." (the folder itself or its parent) are refused the same way. A text
    // of allowed characters stays unchanged, so existing folders keep their names.
    static QString SafeName(const QString& text);

    // A signed-in context: a centre or a user is set. The guarded record files need one.
    bool HasUserContext() const;

    // Reading and writing files of every kind, and the logs.
    //
    // Larger files are refused: a centre's largest real file is tens of MB.
    static constexpr qint64 MaxReadSize = 256LL * 1024 * 1024;
    // The whole file into buffer; a missing file leaves buffer as it was and is no error. A file above
    // MaxReadSize is not read: that fails, and the official is told once which file it was.
    static bool ReadFile(const QString& path, QByteArray& buffer, QString* error = nullptr);
    // A file that is there but cannot be read, or whose header cannot be, is said once as it stands (until
    // it changes), with `what` naming it ("The member file"), its place in the data folder and the reason.
    // No save writes over it while it stands so: each fails with KeptUnreadReason in its error.
    static void ReportUnreadable(const QString& path, const QString& what, const QString& error);
    // The same for a read that a save makes first, whose own failure is then the one message.
    static void NoteUnreadable(const QString& path, const QString& error);
    static constexpr const char* KeptUnreadReason = "it could not be read, so it is not written over";
    // A record file whose header's count is not a number of records (a whole number from 0 to 2147483647).
    static constexpr const char* HeaderUnreadReason = "the count in its header is not a number of records";
    // A file's lines, for a reader that needs each line only until it takes the next: the file is read a
    // piece at a time into a buffer that is kept for the next file, so that reading a file of any size
    // takes no memory of its size and lands in pages touched before. Every piece comes from the one file
    // opened, so a file replaced meanwhile (saves rename) is read whole as it was. The file is checked and
    // fails as ReadFile does; a missing file has no lines.
    class FileLines {
    public:
        // The size of the pieces read, large enough that a piece costs one call and small enough to stay in
        // the processor's cache while its lines are parsed.
        static constexpr std::size_t PieceSize = 256 * 1024;

        FileLines() = default;
        ~FileLines();
        FileLines(const FileLines&) = delete;
        FileLines& operator=(const FileLines&) = delete;

        bool Open(const QString& path, QString* error = nullptr);
        // The next line as TakeLine cuts it off the text, valid until the next call; false when no text is
        // left, or when a read failed (Failed() then holds, with the reason in the error given to Open).
        bool Next(QByteArrayView& line);
        // In place of Next: the next whole lines, each with its CR LF (the text's last line may lack it),
        // into out, as many as fit in least bytes (at least one, however long), read from the file straight
        // into out; false when no text is left or a read failed. Cut at their CR LFs, they are the lines
        // that Next would give.
        bool NextLines(QByteArray& out, qsizetype least);
        bool Failed() const { return failed; }
        // The bytes of the file not yet given out as lines, as the file's size stood at Open.
        qint64 Remaining() const { return std::max<qint64>(0, size - consumed); }

    private:
        bool Fill();
        bool ReadInto(QByteArray& out, qsizetype& size);
        qint64 Read(char* into, qint64 most);

        std::unique_ptr<QFile> file;
        QString path;
        QString* error = nullptr;
        std::vector<char> buffer;
        // The bytes not yet given out are [begin, filled); no CR LF starts in [begin, searched).
        std::size_t begin = 0;
        std::size_t searched = 0;
        std::size_t filled = 0;
        qint64 size = 0;
        qint64 consumed = 0;
        bool atEnd = true;
        bool failed = false;
    };
    // Overwrite replaces the file atomically; otherwise the text is appended (a missing file is created).
    static bool WriteText(
        const QString& path, const QByteArray& text, bool overwrite, QString* error = nullptr);
    static bool WriteFile(const QString& path, const QByteArray& text, QString* error = nullptr);
    // A file written whole beside its target, not yet under its name. Several are staged, then put in place
    // in the order that a crash between them needs. A failure leaves the reason in error.
    struct StagedFile {
        QString path;
        QString temporary;
        QString error;
    };
    // How far the text is taken before the file is put in place. ToDisk: flushed to the disk, so that it
    // outlives a crash of the machine; for what an official entered. ToSystem: handed to the system, which
    // writes it within seconds; it outlives the program killed at any point, not the machine losing power
    // before then. Only for downloaded data that the next download fetches again, and only where what
    // stands for it on disk is checked against it when loaded (see LoadEventGUIDs).
    enum class Flush { ToDisk, ToSystem };
    // The temporary is made in stagingFolder, on the file's disk, when one is given; else beside the file.
    static bool StageFile(StagedFile& file, const QByteArray& text, Flush flush = Flush::ToDisk,
        const QString& stagingFolder = QString());
    // Replaces the target atomically, as WriteFile does.
    static bool CommitStagedFile(StagedFile& file);
    // Only where no file of the target's name is there, even one that appeared since the staging: else
    // nothing is written, and that is no failure.
    static bool CommitNewStagedFile(StagedFile& file);
    static void DiscardStagedFile(StagedFile& file);
    // The logs' time stamp, "dd/MM/yyyy HH:mm:ss.zzz" with the locale's date and time separators.
    static QString LogTimeStamp(const QDateTime& moment);
    // Appends one log line: the time stamp, then every text, each followed by ",", then CR LF.
    static bool AppendLogLine(
        const QString& path, const QDateTime& moment, const QStringList& texts, QString* error = nullptr);
    // A file's size and modification time: a write by anyone changes one of them. No file: size -1.
    struct FileStampData {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        bool operator==(const FileStampData&) const = default;
    };
    static FileStampData FileStamp(const QString& path);
    // The last failed save: the file's name and the system's reason. Interface thread only.
    QString LastError() const { return lastError; }

    // Removes what saves killed part-way left beside their files, where the system has no unnamed
    // temporary files: only our own files' temporaries ("settings.dat.Ab3xYz"), only in the data folder
    // tree, and only those untouched for a minute, so that a save under way keeps its copy.
    void RemoveStaleTemporaries();

    // Cutting: the text before the first CR LF (or separator character), the buffer keeping what follows;
    // without one, the whole buffer, which becomes empty. A lone CR or LF stays inside the line.
    static void TakeLine(QByteArray& buffer, QByteArray& line);
    static void TakeToken(QByteArray& buffer, QByteArray& field, const QByteArray& separator);
    static void TakeField(QByteArray& buffer, QByteArray& field);

    // Progress: a step text with the bar at 0 of 100; a step text with " %d of %d". From a worker the
    // counted report reaches the interface thread only every 1st, 13th or 97th item (by the size of the
    // total), and for the first and the last.
    void ReportProgress(ProgressTarget* progress, const QString& text);
    void ReportCountProgress(
        WorkerThread* thread, ProgressTarget* progress, const QString& text, int total, int current);
    void SyncProgress();

    // Record lines: text values are written with "," as "[COMMA]" and CR or LF as a space, and read back
    // with "[COMMA]" as ",".
    static QString EscapeCommas(const QString& text);
    static QString UnescapeCommas(const QString& text);
    static QByteArray EncodeText(const QString& text);
    // EncodeText appended to out, without a copy for the usual ASCII value.
    static void AppendEncoded(QByteArray& out, const QString& text);
    static QString DecodeText(QByteArrayView bytes);

    // Saves of the store's lists; without a user context they write nothing and succeed.
    // Loads replace their list with the file's records; without a user context the list is left alone.
    // With a thread the load runs on that thread's worker and the list is installed on the interface thread.
    //
    // SaveEvents, SaveMembers, SaveCRs and SavePBs split for a caller that formats and writes on a worker:
    // the job holds a copy of the list taken now, on the interface thread, and may run on any thread; it is
    // empty when the save writes nothing. EndListWrite, back on the interface thread, gives what the save
    // would have given.
    using ListWrite = std::function<bool(QString& error)>;
    bool EndListWrite(bool written, const QString& error) { return written || Failed(error); }

    // The event types: the event file and the user's favourite events, in one format.
    QString GetEventFileName() const;
    QString GetFavouriteEventFileName() const;
    static QByteArray FormatEvent(const t_event_data* record);
    static std::shared_ptr<t_event_data> ParseEvent(QByteArray line);
    bool SaveEvents(ProgressTarget* progress = nullptr);
    bool SaveFavouriteEvents(ProgressTarget* progress = nullptr);
    ListWrite EventsWrite();
    void LoadEvents(WorkerThread* thread = nullptr, ProgressTarget* progress = nullptr);
    void LoadFavouriteEvents(WorkerThread* thread = nullptr, ProgressTarget* progress = nullptr);

    // Members and their portraits.
    QString GetMemberFileName() const;
    // "unknown.png" for no member; empty when the member's GUID is not a well-formed GUID.
    QString GetPortraitFileName(const t_member_data* member) const;
    // The portrait's file in the portraits folder given; empty for a member whose GUID names no file.
    static QString PortraitFileIn(const QString& folder, const t_member_data* member);
    // The same from the member's GUID alone: empty when it names no file.
    static QString PortraitFileOf(const QString& folder, const QString& memberGuid);
    // Portraits are written through temporaries in the folder of every centre's portraits, not beside
    // them: the start-up looks for those a kill left behind there, not among thousands of pictures.
    QString GetPortraitStagingFolder() const;
    static bool WritePortraitFile(
        const QString& path, const QByteArray& png, const QString& stagingFolder, QString* error = nullptr);
    // The portraits folder and the files in it, looked at once for a whole list of members rather than
    // member by member: a centre has a portrait for nearly every member.
    struct PortraitsOnDisk {
        QString folder;
        QSet<QString> files;
    };
    static PortraitsOnDisk ListPortraits(const QString& folder);
    // The member's portrait file, and whether it is there: in onDisk when given, else on the disk.
    struct PortraitFile {
        QString path;
        bool there = false;
    };
    PortraitFile FindPortraitFile(const t_member_data& member, const PortraitsOnDisk* onDisk) const;
    QByteArray FormatMember(const t_member_data* record) const;
    // onDisk: the portraits there, for a whole list; without it the member's file is looked for.
    void AppendMember(
        QByteArray& out, const t_member_data& record, const PortraitsOnDisk* onDisk = nullptr) const;
    std::shared_ptr<t_member_data> ParseMember(QByteArray line) const;
    bool SaveMembers(ProgressTarget* progress = nullptr);
    ListWrite MembersWrite();
    // Keeps only the members of the current school (club), then starts the portrait walk
    // (portraitThreadStarter), which reads the saved portraits and fetches the others.
    void LoadMembers(WorkerThread* thread = nullptr, ProgressTarget* progress = nullptr);
    // Set by the web client: starts the portrait fetch after the member file was loaded.
    std::function<void()> portraitThreadStarter;

    // Centre records and PBs.
    QString GetCRFileName() const;
    QString GetPBFileName() const;
    static QByteArray FormatCR(const t_cr_data* record);
    static std::shared_ptr<t_cr_data> ParseCR(QByteArray line);
    static QByteArray FormatPB(const t_pb_data* record);
    static std::shared_ptr<t_pb_data> ParsePB(QByteArray line);
    bool SaveCRs(ProgressTarget* progress = nullptr);
    bool SavePBs(ProgressTarget* progress = nullptr);
    ListWrite CRsWrite();
    ListWrite PBsWrite();
    void LoadCRs(WorkerThread* thread = nullptr, ProgressTarget* progress = nullptr);
    void LoadPBs(WorkerThread* thread = nullptr, ProgressTarget* progress = nullptr);

    // The user details; the day's usage record, and the feedback file named from it.
    QString GetUserDataFileName() const;
    static QByteArray FormatUserData(const t_user_data* record);
    bool SaveUserData(ProgressTarget* progress = nullptr);
    QString GetHardwareInfoFileName(const t_hardware_info* record) const;
    // Empty when the record is null or has no date.
    QString GetFeedbackFileName(const t_hardware_info* record) const;
    static QByteArray FormatHardwareInfo(const t_hardware_info* record);
    static std::shared_ptr<t_hardware_info> ParseHardwareInfo(QByteArray line);
    bool SaveHardwareInfo(const t_hardware_info* record);
    // The day's usage record ("dd-mm-yyyy"); null without a file or user context.
    std::shared_ptr<t_hardware_info> LoadHardwareInfo(const QString& dayText);

    // The day's files, in the day's folder: its events and their entries.
    QString GetEventGUIDFileName(const QDateTime& day) const;
    QString GetEventResultGUIDFileName(const QDateTime& day) const;
    static QByteArray FormatEventGUIDs(const t_event_guids* record);
    static std::shared_ptr<t_event_guids> ParseEventGUIDs(QByteArray line);
    static QByteArray FormatEventResultGUIDs(const t_event_result_guids* record);
    static std::shared_ptr<t_event_result_guids> ParseEventResultGUIDs(QByteArray line);
    bool SaveEventGUIDs(const QDateTime& day, ProgressTarget* progress = nullptr);
    // Makes the day's entry list the file's content again, merges the staging list eventResultDownloadList
    // into it by key and saves it: entries changed in memory but not staged keep what the file held. The
    // file as the program last read or wrote it stands in for the reload while the file is unchanged, and
    // the file is written only when the merge changed what it would hold.
    bool SaveEventResultGUIDs(const QDateTime& day, ProgressTarget* progress = nullptr);
    // The same save for a caller that changed at most the `touched` entries since its last save. While the
    // list has had no record added, removed or replaced since the last whole save, nothing new is staged,
    // the file is as that save left it and every touched entry still holds what the file holds, the file
    // already holds what the save would write and nothing is done; otherwise the whole save runs.
    bool SaveEventResultGUIDs(const QDateTime& day, std::span<const t_event_result_guids* const> touched);
    // Whether that save would find the file holding what it would write, and so write nothing; it writes
    // nothing itself. The touched entries are noted for the save, which then checks only them again: a
    // screen's opening looks for its entrants among the day's entries one tick before it saves.
    bool DayEntriesHeld(const QDateTime& day, std::span<const t_event_result_guids* const> touched);
    // The merge for downloaded entries, which a later download can fetch again: the list and the picture of
    // the file take the staged entries at once, by key, and a worker writes the file, then the result files
    // prepared meanwhile, then the day's event file (which marks the events fetched), so the caller never
    // waits for the disk and no event is marked fetched on disk before its entries and its prepared results
    // are. The worker flushes the entry file, which also holds the entrants officials added, and hands the
    // prepared results and the event file to the system without flushing them (Flush::ToSystem): the
    // program killed at any point leaves them whole and in that order, and what a crash of the machine takes
    // of them is fetched again, since loading the day's events drops every mark that its entries or its
    // result file do not back (see LoadEventGUIDs). The list is made the file's content again by the next
    // load or save, not here: that costs a pass over the whole day at every event. A failed write is shown
    // with the file and what it holds, and written again by the next save or merge.
    void MergeEventResultGUIDs(const QDateTime& day);
    // Waits until what is being written of the day's files is in place (or has failed).
    void FinishDayEntryWrite();
    // An event marked fetched loads as fetched only while the day's entry file holds entries of it and its
    // result file is there: the marks are written without a flush after the data they stand for (see
    // MergeEventResultGUIDs), and one that a crash of the machine left without its data is fetched again
    // by the next pass. A result file of the day's events that the crash left empty (no text, or zeros
    // where its text was not written yet) holds nothing and is removed, so that the pass prepares it again.
    void LoadEventGUIDs(ProgressTarget* progress, const QDateTime& day);
    void LoadEventResultGUIDs(const QDateTime& day) { LoadEventResultGUIDs(nullptr, day); }
    void LoadEventResultGUIDs(ProgressTarget* progress, const QDateTime& day);

    // "settings.dat": readable and written with or without a user context.
    QString GetSettingsFileName() const;
    bool SaveSettings(ProgressTarget* progress = nullptr);
    void LoadSettings(ProgressTarget* progress);
    QByteArray FormatSettings(const s_settings& settings) const;
    // A new record from the defaults and the line; null when the line ends before "endofsettings".
    std::unique_ptr<s_settings> ParseSettings(QByteArray line) const;
    // The settings' date-time text: the time alone for the zero day, the date alone at midnight, else
    // both; in the locale's formats with a four-digit year.
    static QString DateTimeText(const QDateTime& value);
    static std::optional<QDateTime> ReadDateTimeText(const QString& text);

    // Load queue: thread components run one after another, then the completion runs on the interface thread.
    struct QueuedLoad {
        WorkerThread* thread;
        std::function<void(WorkerThread&)> run;
    };
    void StartEventLoad(ProgressTarget* progress, std::function<void()> completion);
    void StartLoadQueue(QList<QueuedLoad> queue, ProgressTarget* progress, std::function<void()> completion);
    void StartNextLoader();
    void RunLoadEvent(WorkerThread& sender);
    void RunLoadUserFiles(WorkerThread& sender);
    void ThreadTerminate();
    bool LoadQueueRunning() const;
    // The bulk loads; the completion runs on the interface thread whatever they found. The user files
    // (members, centre records, PBs, favourites) load on the queue's worker and LoadUserFiles returns at
    // once; the day's events and entries then load on the interface thread, as LoadDayFiles does before
    // it returns.
    void LoadUserFiles(ProgressTarget* progress, std::function<void()> completion);
    void LoadDayFiles(ProgressTarget* progress, std::function<void()> completion);
    std::unique_ptr<WorkerThread> eventThread;

    // Result files: one per event type, heat type, age group and gender of the working day, with a
    // "_Simple" variant for high jump entered the simple way. The last file read stays cached until any
    // save; a cache hit returns the cached list itself, whose results every reader shares.
    using ResultList = RecordList<t_result>;
    QString GetEventResultFileName(
        const QString& eventType, const QString& heatType, const QString& age, const QString& gender) const;
    bool HasEventResults(
        const QString& eventType, const QString& heatType, const QString& age, const QString& gender) const;
    // False for an event that the store does not hold.
    bool HasEventResultsFor(const QString& eventGuid) const;
    std::shared_ptr<ResultList> LoadEventResults(
        const QString& eventType, const QString& heatType, const QString& age, const QString& gender);
    // Null for an event that the store does not hold.
    std::shared_ptr<ResultList> LoadEventResultsFor(const QString& eventGuid);
    // The results a result file holds, read from any thread; none from a missing or unreadable file.
    static std::shared_ptr<ResultList> ReadEventResultFile(const QString& path);

signals:
    // Result files prepared for offline entry are in place: what was worked out from them before is stale.
    void PreparedResultsPlaced();

public:
    // Rewrites the file whole. Fails, writing nothing, when any of the four texts is empty; drops the
    // cache either way.
    bool SaveEventResults(const QString& eventType, const QString& heatType, const QString& age,
        const QString& gender, const ResultList* results);
    // The same for results lent by the caller, in the order written.
    bool SaveEventResults(const QString& eventType, const QString& heatType, const QString& age,
        const QString& gender, std::span<const t_result* const> results);
    // Formats the file's lines for these results as their save would, writing nothing: a save of the same
    // results soon after formats only those that changed meanwhile. For a screen's opening, which formats in
    // one tick and saves in the next.
    void FormatEventResults(const QString& eventType, const QString& heatType, const QString& age,
        const QString& gender, std::span<const t_result* const> results);
    // The file's formatted lines go, with the copies they were formatted from: an opening, whose rows are
    // all new, lets those of the rows it replaced go a tick before it formats its own.
    void ForgetEventResultLines(
        const QString& eventType, const QString& heatType, const QString& age, const QString& gender);
    // A result file made from downloaded entries, for the worker of MergeEventResultGUIDs to write with the
    // next merge. It is written only where no file is there by then, so that it never replaces results an
    // official entered meanwhile. Fails, queueing nothing, when any of the four texts is empty.
    bool PrepareEventResults(const QString& eventType, const QString& heatType, const QString& age,
        const QString& gender, const ResultList* results);
    static QByteArray FormatResult(const t_result* result);
    static std::shared_ptr<t_result> ParseResult(QByteArray line);

    // An event's result file as far as it can be told without reading it: this program's changes to it and
    // its stamp. What is worked out from the file's results holds while this stays the same; the stamp
    // alone can miss two writes of one size within the clock's step.
    struct ResultFileState {
        QString path;
        std::uint64_t changes = 0;
        FileStampData stamp;
        bool Exists() const { return stamp.size >= 0; }
        bool operator==(const ResultFileState&) const = default;
    };
    // An empty path for an event that the store does not hold or that names no file.
    ResultFileState EventResultFileStateFor(const QString& eventGuid) const;

    // Nomination files in the working day's Nominations folder. A group is saved, loaded and looked up
    // under NominationKey(name), so a name that needed sanitising still finds its file.
    using NominationList = RecordList<t_nomination>;
    QString GetNominationFileName(const QString& name) const;
    static QString NominationKey(const QString& name);
    static QByteArray FormatNomination(const t_nomination* nomination);
    static std::shared_ptr<t_nomination> ParseNomination(QByteArray line);
    bool SaveNominations(const NominationList& nominations, const QString& name);
    std::shared_ptr<NominationList> LoadNominations(const QString& name) const;
    // One entry per nomination file, under its key (the file's name without ".dat").
    RecordList<NominationList> LoadAllNominations() const;
    bool HasNominations() const;

private:
    bool Failed(const QString& error);
    // The member file written from the list given, the portraits in the folder looked for once.
    bool WriteMembers(const QString& path, const QString& portraitsFolder,
        const RecordList<t_member_data>& members, ProgressTarget* progress, QString& error);

    std::optional<QList<QueuedLoad>> loadQueue;
    ProgressTarget* queueProgress = nullptr;
    std::function<void()> onQueueDone;

    // The report a worker waits to have shown on the interface thread.
    ProgressTarget* syncTarget = nullptr;
    QString syncText;
    int syncTotal = 0;
    int syncCurrent = 0;

    QString lastError;

    // Result files: the last one read, kept until a save, and what this program wrote to them.
    std::shared_ptr<ResultList> resultCache;
    QString resultCacheFile;
    // Counts this program's changes to each result file.
    QHash<QString, std::uint64_t> resultFileChanges;
    // Called on every change this program makes to a result file: the cached read of it goes.
    void ResultFileChanged(const QString& path);
    // The lines last written to the result files, each with a copy of the result it was formatted from: a
    // save formats again only the results that changed since.
    struct ResultLines;
    std::shared_ptr<ResultLines> resultLines;

    // The day's files: the picture of the entry file, the merges into it and the writes on a worker.
    //
    // The day's entry file as last read or written, with records of its own as parsed from it: a reload of
    // an unchanged file copies them instead of parsing, and a save that would write the same text again
    // leaves the file alone.
    struct DayEntryFile {
        QString path;
        QByteArray text;
        RecordList<t_event_result_guids> entries;
        // Known: the text is exactly what saving `entries` writes.
        std::optional<bool> asSaved;
        FileStampData stamp;
        // False while a merge is not yet written: the disk still holds the text before it.
        bool onDisk = true;
        // Counts the merges, so that a write that finishes after a newer merge does not mark it written.
        std::uint64_t generation = 0;
    };
    std::optional<DayEntryFile> dayEntryFile;
    // The day's entry file as the start-up load read and parsed it on its worker, for the interface thread
    // to take unless the file changed since. The stamp is taken before the read.
    struct DayEntriesRead {
        QString path;
        FileStampData stamp;
        QByteArray text;
        RecordList<t_event_result_guids> entries;
        RecordList<t_event_result_guids> written;
        // Known: the text is exactly what saving `written` writes.
        std::optional<bool> asSaved;
    };
    std::optional<DayEntriesRead> dayEntriesRead;
    // Set on the interface thread before the load starts; read by its worker.
    QString dayEntriesToRead;
    void ReadDayEntries(WorkerThread& thread, ProgressTarget* progress);
    // LoadEventResultGUIDs; a file that cannot be read is said when `report`, else only kept from saves (a
    // save's own read, whose failure the save then tells).
    void ReadEventResultGUIDs(ProgressTarget* progress, const QDateTime& day, bool report);
    // The list of the text and the copy of what its saves write; null when the load was stopped.
    std::optional<DayEntriesRead> ParseDayEntries(
        DayEntriesRead read, WorkerThread* thread, ProgressTarget* progress);
    void InstallDayEntries(DayEntriesRead&& read);
    // Lines of the day's entry file that read as these records, in the text of the whole file between
    // begin and end: as the worker last formatted them, with where each record's line ends (counted from
    // begin), or as the file was read, whose lines go with the records only whole.
    struct FormattedEntries {
        std::vector<std::shared_ptr<const t_event_result_guids>> records;
        QByteArray text;
        qsizetype begin = 0;
        qsizetype end = 0;
        std::vector<qsizetype> ends;
    };
    std::shared_ptr<const FormattedEntries> formattedEntries;
    // Lines replaced on the interface thread, for the next write's worker to free.
    std::shared_ptr<const FormattedEntries> retiredEntries;
    // Memory for the texts of the day's entry file, kept from one write for the next: the worker writes
    // the file's megabytes again at every merge, and in memory touched before that costs a copy, where
    // fresh memory costs a fault for every page as well (more than the copy and the write together).
    class TextBuffers {
    public:
        // An empty text whose memory holds `capacity` bytes: one kept that nobody else holds any more when
        // there is one. Any thread.
        QByteArray Take(qsizetype capacity);
        // Kept for a Take once every other holder of the text has let it go.
        void Keep(const QByteArray& text);

    private:
        // The picture's text, the newest lines and the two writes under way hold one each; a load gives the
        // text it read.
        static constexpr std::size_t Kept = 4;
        std::mutex mutex;
        std::deque<QByteArray> texts;
    };
    TextBuffers textBuffers;
    // The lines of records that are the records before, in the same places, are taken as they are. The
    // text is written into memory from `buffers`, when given, and kept there for later writes.
    static std::shared_ptr<const FormattedEntries> FormatEntries(
        std::vector<std::shared_ptr<const t_event_result_guids>> records, const FormattedEntries* before,
        TextBuffers* buffers = nullptr);
    // The picture's records with the lines of the file they were read from; null when that text has none.
    static std::shared_ptr<const FormattedEntries> LinesOfFile(const DayEntryFile& image);
    // The day's events as a merge found them, as the lines of the file, for the worker to write.
    struct EventFileImage {
        QString path;
        // The entry file whose merge it follows: without that picture the marks wait for the next merge.
        QString entriesPath;
        int count = 0;
        std::vector<QByteArray> lines;
    };
    // The line of each of the day's events as last formatted, with the record and the mark it was formatted
    // from: the day's events are replaced, never edited but for their marks, so a merge formats again only
    // the lines of events replaced or marked since.
    struct EventLine {
        std::shared_ptr<const t_event_guids> record;
        bool downloaded = false;
        QByteArray text;
    };
    std::vector<EventLine> eventLines;
    // One write of the day's entry file on a worker; the interface thread collects its outcome.
    struct DayEntryWrite {
        std::thread thread;
        QString path;
        std::uint64_t generation = 0;
        QByteArray text;
        bool entriesPending = false;
        // The lines of the last write, reused for every record that has not changed since.
        std::shared_ptr<const FormattedEntries> formattedBefore;
        std::shared_ptr<const FormattedEntries> formatted;
        bool ok = false;
        QString error;
        // Result files prepared from the entries, put in place after them and before the day's event file.
        struct Prepared {
            StagedFile file;
            QByteArray text;
            bool ok = false;
        };
        std::vector<Prepared> prepared;
        // The day's event file, put in place last, unless it would hold what it holds already.
        std::optional<EventFileImage> eventFile;
        std::pair<QString, QByteArray> eventFileBefore;
        QByteArray eventText;
        bool eventFileTried = false;
        bool eventFileOk = false;
        QString eventFileError;
        // A write may start while the one before it runs: it formats from the lines that one formatted, and
        // puts its files in place once that one has put its own, and marks no event fetched unless every
        // prepared result up to it is in place.
        std::promise<std::shared_ptr<const FormattedEntries>> formattedPromise;
        std::promise<bool> placedPromise;
        std::shared_future<std::shared_ptr<const FormattedEntries>> formattedReady
            = formattedPromise.get_future().share();
        std::shared_future<bool> placedReady = placedPromise.get_future().share();
        std::shared_future<std::shared_ptr<const FormattedEntries>> formattedBeforeReady;
        std::shared_future<bool> placedBeforeReady;
        std::atomic_bool done { false };
        // Lines the interface thread let go of, freed by the worker.
        std::shared_ptr<const FormattedEntries> retired;
    };
    // Prepared result files for the next write, oldest first.
    std::vector<std::pair<QString, QByteArray>> preparedResults;
    bool PreparedResultPending(const QString& path) const;
    // The staged entries into the list and into the picture of its file by key; false when neither changed
    // what the file holds.
    bool MergeStagedIntoPicture(DayEntryFile& image);
    // The day's event file for the worker to write after the entries, and the last it wrote.
    std::optional<EventFileImage> eventFileAfterEntries;
    std::pair<QString, QByteArray> eventFileWritten;
    void ReadEventGUIDs(ProgressTarget* progress, const QDateTime& day);
    // The checks of LoadEventGUIDs, with the day's entries as the picture of their file holds them when it
    // is current, else as read.
    void DropMarksWithoutData(const QDateTime& day);
    // The writes under way, oldest first: at most two, the second started while the first runs.
    std::deque<std::unique_ptr<DayEntryWrite>> dayEntryWrites;
    // A merge came while the worker was writing: it writes again with the newest picture.
    bool dayEntryWriteQueued = false;
    DayEntryFile* MergeStagedEntries(const QString& path, const QDateTime& day, bool& changed);
    void StartDayEntryWrite();
    void CollectDayEntryWrite(bool wait);
    bool DayEntryFilePending(const QString& path) const;
    // Said once for a file until it is written again; `what` names what it holds.
    static void ReportWriteFailure(const QString& path, const QString& what, const QString& error);
    static void ForgetWriteFailure(const QString& path);
    bool DayEntryFileCurrent(const QString& path) const;
    // Makes the day's entry list hold what the file holds, keeping every record that already does.
    void MatchDayEntries();
    // The day's entry list as the last whole save left it, and where the entries a caller touches stand in
    // it (found at the first save that names them).
    struct CheckedDayEntries {
        QString path;
        std::uint64_t listGeneration = 0;
        int count = 0;
        std::uint64_t fileGeneration = 0;
        std::vector<const t_event_result_guids*> touched;
        std::vector<std::pair<const t_event_result_guids*, int>> positions;
    };
    std::optional<CheckedDayEntries> checkedDayEntries;
    void NoteDayEntriesSaved(const QString& path);
    bool DayEntriesAsSaved(const QString& path) const;
};

extern TQXFile* QXFile;
