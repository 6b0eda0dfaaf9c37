/*
 * Writes the list of user records and the hardware record of a day, and reads the hardware record
 * back. Each record type has a table that ties a key to a field, and the shared record code
 * formats and parses by that table. Without a user context the saves report success and write
 * nothing, and the load gives nullptr.
 */
#include "model/DataForm.h"
#include "storage/FileForm.h"
#include "storage/RecordFiles.h"

#include <QFileInfo>

using namespace RecordFiles;

namespace {
const Key<t_user_data> userKeys[] = {
    { "username", &t_user_data::username },
    { "centreGuid", &t_user_data::centreGuid },
    { "centreName", &t_user_data::centreName },
    { "clubAccessGuid", &t_user_data::clubAccessGuid },
};

// Formatting and parsing share this table, so a field added here is both written and read; a
// changed key no longer matches the files already on disk.
const Key<t_hardware_info> hardwareKeys[] = {
    { "uploaded", &t_hardware_info::uploaded },
    { "date", &t_hardware_info::date },
    { "time", &t_hardware_info::time },
    { "position", &t_hardware_info::position },
    { "version", &t_hardware_info::version },
    { "rating", &t_hardware_info::rating },
    { "description", &t_hardware_info::description },
};

constexpr char userTag[] = "QXUserDataDataFile";
constexpr char userEnd[] = "endofuserdata";
constexpr char hardwareTag[] = "QXHardwareInfoDataFile";
constexpr char hardwareEnd[] = "endofhardwareinfo";
} // namespace

QByteArray TQXFile::FormatUserData(const t_user_data* record)
{
    return RecordFormat::Format<t_user_data>(record, userKeys, userEnd);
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
    // The sizes are compared first, so the file is read only when it could be equal. If that read
    // fails, the file is simply written.
    if (QFileInfo(path).size() == text.size() && ReadFile(path, onDisk) && onDisk == text)
        return true;
    QString error;
    return WriteFile(path, text, &error) || Failed(error);
}

QByteArray TQXFile::FormatHardwareInfo(const t_hardware_info* record)
{
    return RecordFormat::Format<t_hardware_info>(record, hardwareKeys, hardwareEnd);
}

std::shared_ptr<t_hardware_info> TQXFile::ParseHardwareInfo(QByteArray line)
{
    return RecordFormat::Parse<t_hardware_info>(line, hardwareKeys, hardwareEnd);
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

// Gives the first record that parses. A file that cannot be read gives a new record with only the
// date set; a file that reads but holds no whole record gives nullptr, so callers must tell the
// two apart.
std::shared_ptr<t_hardware_info> TQXFile::LoadHardwareInfo(const QString& dayText)
{
    if (!HasUserContext())
        return nullptr;
    // The file name is worked out from a record, so this one carries the day to
    // GetHardwareInfoFileName.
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
