#include "model/DataForm.h"
#include "platform/WorkerThread.h"
#include "storage/FileForm.h"
#include "storage/LinePieces.h"
#include "storage/RecordFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <cstring>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {
template <class T> using Key = RecordFormat::Key<T>;

const Key<t_event_data> eventKeys[] = {
    { "shortName", &t_event_data::shortName },
    { "eventTypeGuid", &t_event_data::eventTypeGuid },
    { "unitOfMeasure", &t_event_data::unitOfMeasure },
    { "eventTypeCategory", &t_event_data::eventTypeCategory },
    { "improvement", &t_event_data::improvement },
    { "viewOrder", &t_event_data::viewOrder },
    { "useStatus", &t_event_data::useStatus },
    { "subCategory", &t_event_data::subCategory },
};

// The portrait flag is written after these, with the portrait itself beside the file.
const Key<t_member_data> memberKeys[] = {
    { "memberGuid", &t_member_data::memberGuid, nullptr, true },
    { "memberID", &t_member_data::memberID, nullptr, true },
    { "firstname", &t_member_data::firstname },
    { "surname", &t_member_data::surname },
    { "ageGroup", &t_member_data::ageGroup },
    { "gender", &t_member_data::gender },
    { "club", &t_member_data::club },
    { "SchoolGuid", &t_member_data::SchoolGuid },
    { "rfid", &t_member_data::rfid, nullptr, true },
    { "status", &t_member_data::status },
    { "usestatus", &t_member_data::usestatus },
    { "memberportrait", &t_member_data::memberportrait, nullptr, true },
};

const Key<t_cr_data> crKeys[] = {
    { "eventName", &t_cr_data::eventName },
    { "record", &t_cr_data::record },
    { "recordStr", &t_cr_data::recordStr },
    { "unitofmeasure", &t_cr_data::unitofmeasure },
    { "gender", &t_cr_data::gender },
    { "age", &t_cr_data::age },
};

const Key<t_pb_data> pbKeys[] = {
    { "memberID", &t_pb_data::memberID },
    { "memberGuid", &t_pb_data::memberGuid },
    { "resultValue", &t_pb_data::resultValue },
    { "unitofmeasure", &t_pb_data::unitofmeasure },
    { "eventName", &t_pb_data::eventName },
};

const Key<t_user_data> userKeys[] = {
    { "username", &t_user_data::username },
    { "centreGuid", &t_user_data::centreGuid },
    { "centreName", &t_user_data::centreName },
    { "clubAccessGuid", &t_user_data::clubAccessGuid },
};

const Key<t_event_guids> eventGuidKeys[] = {
    { "age", &t_event_guids::age },
    { "eventGuid", &t_event_guids::eventGuid },
    { "eventType", &t_event_guids::eventType },
    { "heatType", &t_event_guids::heatType },
    { "gender", &t_event_guids::gender },
    { "uom", &t_event_guids::uom },
    { "UseRounding", &t_event_guids::UseRounding },
    { "EventViewOrder", &t_event_guids::EventViewOrder },
    { "hasRaceSetup", &t_event_guids::hasRaceSetup },
    { "setupLaneCount", &t_event_guids::setupLaneCount },
    { "memberCount", &t_event_guids::memberCount },
    { "eventTime", &t_event_guids::eventTime },
    { "eventInfo", &t_event_guids::eventInfo },
    { "downloaded", nullptr, &t_event_guids::downloaded },
};

const Key<t_event_result_guids> eventResultKeys[] = {
    { "nominated", nullptr, &t_event_result_guids::nominated },
    { "eventType", &t_event_result_guids::eventType },
    { "eventGuid", &t_event_result_guids::eventGuid },
    { "eventResult", &t_event_result_guids::eventResult },
    { "eventResultGuid", &t_event_result_guids::eventResultGuid },
    { "firstname", &t_event_result_guids::firstname },
    { "memberGuid", &t_event_result_guids::memberGuid },
    { "membershipNumber", &t_event_result_guids::membershipNumber },
    { "surname", &t_event_result_guids::surname },
    { "heattype", &t_event_result_guids::heattype },
};

const Key<t_hardware_info> hardwareKeys[] = {
    { "uploaded", &t_hardware_info::uploaded },
    { "date", &t_hardware_info::date },
    { "time", &t_hardware_info::time },
    { "position", &t_hardware_info::position },
    { "version", &t_hardware_info::version },
    { "rating", &t_hardware_info::rating },
    { "description", &t_hardware_info::description },
};

constexpr char eventTag[] = "QXEventDataFile";
constexpr char eventEnd[] = "endofevent";
constexpr char memberTag[] = "QXMemberDataFile";
constexpr char memberEnd[] = "endofmember";
constexpr char crTag[] = "QXCRDataFile";
constexpr char crEnd[] = "endofcr";
constexpr char pbTag[] = "QXPBDataFile";
constexpr char pbEnd[] = "endofpb";
constexpr char userTag[] = "QXUserDataDataFile";
constexpr char userEnd[] = "endofuserdata";
constexpr char eventGuidTag[] = "QXEventGUIDDataFile";
constexpr char eventGuidEnd[] = "endofevent_guids";
constexpr char eventResultTag[] = "QXEventResultGUIDDataFile";
constexpr char eventResultEnd[] = "endofevent_result_guids";
constexpr char hardwareTag[] = "QXHardwareInfoDataFile";
constexpr char hardwareEnd[] = "endofhardwareinfo";

// The list's file text: header with the list's length (entries without a record included), a line for
// every record, "endoffile".
template <class T, class Append>
QByteArray ListText(TQXFile& file, const char* tag, const RecordList<T>& list, ProgressTarget* progress,
    const QString& label, Append append)
{
    const int total = list.Count();
    QByteArray text = RecordFormat::Header(tag, total);
    text.reserve(qsizetype(total) * 200 + 64);
    int i = 0;
    for (const auto& entry : list) {
        ++i;
        if (!entry.second)
            continue;
        file.ReportCountProgress(nullptr, progress, label, total, i);
        append(text, *entry.second);
    }
    text.append(RecordFormat::EndOfFile);
    return text;
}

// Writes the list whole.
template <class T, class Append>
bool SaveList(TQXFile& file, const QString& path, const char* tag, const RecordList<T>& list,
    ProgressTarget* progress, const QString& label, Append append, QString& error)
{
    return TQXFile::WriteFile(path, ListText(file, tag, list, progress, label, append), &error);
}

template <class T> auto Appender(std::span<const Key<T>> keys, const char* terminator)
{
    return [keys, terminator](QByteArray& out, const T& record) {
        RecordFormat::AppendRecord(out, record, keys, terminator);
    };
}

// The day's entry file text that saving the entries writes.
QByteArray EntriesText(TQXFile& file, const RecordList<t_event_result_guids>& entries)
{
    return ListText(file, eventResultTag, entries, nullptr, QString(),
        Appender<t_event_result_guids>(eventResultKeys, eventResultEnd));
}

// The lines of a text in memory, given as a file's lines are.
class TextLines {
public:
    explicit TextLines(QByteArrayView text)
        : rest(text)
    {
    }
    bool Next(QByteArrayView& line)
    {
        if (rest.isEmpty())
            return false;
        line = RecordFormat::NextLine(rest);
        return true;
    }
    // A record takes a line: at most one for every line end and one after the last.
    std::size_t MostRecords() const { return std::size_t(RecordFormat::CountLineEnds(rest)) + 1; }
    QByteArrayView Rest() const { return rest; }

private:
    QByteArrayView rest;
};

// The lines of a file, read a piece at a time.
class FileLines {
public:
    FileLines(TQXFile::FileLines& lines, const char* terminator)
        : lines(lines)
        , shortestLine(qint64(std::strlen(terminator)) + 1)
    {
    }
    bool Next(QByteArrayView& line) { return lines.Next(line); }
    // Without the whole text at hand, bounded by its size: no record line is shorter than its terminator
    // and ",", and each but the last ends with CR LF.
    std::size_t MostRecords() const { return std::size_t((lines.Remaining() + 2) / (shortestLine + 2)); }

private:
    TQXFile::FileLines& lines;
    qint64 shortestLine;
};

// Cuts lines until one whose first field is the tag; that line's count (-1 when it is no number of
// records), or nothing when the lines run out first.
template <class Lines> std::optional<int> FindHeaderLine(Lines& lines, const char* tag)
{
    QByteArrayView line;
    while (lines.Next(line)) {
        if (RecordFormat::NextField(line) == tag) {
            bool ok = false;
            const int count = RecordFormat::NextField(line).toInt(&ok);
            return ok && count >= 0 ? count : -1;
        }
    }
    return std::nullopt;
}

// Cuts the lines up to the header; the header's count, with the list sized for the records that the lines
// after it can hold. The count only decides whether anything is read and scales the progress: every line
// after it is parsed.
template <class T, class Lines> int StartList(Lines& lines, const char* tag, RecordList<T>& list)
{
    const int count = FindHeaderLine(lines, tag).value_or(0);
    if (count > 0) {
        // A damaged count must not size memory: the text bounds the records it can hold.
        const std::size_t most = std::min(std::size_t(count), lines.MostRecords());
        list.Reserve(most);
        list.ReserveKeyIndex(most);
    }
    return count;
}

// Parses the lines into a new list; null when stopped.
template <class T, class Lines, class Parse>
std::optional<RecordList<T>> ParseLines(TQXFile& file, Lines& lines, const char* tag, WorkerThread* thread,
    ProgressTarget* progress, const QString& label, Parse& parse)
{
    RecordList<T> list;
    const int count = StartList(lines, tag, list);
    if (count <= 0)
        return list;
    int i = 0;
    int pending = 0;
    QByteArrayView line;
    while (lines.Next(line)) {
        if (thread && thread->StopRequested())
            return std::nullopt;
        ++i;
        file.ReportCountProgress(thread, progress, label, count, i);
        if (auto record = parse(line)) {
            list.Add(std::move(record));
            // Built where the load runs, so that the first look-up after it costs nothing; a few keys at a
            // time, while their texts are still at hand and their places in the index are fetched together.
            if (++pending == 16) {
                list.IndexKeys();
                pending = 0;
            }
        }
    }
    list.IndexKeys();
    return list;
}

// Parses a file's text into a new list; null when stopped.
template <class T, class Parse>
std::optional<RecordList<T>> ParseList(TQXFile& file, const QByteArray& text, const char* tag,
    WorkerThread* thread, ProgressTarget* progress, const QString& label, Parse parse)
{
    TextLines lines(text);
    return ParseLines<T>(file, lines, tag, thread, progress, label, parse);
}

// Reads the file into a new list, a piece at a time; null when the file could not be read or the load was
// stopped. The lines of a large file are parsed on helper threads (see LinePieces), each with a parser of
// its own.
template <class T>
std::optional<RecordList<T>> ReadList(TQXFile& file, const QString& path, const char* tag,
    const char* terminator, WorkerThread* thread, ProgressTarget* progress, const QString& label,
    const QString& what, typename LinePieces<T>::MakeParser makeParser)
{
    QString error;
    TQXFile::FileLines fileLines;
    if (!fileLines.Open(path, &error)) {
        TQXFile::ReportUnreadable(path, what, error);
        return std::nullopt;
    }
    FileLines lines(fileLines, terminator);
    RecordList<T> list;
    const int count = StartList(lines, tag, list);
    // Nothing of the file is read, as for a count of 0; the official hears of it.
    if (count < 0)
        TQXFile::ReportUnreadable(
            path, what, QDir::toNativeSeparators(path) + QStringLiteral(": ") + TQXFile::HeaderUnreadReason);
    if (count > 0) {
        LinePieces<T> pieces(list, std::move(makeParser), fileLines.Remaining());
        // The lines are read a piece at a time and reported as their records join the list, each line an
        // item as when they are read one by one; a request to end the load is seen before the next piece.
        int i = 0;
        const auto report = [&] {
            for (const auto joined = pieces.LinesJoined(); std::size_t(i) < joined;)
                file.ReportCountProgress(thread, progress, label, count, ++i);
        };
        const auto fill = [&fileLines](QByteArray& bytes) {
            return fileLines.NextLines(bytes, qsizetype(LinePieces<T>::PieceBytes));
        };
        const auto stopped = [&] {
            report();
            return thread && thread->StopRequested();
        };
        do {
            if (stopped())
                return std::nullopt;
        } while (pieces.Take(fill));
        // Many pieces may be out when the file ends: the request is still seen between them.
        while (pieces.JoinNext())
            if (stopped())
                return std::nullopt;
        pieces.Finish();
    }
    list.IndexKeys();
    if (fileLines.Failed()) {
        TQXFile::ReportUnreadable(path, what, error);
        return std::nullopt;
    }
    return list;
}

// A record of its own holding what the file keeps of the record.
template <class T> std::shared_ptr<T> WrittenOnly(const T& record, std::span<const Key<T>> keys)
{
    auto written = std::make_shared<T>();
    for (const Key<T>& k : keys) {
        if (k.text)
            (*written).*k.text = record.*k.text;
        else
            (*written).*k.flag = record.*k.flag;
    }
    return written;
}

// Records of their own under the same keys holding what the file keeps of each: what parsing the list's
// own text gives.
template <class T> RecordList<T> WrittenCopy(const RecordList<T>& list, std::span<const Key<T>> keys)
{
    RecordList<T> copy;
    copy.Reserve(std::size_t(list.Count()));
    for (const auto& [key, record] : list)
        copy.Add(key, record ? WrittenOnly(*record, keys) : nullptr);
    return copy;
}

// What reading the entry's line back gives (line breaks written as spaces, characters the code page lacks).
// What a failed background write of the day's files did not keep.
QString DownloadedEntries()
{
    return QStringLiteral("The downloaded entries");
}
QString DaysEvents()
{
    return QStringLiteral("The day's events");
}
QString PreparedResults()
{
    return QStringLiteral("The results prepared for offline entry");
}
// What a file that cannot be read is called.
QString DayEntryFileName()
{
    return QStringLiteral("The day's entry file");
}

// A file that a crash of the machine left without its text: empty, or zeros where the system had not
// written the text yet. No save of ours leaves one (every file begins with its header line).
bool LeftEmptyByACrash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char first = 0;
    const qint64 n = file.read(&first, 1);
    return n == 0 || (n == 1 && first == '\0');
}

// The four texts that name an event's result file.
bool Named(const QString& eventType, const QString& heatType, const QString& age, const QString& gender)
{
    return !eventType.isEmpty() && !heatType.isEmpty() && !age.isEmpty() && !gender.isEmpty();
}

// Whether the text is written as its own bytes and reads back as itself: ASCII without a comma, a line
// break or a "[" (with which an escape could begin).
bool ReadsBackAsItself(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == ',' || u == '\r' || u == '\n' || u == '[')
            return false;
    }
    return true;
}

std::shared_ptr<t_event_result_guids> ReadBack(const t_event_result_guids& entry)
{
    // Most entries are plain text, whose written fields are what the line reads back as: copied, without
    // writing and reading the line.
    const auto plain = [&entry](const Key<t_event_result_guids>& k) {
        return !k.text || ReadsBackAsItself(entry.*k.text);
    };
    if (std::all_of(std::begin(eventResultKeys), std::end(eventResultKeys), plain))
        return WrittenOnly(entry, std::span<const Key<t_event_result_guids>>(eventResultKeys));
    return TQXFile::ParseEventResultGUIDs(TQXFile::FormatEventResultGUIDs(&entry));
}

// Whether the two entries are written as the same line.
bool SameLine(const t_event_result_guids* a, const t_event_result_guids* b)
{
    if (!a || !b)
        return a == b;
    for (const Key<t_event_result_guids>& k : eventResultKeys)
        if (k.text ? a->*k.text != b->*k.text : a->*k.flag != b->*k.flag)
            return false;
    return true;
}

// The same text; cheap when the two share their data, as copies of one record's texts do.
bool SameText(const QString& a, const QString& b)
{
    return a.isSharedWith(b) || a == b;
}

// Whether the entry holds exactly what reading the file gives for it: the written fields, and nothing in
// the fields the file does not keep.
bool HoldsWhatIsWritten(const t_event_result_guids* entry, const t_event_result_guids* written)
{
    if (!entry || !written)
        return entry == written;
    if (entry->nominationSet != written->nominationSet)
        return false;
    for (const Key<t_event_result_guids>& k : eventResultKeys)
        if (k.text ? !SameText(entry->*k.text, written->*k.text) : entry->*k.flag != written->*k.flag)
            return false;
    for (const RecordField<t_event_result_guids>& f : t_event_result_guids::Fields())
        if (!SameText(entry->*f.field, written->*f.field))
            return false;
    return true;
}

// The member with its portrait flag as the line gives it; FindPortrait then checks the flag.
std::shared_ptr<t_member_data> ParseMemberLine(
    QByteArrayView line, RecordFormat::LineReader<t_member_data>& reader)
{
    return reader.Parse(line, [](t_member_data& member, QByteArrayView key, QByteArrayView value) {
        if (key == "memberportraitdownloaded")
            member.memberportraitdownloaded = value == "true";
    });
}

// The portrait flag reads true only while the portrait file is there: a portrait deleted since the save
// clears the flag, so that the portrait fetch tries again. A load gives the portraits it listed. The picture
// itself is read by the portrait walk that the load starts.
void FindPortrait(
    const TQXFile& file, t_member_data& member, const TQXFile::PortraitsOnDisk* onDisk = nullptr)
{
    if (member.memberportraitdownloaded)
        member.memberportraitdownloaded = file.FindPortraitFile(member, onDisk).there;
}

// The parser of one load: its value cache lives as long as the load's text.
template <class T>
auto LineParser(std::span<const Key<T>> keys, const char* terminator,
    std::shared_ptr<const RecordFormat::KnownTexts> known = nullptr)
{
    return [reader = std::make_shared<RecordFormat::LineReader<T>>(keys, terminator, true, std::move(known))](
               QByteArrayView line) { return reader->Parse(line); };
}

// A parser of its own for each thread of a load.
template <class T>
typename LinePieces<T>::MakeParser LineParsers(std::span<const Key<T>> keys, const char* terminator,
    std::shared_ptr<const RecordFormat::KnownTexts> known = nullptr)
{
    return [keys, terminator, known] { return LineParser<T>(keys, terminator, known); };
}

// Runs fn on the interface thread: through the worker when a load runs on one, at once when there is none.
void OnInterfaceThread(WorkerThread* thread, const std::function<void()>& fn)
{
    if (thread)
        thread->Synchronize(fn);
    else
        fn();
}

// The worker builds the list; the interface thread installs it. The records replaced are let go on a line
// helper, off the load's path: freeing a centre's 200,000 PBs where the load runs made a reload into the list
// held half again as long as a load into an emptied one. Records still held elsewhere live on.
template <class T> void Install(WorkerThread* thread, RecordList<T>& target, RecordList<T>&& loaded)
{
    auto replaced = std::make_shared<RecordList<T>>();
    const auto swap = [&] {
        *replaced = std::move(target);
        target = std::move(loaded);
    };
    OnInterfaceThread(thread, swap);
    if (!replaced->IsEmpty() && LineHelpers::Instance().Count() > 0)
        LineHelpers::Instance().Post([replaced = std::move(replaced)](int) mutable { replaced.reset(); });
}
} // namespace

std::optional<int> RecordFormat::FindHeader(QByteArrayView& rest, const char* tag)
{
    TextLines lines(rest);
    const std::optional<int> count = FindHeaderLine(lines, tag);
    rest = lines.Rest();
    return count;
}

std::optional<int> RecordFormat::FindHeader(QByteArray& buffer, const char* tag)
{
    QByteArrayView rest(buffer);
    const std::optional<int> count = FindHeader(rest, tag);
    buffer.remove(0, buffer.size() - rest.size());
    return count;
}

QByteArray TQXFile::FormatEvent(const t_event_data* record)
{
    return RecordFormat::Format<t_event_data>(record, eventKeys, eventEnd);
}

std::shared_ptr<t_event_data> TQXFile::ParseEvent(QByteArray line)
{
    return RecordFormat::Parse<t_event_data>(line, eventKeys, eventEnd);
}

QByteArray TQXFile::FormatMember(const t_member_data* record) const
{
    if (!record)
        return {};
    QByteArray line;
    line.reserve(384);
    AppendMember(line, *record);
    return line;
}

void TQXFile::AppendMember(QByteArray& out, const t_member_data& record, const PortraitsOnDisk* onDisk) const
{
    for (const Key<t_member_data>& key : memberKeys)
        RecordFormat::AppendKey(out, key, record);
    RecordFormat::AppendFlag(out, "memberportraitdownloaded", record.memberportraitdownloaded);
    if (record.memberportraitdownloaded && record.portrait.width() >= 1 && record.portrait.height() >= 1) {
        // An existing portrait is never overwritten; a portrait that cannot be saved is fetched again later.
        const PortraitFile file = FindPortraitFile(record, onDisk);
        if (!file.path.isEmpty() && !file.there)
            record.portrait.save(file.path, "PNG");
    }
    RecordFormat::EndRecord(out, memberEnd);
}

std::shared_ptr<t_member_data> TQXFile::ParseMember(QByteArray line) const
{
    RecordFormat::LineReader<t_member_data> reader(memberKeys, memberEnd, false);
    auto member = ParseMemberLine(line, reader);
    if (member)
        FindPortrait(*this, *member);
    return member;
}

QByteArray TQXFile::FormatCR(const t_cr_data* record)
{
    return RecordFormat::Format<t_cr_data>(record, crKeys, crEnd);
}

std::shared_ptr<t_cr_data> TQXFile::ParseCR(QByteArray line)
{
    return RecordFormat::Parse<t_cr_data>(line, crKeys, crEnd);
}

QByteArray TQXFile::FormatPB(const t_pb_data* record)
{
    return RecordFormat::Format<t_pb_data>(record, pbKeys, pbEnd);
}

std::shared_ptr<t_pb_data> TQXFile::ParsePB(QByteArray line)
{
    return RecordFormat::Parse<t_pb_data>(line, pbKeys, pbEnd);
}

QByteArray TQXFile::FormatUserData(const t_user_data* record)
{
    return RecordFormat::Format<t_user_data>(record, userKeys, userEnd);
}

QByteArray TQXFile::FormatEventGUIDs(const t_event_guids* record)
{
    return RecordFormat::Format<t_event_guids>(record, eventGuidKeys, eventGuidEnd);
}

std::shared_ptr<t_event_guids> TQXFile::ParseEventGUIDs(QByteArray line)
{
    return RecordFormat::Parse<t_event_guids>(line, eventGuidKeys, eventGuidEnd);
}

QByteArray TQXFile::FormatEventResultGUIDs(const t_event_result_guids* record)
{
    return RecordFormat::Format<t_event_result_guids>(record, eventResultKeys, eventResultEnd);
}

std::shared_ptr<t_event_result_guids> TQXFile::ParseEventResultGUIDs(QByteArray line)
{
    return RecordFormat::Parse<t_event_result_guids>(line, eventResultKeys, eventResultEnd);
}

QByteArray TQXFile::FormatHardwareInfo(const t_hardware_info* record)
{
    return RecordFormat::Format<t_hardware_info>(record, hardwareKeys, hardwareEnd);
}

std::shared_ptr<t_hardware_info> TQXFile::ParseHardwareInfo(QByteArray line)
{
    return RecordFormat::Parse<t_hardware_info>(line, hardwareKeys, hardwareEnd);
}

bool TQXFile::SaveEvents(ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    QString error;
    return SaveList(*this, GetEventFileName(), eventTag, QXData->eventList, progress,
               QStringLiteral("Saving event file"), Appender<t_event_data>(eventKeys, eventEnd), error)
        || Failed(error);
}

bool TQXFile::SaveFavouriteEvents(ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    QString error;
    return SaveList(*this, GetFavouriteEventFileName(), eventTag, QXData->favouriteEventList, progress,
               QStringLiteral("Saving event file"), Appender<t_event_data>(eventKeys, eventEnd), error)
        || Failed(error);
}

bool TQXFile::WriteMembers(const QString& path, const QString& portraitsFolder,
    const RecordList<t_member_data>& members, ProgressTarget* progress, QString& error)
{
    // Looking for each member's portrait in turn held the interface thread for 0.4 s at the end of a
    // centre's portrait walk.
    const PortraitsOnDisk onDisk = ListPortraits(portraitsFolder);
    return SaveList(
        *this, path, memberTag, members, progress, QStringLiteral("Saving member file"),
        [this, &onDisk](QByteArray& out, const t_member_data& member) { AppendMember(out, member, &onDisk); },
        error);
}

bool TQXFile::SaveMembers(ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    QString error;
    return WriteMembers(GetMemberFileName(), GetPortraitsFolder(), QXData->memberList, progress, error)
        || Failed(error);
}

TQXFile::ListWrite TQXFile::MembersWrite()
{
    if (!HasUserContext())
        return {};
    return [this, path = GetMemberFileName(), folder = GetPortraitsFolder(), members = QXData->memberList](
               QString& error) { return WriteMembers(path, folder, members, nullptr, error); };
}

bool TQXFile::SaveCRs(ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    QString error;
    return SaveList(*this, GetCRFileName(), crTag, QXData->crList, progress, QStringLiteral("Saving CR file"),
               Appender<t_cr_data>(crKeys, crEnd), error)
        || Failed(error);
}

bool TQXFile::SavePBs(ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    QString error;
    return SaveList(*this, GetPBFileName(), pbTag, QXData->pbList, progress, QStringLiteral("Saving PB file"),
               Appender<t_pb_data>(pbKeys, pbEnd), error)
        || Failed(error);
}

namespace {
// The records are only read: a downloaded list is replaced whole, never changed record by record.
template <class T>
TQXFile::ListWrite ListWriteOf(TQXFile& file, const QString& path, const char* tag, const RecordList<T>& list,
    std::span<const Key<T>> keys, const char* terminator)
{
    return [&file, path, tag, list, keys, terminator](QString& error) {
        return SaveList(file, path, tag, list, nullptr, QString(), Appender<T>(keys, terminator), error);
    };
}
} // namespace

TQXFile::ListWrite TQXFile::EventsWrite()
{
    if (!HasUserContext())
        return {};
    return ListWriteOf<t_event_data>(
        *this, GetEventFileName(), eventTag, QXData->eventList, eventKeys, eventEnd);
}

TQXFile::ListWrite TQXFile::CRsWrite()
{
    if (!HasUserContext())
        return {};
    return ListWriteOf<t_cr_data>(*this, GetCRFileName(), crTag, QXData->crList, crKeys, crEnd);
}

TQXFile::ListWrite TQXFile::PBsWrite()
{
    if (!HasUserContext())
        return {};
    return ListWriteOf<t_pb_data>(*this, GetPBFileName(), pbTag, QXData->pbList, pbKeys, pbEnd);
}

bool TQXFile::SaveUserData(ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    const QString path = GetUserDataFileName();
    const QByteArray text = ListText(*this, userTag, QXData->userDataList, progress,
        QStringLiteral("Saving user data file"), Appender<t_user_data>(userKeys, userEnd));
    // Every sign-in ends with this save, a refused one too, and the file seldom changes: a synced rewrite of
    // the same bytes would only hold up the screen.
    QByteArray onDisk;
    if (QFileInfo(path).size() == text.size() && ReadFile(path, onDisk) && onDisk == text)
        return true;
    QString error;
    return WriteFile(path, text, &error) || Failed(error);
}

bool TQXFile::SaveEventGUIDs(const QDateTime& day, ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    // This save writes the newest content itself, after the worker's write of the file.
    FinishDayEntryWrite();
    eventFileAfterEntries.reset();
    eventFileWritten = {};
    QString error;
    return SaveList(*this, GetEventGUIDFileName(day), eventGuidTag, QXData->eventGuidList, progress,
               QStringLiteral("Saving event file"), Appender<t_event_guids>(eventGuidKeys, eventGuidEnd),
               error)
        || Failed(error);
}

TQXFile::DayEntryFile* TQXFile::MergeStagedEntries(const QString& path, const QDateTime& day, bool& changed)
{
    // The list becomes the file's content: from what the program last read or wrote, when the file has not
    // changed since (or holds a merge still being written), else from the disk.
    if (DayEntryFilePending(path) || DayEntryFileCurrent(path))
        MatchDayEntries();
    else
        ReadEventResultGUIDs(nullptr, day, false);
    DayEntryFile* image = dayEntryFile && dayEntryFile->path == path ? &*dayEntryFile : nullptr;

    // Staged entries replace the day's entry of the same key (case ignored, first match), which keeps its
    // key text; new ones go at the end.
    RecordList<t_event_result_guids>& entries = QXData->eventResultList;
    const int before = entries.Count();
    std::vector<int> rewritten;
    for (const auto& staged : QXData->eventResultDownloadList) {
        if (!staged.second)
            continue;
        const QString key = staged.second->ToString();
        const int found = entries.IndexOf(key);
        if (found < 0) {
            entries.Add(key, staged.second);
            continue;
        }
        const auto& held = entries.At(found);
        if (held == staged.second)
            continue;
        if (!held || FormatEventResultGUIDs(held.get()) != FormatEventResultGUIDs(staged.second.get()))
            rewritten.push_back(found);
        entries.SetRecord(found, staged.second);
    }
    changed = !rewritten.empty() || entries.Count() != before;
    if (!image || !changed)
        return image;
    // The picture of the file takes the merge; until it is written, it is marked as not on disk.
    for (const int index : rewritten)
        if (index < before)
            image->entries.SetRecord(index, ReadBack(*entries.At(index)));
    for (int i = before; i < entries.Count(); ++i)
        image->entries.Add(entries.KeyAt(i), entries.At(i) ? ReadBack(*entries.At(i)) : nullptr);
    image->asSaved = true;
    image->onDisk = false;
    ++image->generation;
    return image;
}

bool TQXFile::SaveEventResultGUIDs(const QDateTime& day, ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    // One writer of the file at a time; this save writes the newest merge itself.
    dayEntryWriteQueued = false;
    FinishDayEntryWrite();
    const QString path = GetEventResultGUIDFileName(day);
    bool changed = false;
    DayEntryFile* image = MergeStagedEntries(path, day, changed);

    const auto append = Appender<t_event_result_guids>(eventResultKeys, eventResultEnd);
    const QString label = QStringLiteral("Saving event result file");
    if (image && image->onDisk && !progress) {
        if (!image->asSaved)
            image->asSaved = EntriesText(*this, image->entries) == image->text;
        // The file already holds what this save would write.
        if (*image->asSaved) {
            NoteDayEntriesSaved(path);
            return true;
        }
    }
    QByteArray text = ListText(*this, eventResultTag, QXData->eventResultList, progress, label, append);
    QString error;
    // A failed write leaves the file as it was; the picture keeps saying that the merge is not on disk.
    if (!WriteFile(path, text, &error))
        return Failed(error);
    if (!image) {
        // What a reload gives is what the text reads as, which may differ from the list (line breaks written
        // as spaces, characters the code page lacks).
        auto written = ParseList<t_event_result_guids>(*this, text, eventResultTag, nullptr, nullptr,
            QString(), LineParser<t_event_result_guids>(eventResultKeys, eventResultEnd));
        dayEntryFile = DayEntryFile { path, QByteArray(), std::move(*written), true, {} };
        image = &*dayEntryFile;
    }
    image->asSaved = true;
    image->onDisk = true;
    image->text = std::move(text);
    image->stamp = FileStamp(path);
    ForgetWriteFailure(path);
    NoteDayEntriesSaved(path);
    return true;
}

bool TQXFile::MergeStagedIntoPicture(DayEntryFile& image)
{
    RecordList<t_event_result_guids>& entries = QXData->eventResultList;
    bool changed = false;
    for (const auto& staged : QXData->eventResultDownloadList) {
        if (!staged.second)
            continue;
        // As in the full merge: a staged entry replaces the entry of its key, which keeps its key text; a
        // new one goes at the end.
        const QString key = staged.second->ToString();
        const int held = entries.IndexOf(key);
        if (held < 0)
            entries.Add(key, staged.second);
        else if (entries.At(held) != staged.second)
            entries.SetRecord(held, staged.second);
        auto readBack = ReadBack(*staged.second);
        const int written = image.entries.IndexOf(key);
        if (written >= 0 && SameLine(image.entries.At(written).get(), readBack.get()))
            continue;
        if (written < 0)
            image.entries.Add(key, std::move(readBack));
        else
            image.entries.SetRecord(written, std::move(readBack));
        changed = true;
    }
    if (changed) {
        image.asSaved = true;
        image.onDisk = false;
        ++image.generation;
    }
    return changed;
}

bool TQXFile::SaveEventResultGUIDs(const QDateTime& day, std::span<const t_event_result_guids* const> touched)
{
    if (!HasUserContext() || DayEntriesHeld(day, touched))
        return true;
    return SaveEventResultGUIDs(day, static_cast<ProgressTarget*>(nullptr));
}

bool TQXFile::DayEntriesHeld(const QDateTime& day, std::span<const t_event_result_guids* const> touched)
{
    if (!HasUserContext())
        return true;
    const QString path = GetEventResultGUIDFileName(day);
    const RecordList<t_event_result_guids>& entries = QXData->eventResultList;
    if (!DayEntriesAsSaved(path))
        return false;
    for (const auto& staged : QXData->eventResultDownloadList) {
        if (!staged.second)
            continue;
        const int found = entries.IndexOf(staged.second->ToString());
        if (found < 0 || entries.At(found) != staged.second)
            return false;
    }
    CheckedDayEntries& checked = *checkedDayEntries;
    if (!std::equal(touched.begin(), touched.end(), checked.touched.begin(), checked.touched.end())) {
        checked.touched.assign(touched.begin(), touched.end());
        checked.positions.clear();
        const QSet<const t_event_result_guids*> named(touched.begin(), touched.end());
        for (int i = 0; i < entries.Count(); ++i)
            if (entries.At(i) && named.contains(entries.At(i).get()))
                checked.positions.emplace_back(entries.At(i).get(), i);
    }
    const RecordList<t_event_result_guids>& picture = dayEntryFile->entries;
    for (const auto& [entry, i] : checked.positions)
        if (!HoldsWhatIsWritten(entry, picture.At(i).get()))
            return false;
    return true;
}

void TQXFile::NoteDayEntriesSaved(const QString& path)
{
    const RecordList<t_event_result_guids>& entries = QXData->eventResultList;
    checkedDayEntries = CheckedDayEntries { path, entries.Generation(), entries.Count(),
        dayEntryFile ? dayEntryFile->generation : 0, {}, {} };
}

bool TQXFile::DayEntriesAsSaved(const QString& path) const
{
    const RecordList<t_event_result_guids>& entries = QXData->eventResultList;
    return checkedDayEntries && checkedDayEntries->path == path && dayEntryWrites.empty() && dayEntryFile
        && dayEntryFile->path == path && dayEntryFile->onDisk && dayEntryFile->asSaved.value_or(false)
        && dayEntryFile->entries.Count() == entries.Count()
        && dayEntryFile->generation == checkedDayEntries->fileGeneration
        && entries.Generation() == checkedDayEntries->listGeneration
        && entries.Count() == checkedDayEntries->count && DayEntryFileCurrent(path);
}

void TQXFile::MergeEventResultGUIDs(const QDateTime& day)
{
    if (!HasUserContext())
        return;
    CollectDayEntryWrite(false);
    const QString path = GetEventResultGUIDFileName(day);
    DayEntryFile* image = nullptr;
    // A list of another length than the picture was replaced since: it is made the file's content first.
    if ((DayEntryFilePending(path) || DayEntryFileCurrent(path))
        && QXData->eventResultList.Count() == dayEntryFile->entries.Count()) {
        image = &*dayEntryFile;
        // The file as read or written last holds the lines of the picture as it is: the worker keeps them.
        // The lines they replace may hold the last references to the records of an earlier picture: those
        // are let go by the worker, not in this step.
        if (image->onDisk && dayEntryWrites.empty()
            && (!formattedEntries || formattedEntries->records.size() != std::size_t(image->entries.Count())))
            retiredEntries = std::exchange(formattedEntries, LinesOfFile(*image));
        MergeStagedIntoPicture(*image);
    } else {
        bool changed = false;
        image = MergeStagedEntries(path, day, changed);
    }
    if (!image) {
        // The file could not be read: the plain save says why, and nothing is marked fetched on disk.
        if (!SaveEventResultGUIDs(day)) {
            ReportWriteFailure(path, DownloadedEntries(), LastError());
            return;
        }
        if (!dayEntryFile || dayEntryFile->path != path)
            return;
        image = &*dayEntryFile;
    }
    // The lines of the events, which the worker leaves alone when the file holds them already.
    EventFileImage events { GetEventGUIDFileName(day), path, QXData->eventGuidList.Count(), {} };
    events.lines.reserve(std::size_t(events.count));
    std::size_t at = 0;
    for (const auto& [key, event] : QXData->eventGuidList) {
        if (!event)
            continue;
        if (at == eventLines.size())
            eventLines.emplace_back();
        EventLine& line = eventLines[at++];
        if (line.record != event || line.downloaded != event->downloaded) {
            line.record = event;
            line.downloaded = event->downloaded;
            line.text.clear();
            RecordFormat::AppendRecord<t_event_guids>(line.text, *event, eventGuidKeys, eventGuidEnd);
        }
        events.lines.push_back(line.text);
    }
    eventLines.resize(at);
    eventFileAfterEntries = std::move(events);
    if (dayEntryWrites.size() >= 2)
        dayEntryWriteQueued = true;
    else
        StartDayEntryWrite();
}

QByteArray TQXFile::TextBuffers::Take(qsizetype capacity)
{
    QByteArray text;
    {
        const std::lock_guard lock(mutex);
        // One held by this list alone is held by nobody else from now on: only Take gives it out again. The
        // largest, which the text is least likely to outgrow.
        auto free = texts.end();
        for (auto kept = texts.begin(); kept != texts.end(); ++kept)
            if (kept->isDetached() && (free == texts.end() || kept->capacity() > free->capacity()))
                free = kept;
        if (free != texts.end()) {
            text = std::move(*free);
            texts.erase(free);
        }
    }
    // Emptied, a text keeps its memory.
    text.resize(0);
    text.reserve(capacity);
    return text;
}

void TQXFile::TextBuffers::Keep(const QByteArray& text)
{
    const std::lock_guard lock(mutex);
    texts.push_back(text);
    if (texts.size() > Kept)
        texts.pop_front();
}

std::shared_ptr<const TQXFile::FormattedEntries> TQXFile::FormatEntries(
    std::vector<std::shared_ptr<const t_event_result_guids>> records, const FormattedEntries* before,
    TextBuffers* buffers)
{
    std::size_t same = 0;
    if (before)
        while (
            same < records.size() && same < before->records.size() && records[same] == before->records[same])
            ++same;
    const bool linesByRecord = !before || !before->ends.empty();
    if (!linesByRecord && same < before->records.size())
        same = 0;
    auto formatted = std::make_shared<FormattedEntries>();
    const qsizetype kept = !same ? 0 : linesByRecord ? before->ends[same - 1] : before->end - before->begin;
    // The whole file's text, so that it is written as it stands: a copy of megabytes less for every write.
    QByteArray& lines = formatted->text;
    const QByteArray header = RecordFormat::Header(eventResultTag, int(records.size()));
    // New lines are taken as long as the lines before, on average.
    const qsizetype lineSize = before && !before->records.empty()
        ? (before->end - before->begin) / qsizetype(before->records.size()) + 16
        : 200;
    const qsizetype capacity = header.size() + kept + qsizetype(records.size() - same) * lineSize + 64;
    if (buffers)
        lines = buffers->Take(capacity);
    else
        lines.reserve(capacity);
    lines.append(header);
    formatted->begin = lines.size();
    if (kept)
        lines.append(before->text.constData() + before->begin, kept);
    // Lines read from a file give no places for their records, and neither do the lines that follow them.
    const bool placed = !same || linesByRecord;
    if (placed) {
        formatted->ends.reserve(records.size());
        if (same)
            formatted->ends.assign(before->ends.begin(), before->ends.begin() + std::ptrdiff_t(same));
    }
    for (std::size_t i = same; i < records.size(); ++i) {
        if (records[i])
            RecordFormat::AppendRecord<t_event_result_guids>(
                lines, *records[i], eventResultKeys, eventResultEnd);
        if (placed)
            formatted->ends.push_back(lines.size() - formatted->begin);
    }
    formatted->end = lines.size();
    lines.append(RecordFormat::EndOfFile);
    if (buffers)
        buffers->Keep(lines);
    formatted->records = std::move(records);
    return formatted;
}

std::shared_ptr<const TQXFile::FormattedEntries> TQXFile::LinesOfFile(const DayEntryFile& image)
{
    // With no count the file reads as empty, whatever lines follow.
    QByteArrayView rest(image.text);
    if (image.entries.IsEmpty() || RecordFormat::FindHeader(rest, eventResultTag).value_or(0) <= 0)
        return nullptr;
    auto lines = std::make_shared<FormattedEntries>();
    lines->records.reserve(std::size_t(image.entries.Count()));
    for (const auto& entry : image.entries)
        lines->records.push_back(entry.second);
    lines->text = image.text;
    lines->begin = image.text.size() - rest.size();
    lines->end = image.text.size()
        - (rest.endsWith(RecordFormat::EndOfFile) ? qsizetype(sizeof RecordFormat::EndOfFile) - 1 : 0);
    return lines;
}

void TQXFile::StartDayEntryWrite()
{
    auto write = std::make_unique<DayEntryWrite>();
    // A merge that the write under way carries already is not written twice.
    const DayEntryWrite* last = dayEntryWrites.empty() ? nullptr : dayEntryWrites.back().get();
    write->entriesPending = dayEntryFile && !dayEntryFile->onDisk
        && !(last && last->entriesPending && last->path == dayEntryFile->path
            && last->generation == dayEntryFile->generation);
    // The picture's records are never changed once made (a merge replaces them), so the worker may format
    // them while the interface thread goes on.
    std::vector<std::shared_ptr<const t_event_result_guids>> entries;
    if (write->entriesPending) {
        write->path = dayEntryFile->path;
        write->generation = dayEntryFile->generation;
        entries.reserve(std::size_t(dayEntryFile->entries.Count()));
        for (const auto& entry : dayEntryFile->entries)
            entries.push_back(entry.second);
    }
    for (auto& [path, text] : std::exchange(preparedResults, {}))
        write->prepared.push_back(
            { StagedFile { std::move(path), QString(), QString() }, std::move(text), false });
    // Marks taken with another day's picture (a sign-out, a change of day) might name entries that picture
    // did not get to write.
    if (eventFileAfterEntries && (!dayEntryFile || dayEntryFile->path != eventFileAfterEntries->entriesPath))
        eventFileAfterEntries.reset();
    write->eventFile = std::exchange(eventFileAfterEntries, std::nullopt);
    write->eventFileBefore = eventFileWritten;
    if (last) {
        write->formattedBeforeReady = last->formattedReady;
        write->placedBeforeReady = last->placedReady;
    } else {
        write->formattedBefore = std::move(formattedEntries);
    }
    write->retired = std::exchange(retiredEntries, nullptr);
    DayEntryWrite* w = write.get();
    w->thread = std::thread([this, w, entries = std::move(entries)]() mutable {
        // Prepared results and the day's events are downloaded data, fetched again by the next pass when a
        // crash of the machine loses them: handed to the system, not flushed (see LoadEventGUIDs). The entry
        // file also holds the entrants officials added, so it is flushed. Kill the program at any point and
        // every file is whole.
        constexpr Flush flush = Flush::ToSystem;
        for (DayEntryWrite::Prepared& p : w->prepared) {
            // Results already there are left as they are.
            if (QFileInfo::exists(p.file.path))
                p.ok = true;
            else
                p.ok = StageFile(p.file, p.text, flush);
        }
        StagedFile eventFile;
        bool eventFileStaged = false;
        if (w->eventFile) {
            const EventFileImage& events = *w->eventFile;
            w->eventText = RecordFormat::Header(eventGuidTag, events.count);
            qsizetype size = w->eventText.size() + qsizetype(sizeof RecordFormat::EndOfFile);
            for (const QByteArray& line : events.lines)
                size += line.size();
            w->eventText.reserve(size);
            for (const QByteArray& line : events.lines)
                w->eventText.append(line);
            w->eventText.append(RecordFormat::EndOfFile);
            if (w->eventFileBefore != std::pair(events.path, w->eventText)) {
                eventFile.path = events.path;
                eventFileStaged = StageFile(eventFile, w->eventText, flush);
            }
        }
        StagedFile entriesFile { w->path, QString(), QString() };
        w->ok = true;
        std::shared_ptr<const FormattedEntries> before = std::move(w->formattedBefore);
        if (w->formattedBeforeReady.valid())
            before = w->formattedBeforeReady.get();
        w->formatted = w->entriesPending ? FormatEntries(std::move(entries), before.get(), &textBuffers)
                                         : std::move(before);
        w->formattedPromise.set_value(w->formatted);
        if (w->entriesPending) {
            w->text = w->formatted->text;
            w->ok = StageFile(entriesFile, w->text, Flush::ToDisk);
        }
        const bool placedBefore = !w->placedBeforeReady.valid() || w->placedBeforeReady.get();

        // Put in place in this order: prepared results name entries, and an event is marked fetched on disk
        // only once its entries and its prepared results are there.
        if (w->entriesPending && w->ok)
            w->ok = CommitStagedFile(entriesFile);
        if (!w->ok)
            w->error = entriesFile.error;
        bool preparedOk = true;
        for (DayEntryWrite::Prepared& p : w->prepared) {
            if (!w->ok) {
                DiscardStagedFile(p.file);
                p.ok = false;
            } else if (p.ok && !p.file.temporary.isEmpty()) {
                p.ok = CommitNewStagedFile(p.file);
            }
            preparedOk = preparedOk && p.ok;
        }
        if (w->ok && preparedOk && placedBefore && w->eventFile) {
            w->eventFileTried = !eventFile.path.isEmpty();
            w->eventFileOk = !w->eventFileTried || (eventFileStaged && CommitStagedFile(eventFile));
            if (!w->eventFileOk)
                w->eventFileError = eventFile.error;
        } else {
            DiscardStagedFile(eventFile);
        }
        w->retired.reset();
        // The write after this one puts its files in place from now on.
        w->placedPromise.set_value(placedBefore && preparedOk);
        w->done = true;
        QMetaObject::invokeMethod(
            this, [this] { CollectDayEntryWrite(false); }, Qt::QueuedConnection);
    });
    dayEntryWrites.push_back(std::move(write));
}

void TQXFile::CollectDayEntryWrite(bool wait)
{
    if (dayEntryWrites.empty() || (!wait && !dayEntryWrites.front()->done))
        return;
    dayEntryWrites.front()->thread.join();
    const std::unique_ptr<DayEntryWrite> write = std::move(dayEntryWrites.front());
    dayEntryWrites.pop_front();
    DayEntryFile* image = dayEntryFile && dayEntryFile->path == write->path ? &*dayEntryFile : nullptr;
    if (write->entriesPending) {
        if (!write->ok)
            ReportWriteFailure(write->path, DownloadedEntries(), write->error);
        else
            ForgetWriteFailure(write->path);
    }
    // What was not written goes with the next write, ahead of what was prepared since.
    std::vector<std::pair<QString, QByteArray>> unwritten;
    bool placed = false;
    for (DayEntryWrite::Prepared& p : write->prepared) {
        if (p.ok) {
            ForgetWriteFailure(p.file.path);
            ResultFileChanged(p.file.path);
            placed = true;
            continue;
        }
        if (write->ok)
            ReportWriteFailure(p.file.path, PreparedResults(), p.file.error);
        unwritten.emplace_back(std::move(p.file.path), std::move(p.text));
    }
    if (!unwritten.empty()) {
        std::move(preparedResults.begin(), preparedResults.end(), std::back_inserter(unwritten));
        preparedResults = std::move(unwritten);
    }
    if (write->formatted)
        formattedEntries = std::move(write->formatted);
    if (write->eventFileTried) {
        if (write->eventFileOk)
            ForgetWriteFailure(write->eventFile->path);
        else
            ReportWriteFailure(write->eventFile->path, DaysEvents(), write->eventFileError);
    }
    if (write->ok && write->entriesPending && image && image->generation == write->generation) {
        image->onDisk = true;
        image->text = std::move(write->text);
        image->stamp = FileStamp(write->path);
    }
    if (write->eventFile) {
        // Marks that a later write carries are newer.
        const bool later = std::any_of(dayEntryWrites.begin(), dayEntryWrites.end(),
            [](const auto& next) { return next->eventFile.has_value(); });
        if (write->eventFileOk)
            eventFileWritten = { write->eventFile->path, std::move(write->eventText) };
        else if (!eventFileAfterEntries && !later)
            eventFileAfterEntries = std::move(write->eventFile);
    }
    const bool again = std::exchange(dayEntryWriteQueued, false);
    if (again
        && ((dayEntryFile && !dayEntryFile->onDisk) || eventFileAfterEntries || !preparedResults.empty()))
        StartDayEntryWrite();
    if (placed)
        emit PreparedResultsPlaced();
    // The write after it may be done already.
    if (!wait && !dayEntryWrites.empty() && dayEntryWrites.front()->done)
        CollectDayEntryWrite(false);
}

void TQXFile::FinishDayEntryWrite()
{
    while (!dayEntryWrites.empty())
        CollectDayEntryWrite(true);
}

bool TQXFile::DayEntryFilePending(const QString& path) const
{
    return dayEntryFile && dayEntryFile->path == path && !dayEntryFile->onDisk;
}

bool TQXFile::PreparedResultPending(const QString& path) const
{
    for (const auto& write : dayEntryWrites)
        for (const DayEntryWrite::Prepared& p : write->prepared)
            if (p.file.path == path)
                return true;
    return std::any_of(preparedResults.begin(), preparedResults.end(),
        [&path](const auto& prepared) { return prepared.first == path; });
}

bool TQXFile::SaveHardwareInfo(const t_hardware_info* record)
{
    if (!HasUserContext())
        return true;
    const QByteArray text
        = RecordFormat::Header(hardwareTag) + FormatHardwareInfo(record) + RecordFormat::EndOfFile;
    QString error;
    return WriteFile(GetHardwareInfoFileName(record), text, &error) || Failed(error);
}

void TQXFile::LoadEvents(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    if (auto list = ReadList<t_event_data>(*this, GetEventFileName(), eventTag, eventEnd, thread, progress,
            QStringLiteral("Loading event file"), QStringLiteral("The event file"),
            LineParsers<t_event_data>(eventKeys, eventEnd)))
        Install(thread, QXData->eventList, std::move(*list));
}

void TQXFile::LoadFavouriteEvents(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    if (auto list = ReadList<t_event_data>(*this, GetFavouriteEventFileName(), eventTag, eventEnd, thread,
            progress, QStringLiteral("Loading event file"), QStringLiteral("The favourite events file"),
            LineParsers<t_event_data>(eventKeys, eventEnd)))
        Install(thread, QXData->favouriteEventList, std::move(*list));
}

void TQXFile::LoadMembers(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    // Members of other schools are left out as the lines are read, so that the key index is built once,
    // here, for the members kept.
    QString school;
    QString portraitsFolder;
    auto readContext = [&] {
        school = QXData->currentSettings.current_school_guid;
        portraitsFolder = GetPortraitsFolder();
    };
    OnInterfaceThread(thread, readContext);
    // Listed here, off the interface thread, and read by every helper: one look at the folder rather than
    // one for each member's portrait.
    const auto portraits = std::make_shared<const PortraitsOnDisk>(ListPortraits(portraitsFolder));
    auto list = ReadList<t_member_data>(*this, GetMemberFileName(), memberTag, memberEnd, thread, progress,
        QStringLiteral("Loading member file"), QStringLiteral("The member file"), [this, school, portraits] {
            return [this, school, portraits,
                       reader = std::make_shared<RecordFormat::LineReader<t_member_data>>(
                           memberKeys, memberEnd, true)](QByteArrayView line) {
                auto member = ParseMemberLine(line, *reader);
                if (member && !TQXData::IsOfSchool(*member, school))
                    reader->Discard(std::move(member));
                // Portrait files are looked for on the helpers too.
                if (member)
                    FindPortrait(*this, *member, portraits.get());
                return member;
            };
        });
    if (!list)
        return;
    Install(thread, QXData->memberList, std::move(*list));
    auto afterLoad = [this] {
        if (portraitThreadStarter)
            portraitThreadStarter();
    };
    OnInterfaceThread(thread, afterLoad);
}

void TQXFile::LoadCRs(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    if (auto list = ReadList<t_cr_data>(*this, GetCRFileName(), crTag, crEnd, thread, progress,
            QStringLiteral("Loading centre record file"), QStringLiteral("The centre record file"),
            LineParsers<t_cr_data>(crKeys, crEnd)))
        Install(thread, QXData->crList, std::move(*list));
}

void TQXFile::LoadPBs(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    // Each PB takes its member's GUID and number from the member, who holds them already: a centre's PBs
    // otherwise held a copy of them each, a third of what the list takes.
    std::vector<std::shared_ptr<t_member_data>> held;
    const auto takeMembers = [&held] {
        held.reserve(std::size_t(QXData->memberList.Count()));
        for (const auto& member : QXData->memberList)
            held.push_back(member.second);
    };
    OnInterfaceThread(thread, takeMembers);
    auto members
        = std::make_shared<RecordFormat::KnownTexts>(std::initializer_list { "memberGuid", "memberID" });
    for (const auto& member : held)
        if (member) {
            members->Add(member->memberGuid);
            members->Add(member->memberID);
        }
    if (auto list = ReadList<t_pb_data>(*this, GetPBFileName(), pbTag, pbEnd, thread, progress,
            QStringLiteral("Loading PB file"), QStringLiteral("The PB file"),
            LineParsers<t_pb_data>(pbKeys, pbEnd, std::move(members))))
        Install(thread, QXData->pbList, std::move(*list));
}

void TQXFile::LoadEventGUIDs(ProgressTarget* progress, const QDateTime& day)
{
    if (!HasUserContext())
        return;
    ReadEventGUIDs(progress, day);
    DropMarksWithoutData(day);
}

void TQXFile::ReadEventGUIDs(ProgressTarget* progress, const QDateTime& day)
{
    // The worker may be writing the file: what it writes is what is read.
    FinishDayEntryWrite();
    if (auto list = ReadList<t_event_guids>(*this, GetEventGUIDFileName(day), eventGuidTag, eventGuidEnd,
            nullptr, progress, QStringLiteral("Loading event file"), QStringLiteral("The day's event file"),
            LineParsers<t_event_guids>(eventGuidKeys, eventGuidEnd)))
        QXData->eventGuidList = std::move(*list);
}

void TQXFile::DropMarksWithoutData(const QDateTime& day)
{
    RecordList<t_event_guids>& events = QXData->eventGuidList;
    // Result files are named under the working day: another day's are not looked at.
    const bool workingDay = GetDateFolder(day) == GetDateFolder(QXData->currentSettings.current_date);
    const auto resultFileOf = [this](const t_event_guids& event) {
        return Named(event.eventType, event.heatType, event.age, event.gender)
            ? GetEventResultFileName(event.eventType, event.heatType, event.age, event.gender)
            : QString();
    };
    if (workingDay)
        for (const auto& [key, event] : events) {
            const QString path = event ? resultFileOf(*event) : QString();
            if (path.isEmpty() || !LeftEmptyByACrash(path))
                continue;
            QFile::remove(path);
            ResultFileChanged(path);
        }
    const bool anyMarked = std::any_of(events.begin(), events.end(),
        [](const auto& event) { return event.second && event.second->downloaded; });
    if (!anyMarked)
        return;

    // The events that the day's entry file holds entries of.
    const QString path = GetEventResultGUIDFileName(day);
    QSet<QString> held;
    const auto note = [&held](const RecordList<t_event_result_guids>& entries) {
        QString last;
        for (const auto& entry : entries)
            if (entry.second && !entry.second->eventGuid.isEmpty() && entry.second->eventGuid != last) {
                // An event's entries follow one another: its GUID is looked at once for all of them.
                last = entry.second->eventGuid;
                held.insert(last.toLower());
            }
    };
    if (dayEntryFile && dayEntryFile->path == path
        && (DayEntryFilePending(path) || DayEntryFileCurrent(path))) {
        note(dayEntryFile->entries);
    } else {
        QByteArray text;
        if (ReadFile(path, text))
            if (const auto read = ParseList<t_event_result_guids>(*this, text, eventResultTag, nullptr,
                    nullptr, QString(), LineParser<t_event_result_guids>(eventResultKeys, eventResultEnd)))
                note(*read);
    }
    for (const auto& [key, event] : events) {
        if (!event || !event->downloaded)
            continue;
        // An event whose texts name no result file never gets one; its entries alone back its mark.
        const QString results = resultFileOf(*event);
        if (!held.contains(event->eventGuid.toLower())
            || (workingDay && !results.isEmpty() && !QFileInfo::exists(results)))
            event->downloaded = false;
    }
}

void TQXFile::LoadEventResultGUIDs(ProgressTarget* progress, const QDateTime& day)
{
    if (!HasUserContext())
        return;
    ReadEventResultGUIDs(progress, day, true);
}

void TQXFile::ReadEventResultGUIDs(ProgressTarget* progress, const QDateTime& day, bool report)
{
    const QString path = GetEventResultGUIDFileName(day);
    // A merge still being written is newer than the disk.
    if (DayEntryFilePending(path) || (!progress && DayEntryFileCurrent(path))) {
        MatchDayEntries();
        return;
    }
    // What the start-up load read on its worker, when the file is still what it read.
    if (auto read = std::exchange(dayEntriesRead, std::nullopt);
        read && read->path == path && dayEntryWrites.empty() && read->stamp == FileStamp(path)) {
        InstallDayEntries(std::move(*read));
        return;
    }
    QByteArray text;
    QString error;
    if (!ReadFile(path, text, &error)) {
        if (report)
            ReportUnreadable(path, DayEntryFileName(), error);
        else
            NoteUnreadable(path, error);
        dayEntryFile.reset();
        return;
    }
    if (!progress && dayEntryFile && dayEntryFile->path == path && dayEntryFile->text == text) {
        dayEntryFile->stamp = FileStamp(path);
        MatchDayEntries();
        return;
    }
    if (auto read = ParseDayEntries({ path, {}, std::move(text), {}, {}, {} }, nullptr, progress)) {
        read->stamp = FileStamp(path);
        InstallDayEntries(std::move(*read));
    }
}

std::optional<TQXFile::DayEntriesRead> TQXFile::ParseDayEntries(
    DayEntriesRead read, WorkerThread* thread, ProgressTarget* progress)
{
    auto list = ParseList<t_event_result_guids>(*this, read.text, eventResultTag, thread, progress,
        QStringLiteral("Loading event result file"),
        LineParser<t_event_result_guids>(eventResultKeys, eventResultEnd));
    if (!list)
        return std::nullopt;
    read.written = WrittenCopy<t_event_result_guids>(*list, eventResultKeys);
    read.entries = std::move(*list);
    return read;
}

void TQXFile::InstallDayEntries(DayEntriesRead&& read)
{
    dayEntryFile
        = DayEntryFile { read.path, std::move(read.text), std::move(read.written), read.asSaved, read.stamp };
    // Memory the read has touched already, for a write once the picture has let go of it.
    textBuffers.Keep(dayEntryFile->text);
    QXData->eventResultList = std::move(read.entries);
    if (dayEntryFile->asSaved.value_or(false))
        NoteDayEntriesSaved(dayEntryFile->path);
}

void TQXFile::ReadDayEntries(WorkerThread& thread, ProgressTarget* progress)
{
    if (dayEntriesToRead.isEmpty())
        return;
    const FileStampData stamp = FileStamp(dayEntriesToRead);
    QByteArray text;
    QString error;
    if (!ReadFile(dayEntriesToRead, text, &error)) {
        ReportUnreadable(dayEntriesToRead, DayEntryFileName(), error);
        return;
    }
    dayEntriesRead
        = ParseDayEntries({ dayEntriesToRead, stamp, std::move(text), {}, {}, {} }, &thread, progress);
    // Whether the file is already what a save writes, known here: the first save of the day's entries after a
    // start-up, the opening of an event's, would otherwise format a centre's day of them on the interface
    // thread only to find the same text.
    if (dayEntriesRead)
        dayEntriesRead->asSaved = EntriesText(*this, dayEntriesRead->written) == dayEntriesRead->text;
}

TQXFile::FileStampData TQXFile::FileStamp(const QString& path)
{
#ifndef Q_OS_WIN
    // One look at the disk and no conversion to local time: every keypad entry's save asks.
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000 };
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return { info.size(), info.lastModified().toMSecsSinceEpoch() };
#endif
}

bool TQXFile::DayEntryFileCurrent(const QString& path) const
{
    return dayEntryFile && dayEntryFile->path == path && dayEntryFile->stamp.size >= 0
        && dayEntryFile->stamp == FileStamp(path);
}

void TQXFile::MatchDayEntries()
{
    RecordList<t_event_result_guids>& list = QXData->eventResultList;
    const RecordList<t_event_result_guids>& file = dayEntryFile->entries;
    // The list then holds what the file holds: a save that changes only some entries checks only those.
    const auto matched = [this] {
        if (dayEntryFile->onDisk && dayEntryFile->asSaved.value_or(false))
            NoteDayEntriesSaved(dayEntryFile->path);
    };
    bool sameKeys = list.Count() == file.Count();
    for (int i = 0; sameKeys && i < list.Count(); ++i)
        sameKeys = SameText(list.KeyAt(i), file.KeyAt(i));
    if (!sameKeys) {
        // The old records go first, so that the copies take their memory.
        list.Clear();
        list = WrittenCopy<t_event_result_guids>(file, eventResultKeys);
        list.IndexKeys();
        matched();
        return;
    }
    // Records that still hold what the file holds stay; one changed in memory reads as the file has it.
    RecordList<t_event_result_guids>& picture = dayEntryFile->entries;
    for (int i = 0; i < list.Count(); ++i) {
        const auto& held = list.At(i);
        const auto& written = picture.At(i);
        if (!HoldsWhatIsWritten(held.get(), written.get()))
            list.SetRecord(
                i, written ? WrittenOnly<t_event_result_guids>(*written, eventResultKeys) : nullptr);
        else if (held && !held->eventResultGuid.isSharedWith(written->eventResultGuid))
            // The same texts, shared from now on, so that the next comparison costs nothing.
            picture.SetRecord(i, WrittenOnly<t_event_result_guids>(*held, eventResultKeys));
    }
    matched();
}

std::shared_ptr<t_hardware_info> TQXFile::LoadHardwareInfo(const QString& dayText)
{
    if (!HasUserContext())
        return nullptr;
    auto probe = std::make_shared<t_hardware_info>();
    probe->date = dayText;
    QByteArray buffer;
    if (!ReadFile(GetHardwareInfoFileName(probe.get()), buffer))
        return probe;
    RecordFormat::FindHeader(buffer, hardwareTag);
    QByteArray line;
    while (!buffer.isEmpty()) {
        TakeLine(buffer, line);
        if (auto record = ParseHardwareInfo(std::move(line)))
            return record;
    }
    return nullptr;
}
