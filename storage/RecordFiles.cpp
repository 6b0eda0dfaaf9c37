#include "model/DataForm.h"
#include "platform/WorkerThread.h"
#include "storage/FileForm.h"
#include "storage/RecordFormat.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>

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
    { "memberGuid", &t_member_data::memberGuid },
    { "memberID", &t_member_data::memberID },
    { "firstname", &t_member_data::firstname },
    { "surname", &t_member_data::surname },
    { "ageGroup", &t_member_data::ageGroup },
    { "gender", &t_member_data::gender },
    { "club", &t_member_data::club },
    { "SchoolGuid", &t_member_data::SchoolGuid },
    { "rfid", &t_member_data::rfid },
    { "status", &t_member_data::status },
    { "usestatus", &t_member_data::usestatus },
    { "memberportrait", &t_member_data::memberportrait },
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

// Writes the list whole: header with the list's length (entries without a record included), a line for
// every record, "endoffile".
template <class T, class Append>
bool SaveList(TQXFile& file, const QString& path, const char* tag, const RecordList<T>& list,
    ProgressTarget* progress, const QString& label, Append append, QString& error)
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
    return TQXFile::WriteFile(path, text, &error);
}

template <class T> auto Appender(std::span<const Key<T>> keys, const char* terminator)
{
    return [keys, terminator](QByteArray& out, const T& record) {
        RecordFormat::AppendRecord(out, record, keys, terminator);
    };
}

// Reads the file into a new list; null when the file could not be read. The count in the header only
// decides whether anything is read and scales the progress: every line after it is parsed.
template <class T, class Parse>
std::optional<RecordList<T>> ReadList(TQXFile& file, const QString& path, const char* tag,
    WorkerThread* thread, ProgressTarget* progress, const QString& label, Parse parse)
{
    QByteArray buffer;
    if (!TQXFile::ReadFile(path, buffer))
        return std::nullopt;
    const int count = RecordFormat::FindHeader(buffer, tag).value_or(0);
    RecordList<T> list;
    if (count <= 0)
        return list;
    // A damaged count must not size memory: the text holds at most one record per line end.
    list.Reserve(std::size_t(std::min<qsizetype>(count, buffer.count('\n') + 1)));
    QByteArray line;
    int i = 0;
    while (!buffer.isEmpty()) {
        if (thread && thread->StopRequested())
            return std::nullopt;
        ++i;
        file.ReportCountProgress(thread, progress, label, count, i);
        TQXFile::TakeLine(buffer, line);
        if (auto record = parse(std::move(line)))
            list.Add(std::move(record));
    }
    return list;
}

// The worker builds the list; the interface thread installs it.
template <class T> void Install(WorkerThread* thread, RecordList<T>& target, RecordList<T>&& loaded)
{
    if (thread)
        thread->Synchronize([&] { target = std::move(loaded); });
    else
        target = std::move(loaded);
}
} // namespace

std::optional<int> RecordFormat::FindHeader(QByteArray& buffer, const char* tag)
{
    QByteArray line;
    QByteArray field;
    while (!buffer.isEmpty()) {
        TQXFile::TakeLine(buffer, line);
        TQXFile::TakeField(line, field);
        if (field == tag) {
            TQXFile::TakeField(line, field);
            bool ok = false;
            const int count = field.toInt(&ok);
            return ok ? count : 0;
        }
    }
    return std::nullopt;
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

void TQXFile::AppendMember(QByteArray& out, const t_member_data& record) const
{
    for (const Key<t_member_data>& key : memberKeys)
        RecordFormat::AppendKey(out, key, record);
    RecordFormat::AppendFlag(out, "memberportraitdownloaded", record.memberportraitdownloaded);
    if (record.memberportraitdownloaded && record.portrait.width() >= 1 && record.portrait.height() >= 1) {
        // An existing portrait is never overwritten; a portrait that cannot be saved is fetched again later.
        const QString path = GetPortraitFileName(&record);
        if (!path.isEmpty() && !QFileInfo::exists(path))
            record.portrait.save(path, "PNG");
    }
    RecordFormat::EndRecord(out, memberEnd);
}

std::shared_ptr<t_member_data> TQXFile::ParseMember(QByteArray line) const
{
    return RecordFormat::Parse<t_member_data>(
        line, memberKeys, memberEnd, [this](t_member_data& member, QByteArrayView key, QByteArrayView value) {
            if (key != "memberportraitdownloaded")
                return false;
            member.memberportraitdownloaded = false;
            if (value != "true")
                return true;
            // A portrait deleted since the save clears the flag, so that the portrait fetch tries again.
            const QString path = GetPortraitFileName(&member);
            if (!path.isEmpty() && QFileInfo::exists(path)) {
                member.memberportraitdownloaded = true;
                member.portrait.load(path, "PNG");
            }
            return true;
        });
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

bool TQXFile::SaveMembers(ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    QString error;
    return SaveList(
               *this, GetMemberFileName(), memberTag, QXData->memberList, progress,
               QStringLiteral("Saving member file"),
               [this](QByteArray& out, const t_member_data& member) { AppendMember(out, member); }, error)
        || Failed(error);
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

bool TQXFile::SaveUserData(ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    QString error;
    return SaveList(*this, GetUserDataFileName(), userTag, QXData->userDataList, progress,
               QStringLiteral("Saving user data file"), Appender<t_user_data>(userKeys, userEnd), error)
        || Failed(error);
}

bool TQXFile::SaveEventGUIDs(const QDateTime& day, ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    QString error;
    return SaveList(*this, GetEventGUIDFileName(day), eventGuidTag, QXData->eventGuidList, progress,
               QStringLiteral("Saving event file"), Appender<t_event_guids>(eventGuidKeys, eventGuidEnd),
               error)
        || Failed(error);
}

bool TQXFile::SaveEventResultGUIDs(const QDateTime& day, ProgressTarget* progress)
{
    if (!HasUserContext())
        return true;
    LoadEventResultGUIDs(day);
    // Staged entries replace the day's entry of the same key (case ignored, first match), which keeps its
    // key text; new ones go at the end.
    std::vector<RecordList<t_event_result_guids>::Entry> merged(
        QXData->eventResultList.begin(), QXData->eventResultList.end());
    QHash<QString, std::size_t> firstIndex;
    for (std::size_t i = merged.size(); i-- > 0;)
        firstIndex.insert(merged[i].first.toCaseFolded(), i);
    for (const auto& staged : QXData->eventResultDownloadList) {
        if (!staged.second)
            continue;
        const QString key = staged.second->ToString();
        const auto found = firstIndex.constFind(key.toCaseFolded());
        if (found != firstIndex.constEnd()) {
            merged[*found].second = staged.second;
        } else {
            firstIndex.insert(key.toCaseFolded(), merged.size());
            merged.emplace_back(key, staged.second);
        }
    }
    RecordList<t_event_result_guids> entries;
    entries.Reserve(merged.size());
    for (auto& entry : merged)
        entries.Add(entry.first, std::move(entry.second));
    QXData->eventResultList = std::move(entries);
    QString error;
    return SaveList(*this, GetEventResultGUIDFileName(day), eventResultTag, QXData->eventResultList, progress,
               QStringLiteral("Saving event result file"),
               Appender<t_event_result_guids>(eventResultKeys, eventResultEnd), error)
        || Failed(error);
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
    if (auto list = ReadList<t_event_data>(*this, GetEventFileName(), eventTag, thread, progress,
            QStringLiteral("Loading event file"), &ParseEvent))
        Install(thread, QXData->eventList, std::move(*list));
}

void TQXFile::LoadFavouriteEvents(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    if (auto list = ReadList<t_event_data>(*this, GetFavouriteEventFileName(), eventTag, thread, progress,
            QStringLiteral("Loading event file"), &ParseEvent))
        Install(thread, QXData->favouriteEventList, std::move(*list));
}

void TQXFile::LoadMembers(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    auto list = ReadList<t_member_data>(*this, GetMemberFileName(), memberTag, thread, progress,
        QStringLiteral("Loading member file"),
        [this](QByteArray line) { return ParseMember(std::move(line)); });
    if (!list)
        return;
    Install(thread, QXData->memberList, std::move(*list));
    auto afterLoad = [this] {
        QXData->FilterMembersBySchool();
        if (portraitThreadStarter)
            portraitThreadStarter();
    };
    if (thread)
        thread->Synchronize(afterLoad);
    else
        afterLoad();
}

void TQXFile::LoadCRs(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    if (auto list = ReadList<t_cr_data>(*this, GetCRFileName(), crTag, thread, progress,
            QStringLiteral("Loading centre record file"), &ParseCR))
        Install(thread, QXData->crList, std::move(*list));
}

void TQXFile::LoadPBs(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    if (auto list = ReadList<t_pb_data>(
            *this, GetPBFileName(), pbTag, thread, progress, QStringLiteral("Loading PB file"), &ParsePB))
        Install(thread, QXData->pbList, std::move(*list));
}

void TQXFile::LoadEventGUIDs(ProgressTarget* progress, const QDateTime& day)
{
    if (!HasUserContext())
        return;
    if (auto list = ReadList<t_event_guids>(*this, GetEventGUIDFileName(day), eventGuidTag, nullptr, progress,
            QStringLiteral("Loading event file"), &ParseEventGUIDs))
        QXData->eventGuidList = std::move(*list);
}

void TQXFile::LoadEventResultGUIDs(ProgressTarget* progress, const QDateTime& day)
{
    if (!HasUserContext())
        return;
    if (auto list = ReadList<t_event_result_guids>(*this, GetEventResultGUIDFileName(day), eventResultTag,
            nullptr, progress, QStringLiteral("Loading event result file"), &ParseEventResultGUIDs))
        QXData->eventResultList = std::move(*list);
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
