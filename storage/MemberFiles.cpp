#include "model/DataForm.h"
#include "storage/FileForm.h"
#include "storage/RecordFiles.h"

#include <QImage>

using namespace RecordFiles;

namespace {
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

constexpr char memberTag[] = "QXMemberDataFile";
constexpr char memberEnd[] = "endofmember";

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
} // namespace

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
