/*
 * Keeps each named group of nominations in its own .dat file: a header line, a record for each
 * entry that holds one, then the end-of-file text. Reading cuts lines up to the header, then keeps
 * the later lines that parse. Formatting and parsing share one key table, so they stay in step. A
 * file that cannot be read gives an empty list, not an error.
 */
#include "storage/FileForm.h"
#include "storage/RecordFormat.h"

#include <QDir>

namespace {
constexpr char nominationTag[] = "QXNominationsDataFile";
constexpr char nominationEnd[] = "endofnominations";

// A null text pointer marks a flag, so memberGuid is kept as text and nominated as a bool.
const RecordFormat::Key<t_nomination> nominationKeys[] = {
    { "memberGuid", &t_nomination::memberGuid },
    { "nominated", nullptr, &t_nomination::nominated },
};

QStringList NominationFiles(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.dat") }, QDir::Files);
}

std::shared_ptr<TQXFile::NominationList> ReadNominationFile(const QString& path)
{
    auto list = std::make_shared<TQXFile::NominationList>();
    QByteArray buffer;
    // Only a missing tag ends the read here: a header whose count is no number gives -1, which
    // still passes as found.
    if (!TQXFile::ReadFile(path, buffer) || !RecordFormat::FindHeader(buffer, nominationTag))
        return list;
    QByteArray line;
    while (!buffer.isEmpty()) {
        TQXFile::TakeLine(buffer, line);
        if (auto nomination = TQXFile::ParseNomination(std::move(line)))
            list->Add(std::move(nomination));
    }
    return list;
}
} // namespace

QString TQXFile::NominationKey(const QString& name)
{
    return SafeName(name);
}

QByteArray TQXFile::FormatNomination(const t_nomination* nomination)
{
    return RecordFormat::Format<t_nomination>(nomination, nominationKeys, nominationEnd);
}

std::shared_ptr<t_nomination> TQXFile::ParseNomination(QByteArray line)
{
    return RecordFormat::Parse<t_nomination>(line, nominationKeys, nominationEnd);
}

bool TQXFile::SaveNominations(const NominationList& nominations, const QString& name)
{
    QByteArray text = RecordFormat::Header(nominationTag);
    for (const auto& entry : nominations)
        if (entry.second)
            RecordFormat::AppendRecord<t_nomination>(text, *entry.second, nominationKeys, nominationEnd);
    text.append(RecordFormat::EndOfFile);
    QString error;
    return WriteFile(GetNominationFileName(name), text, &error) || Failed(error);
}

std::shared_ptr<TQXFile::NominationList> TQXFile::LoadNominations(const QString& name) const
{
    return ReadNominationFile(GetNominationFileName(name));
}

RecordList<TQXFile::NominationList> TQXFile::LoadAllNominations() const
{
    RecordList<NominationList> all;
    // Only the last dot ends the key, so "a.b.dat" is listed under "a.b". The file name is
    // appended to the folder directly, so the folder text must end in a separator.
    const QString folder = GetNominationsFolder();
    // Files are saved under NominationKey, so each file's name is already its group's key.
    for (const QString& file : NominationFiles(folder))
        all.Add(file.left(file.lastIndexOf(QLatin1Char('.'))), ReadNominationFile(folder + file));
    return all;
}

bool TQXFile::HasNominations() const
{
    return !NominationFiles(GetNominationsFolder()).isEmpty();
}
