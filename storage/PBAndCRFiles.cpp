/*
 * Saves and loads the lists of centre records and of PBs, both in the same pattern over their own
 * key table, tag and terminator. A list is either saved at once or handed back as a write to run
 * later. A load reads the file into a new list and installs it only when the read gives one.
 * Loading PBs also draws on the member list, so texts are shared only with members already loaded.
 */
#include "model/DataForm.h"
#include "storage/FileForm.h"
#include "storage/RecordFiles.h"

using namespace RecordFiles;

namespace {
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

// The tag is the first field of the header line and the end text closes each record; files already
// saved load only while both stay the same.
constexpr char crTag[] = "QXCRDataFile";
constexpr char crEnd[] = "endofcr";
constexpr char pbTag[] = "QXPBDataFile";
constexpr char pbEnd[] = "endofpb";
} // namespace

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

bool TQXFile::SaveCRs(ProgressTarget* progress)
{
    // With no user context there is nothing to save, which counts as success.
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

TQXFile::ListWrite TQXFile::CRsWrite()
{
    if (!HasUserContext())
        return {};
    // The path and list are taken now, so the write keeps to them even if crList is replaced
    // before it runs. It refers to this object, which must outlive it.
    return ListWriteOf<t_cr_data>(*this, GetCRFileName(), crTag, QXData->crList, crKeys, crEnd);
}

TQXFile::ListWrite TQXFile::PBsWrite()
{
    if (!HasUserContext())
        return {};
    return ListWriteOf<t_pb_data>(*this, GetPBFileName(), pbTag, QXData->pbList, pbKeys, pbEnd);
}

void TQXFile::LoadCRs(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    // No list means an unreadable file or a stopped load, and crList stays as it was; a header
    // count of 0 gives an empty list, which does replace it.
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
    // memberList is read on the interface thread; the shared pointers then keep the members alive
    // for this load even if the list is replaced meanwhile.
    const auto takeMembers = [&held] {
        held.reserve(std::size_t(QXData->memberList.Count()));
        for (const auto& member : QXData->memberList)
            held.push_back(member.second);
    };
    OnInterfaceThread(thread, takeMembers);
    // Filled completely before the read starts, because the parsers on the helper threads all
    // share it as read-only.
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
