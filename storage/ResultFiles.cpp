#include "model/DataForm.h"
#include "model/UtilitiesForm.h"
#include "storage/FileForm.h"
#include "storage/RecordFormat.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {
constexpr char resultTag[] = "QXEventResultDataFile";
constexpr char resultEnd[] = "endofresult";
// Written only when set, after every key of the line, so files without it read as before and a reader
// that does not know it passes it over.
constexpr char heldByServiceKey[] = "heldByService";

// The text fields of a result line, in the order written before the flags.
struct TextKey {
    const char* name;
    QString t_result::*field;
};
const TextKey leadingKeys[] = {
    { "membershipNumber", &t_result::membershipNumber },
    { "memberGuid", &t_result::memberGuid },
    { "eventType", &t_result::eventType },
    { "eventGuid", &t_result::eventGuid },
    { "eventResultGuid", &t_result::eventResultGuid },
    { "heattype", &t_result::heattype },
};
const TextKey markKeys[] = {
    { "isPB", &t_result::isPB },
    { "isCR", &t_result::isCR },
    { "improvement", &t_result::improvement },
    { "comments", &t_result::comments },
};

struct FlagKey {
    const char* name;
    bool t_result::*field;
};
const FlagKey flagKeys[] = {
    { "nominated", &t_result::nominated },
    { "uploaded", &t_result::uploaded },
    { "isSimpleHJ", &t_result::isSimpleHJ },
};

// Each height takes four fields: the height and its three attempts.
constexpr int fieldsPerHeight = 1 + t_hj_result::AttemptCount;

// The height count of a line, never more than the fields left on it can hold, so a damaged count cannot
// make the reader allocate without bound. A negative or non-numeric count is 0.
int HeightCount(QByteArrayView value, QByteArrayView rest)
{
    bool ok = false;
    const qlonglong count = value.toLongLong(&ok);
    if (!ok || count <= 0)
        return 0;
    return int(std::min<qlonglong>(count, rest.count(',') / fieldsPerHeight));
}
// The keys that only store their value; false for any other key.
bool SetPlainKey(t_result& result, QByteArrayView key, QByteArrayView value)
{
    for (const auto keys : { std::span<const TextKey>(leadingKeys), std::span<const TextKey>(markKeys) })
        for (const TextKey& k : keys)
            if (key == k.name) {
                result.*k.field = TQXFile::DecodeText(value);
                return true;
            }
    for (const FlagKey& k : flagKeys)
        if (key == k.name) {
            result.*k.field = value == "true";
            return true;
        }
    return false;
}

// A result file needs all four texts of its name.
bool Named(const QString& eventType, const QString& heatType, const QString& age, const QString& gender)
{
    return !eventType.isEmpty() && !heatType.isEmpty() && !age.isEmpty() && !gender.isEmpty();
}
QString UnnamedGroup()
{
    return QStringLiteral("The results were not saved: the event type, heat type, age group or gender of the "
                          "event is empty.");
}

QByteArray ResultListText(const TQXFile::ResultList* results)
{
    const int count = results ? results->Count() : 0;
    QByteArray text = RecordFormat::Header(resultTag, count);
    text.reserve(qsizetype(count) * 400 + 64);
    if (results)
        for (const auto& entry : *results)
            text += TQXFile::FormatResult(entry.second.get());
    text.append(RecordFormat::EndOfFile);
    return text;
}

// The result files whose lines are kept; the results screen writes one per age group and gender.
constexpr std::size_t keptFiles = 16;
} // namespace

struct TQXFile::ResultLines {
    struct Line {
        // What the line was formatted from; compared by value, so a result freed and another made at the
        // same address is formatted again. Held in the line itself, so that comparing it costs no look
        // further than the line.
        std::optional<t_result> from;
        QByteArray text;
        std::uint64_t save = 0;
    };
    struct File {
        QString path;
        // Node-based, so that a line stays where it is while others are added.
        std::unordered_map<const t_result*, Line> lines;
        QByteArray text;
        // The Keep that last asked for lines of this file, its results and their lines.
        std::uint64_t lastKeep = 0;
        std::vector<const t_result*> lastResults;
        std::vector<Line*> lastLines;
    };
    std::vector<File> files;
    std::uint64_t saves = 0;

    File& Of(const QString& path)
    {
        for (auto file = files.begin(); file != files.end(); ++file)
            if (file->path == path) {
                std::rotate(file, file + 1, files.end());
                return files.back();
            }
        if (files.size() >= keptFiles)
            files.erase(files.begin());
        files.emplace_back().path = path;
        return files.back();
    }

    // The file's lines of `results` in their order (an entry without a result has none), each formatted
    // again only when its result differs from what the kept line was formatted from.
    std::vector<Line*> Keep(File& file, std::span<const t_result* const> results)
    {
        const std::uint64_t save = ++saves;
        file.lastKeep = save;
        std::vector<const t_result*> present;
        present.reserve(results.size());
        for (const t_result* result : results)
            if (result)
                present.push_back(result);
        // The same results in the same order as the file's last Keep, as every save of one screen gives
        // them: their lines without a look-up each.
        if (present != file.lastResults) {
            file.lastLines.clear();
            file.lastLines.reserve(present.size());
            for (const t_result* result : present)
                file.lastLines.push_back(&file.lines[result]);
            file.lastResults = std::move(present);
        }
        const std::vector<const t_result*>& kept = file.lastResults;
        const std::vector<Line*>& lines = file.lastLines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The results and their copies lie all over the heap: fetch a few ahead while comparing.
            if (i + 8 < lines.size()) {
                const auto* ahead = reinterpret_cast<const char*>(kept[i + 8]);
                const auto* line = reinterpret_cast<const char*>(lines[i + 8]);
                for (std::size_t at = 0; at < sizeof(t_result); at += 64)
                    __builtin_prefetch(ahead + at);
                for (std::size_t at = 0; at < sizeof(Line); at += 64)
                    __builtin_prefetch(line + at);
            }
            const t_result* result = kept[i];
            Line* line = lines[i];
            if (!line->from || !line->from->SameContent(*result)) {
                line->text = FormatResult(result);
                line->from.emplace(*result);
            }
            line->save = save;
        }
        return lines;
    }

    // Lines of results that the file's last Keep did not ask for go once they outnumber its `kept` lines.
    static void Prune(File& file, std::size_t kept)
    {
        if (file.lines.size() <= 2 * kept + 64)
            return;
        std::erase_if(
            file.lines, [last = file.lastKeep](const auto& entry) { return entry.second.save != last; });
    }
};

QString TQXFile::GetEventResultFileName(
    const QString& eventType, const QString& heatType, const QString& age, const QString& gender) const
{
    const bool simple = QXData->currentSettings.simpleHJ && TUtilities::IsHighJumpEvent(eventType);
    return GetDateFolder(QXData->currentSettings.current_date) + SafeName(eventType)
        + (simple ? QStringLiteral("_Simple") : QString()) + QLatin1Char('-') + SafeName(heatType)
        + QLatin1Char('-') + SafeName(age) + QLatin1Char('-') + SafeName(gender) + QStringLiteral(".dat");
}

bool TQXFile::HasEventResults(
    const QString& eventType, const QString& heatType, const QString& age, const QString& gender) const
{
    return QFileInfo::exists(GetEventResultFileName(eventType, heatType, age, gender));
}

bool TQXFile::HasEventResultsFor(const QString& eventGuid) const
{
    const auto event = QXData->GetEventGuid(eventGuid);
    return event && HasEventResults(event->eventType, event->heatType, event->age, event->gender);
}

TQXFile::ResultFileState TQXFile::EventResultFileStateFor(const QString& eventGuid) const
{
    const auto event = QXData->GetEventGuid(eventGuid);
    if (!event || !Named(event->eventType, event->heatType, event->age, event->gender))
        return {};
    ResultFileState state;
    state.path = GetEventResultFileName(event->eventType, event->heatType, event->age, event->gender);
    state.changes = resultFileChanges.value(state.path);
    state.stamp = FileStamp(state.path);
    return state;
}

void TQXFile::ResultFileChanged(const QString& path)
{
    ++resultFileChanges[path];
    // A read of the file before the change is not what it holds now.
    if (resultCacheFile == path) {
        resultCache.reset();
        resultCacheFile.clear();
    }
}

std::shared_ptr<TQXFile::ResultList> TQXFile::LoadEventResults(
    const QString& eventType, const QString& heatType, const QString& age, const QString& gender)
{
    const QString path = GetEventResultFileName(eventType, heatType, age, gender);
    if (resultCache && resultCacheFile == path)
        return resultCache;
    auto list = ReadEventResultFile(path);
    resultCache = std::make_shared<ResultList>(*list);
    resultCacheFile = path;
    return list;
}

std::shared_ptr<TQXFile::ResultList> TQXFile::ReadEventResultFile(const QString& path)
{
    auto list = std::make_shared<ResultList>();
    QByteArray buffer;
    QString error;
    if (!ReadFile(path, buffer, &error)) {
        ReportUnreadable(path, QStringLiteral("The result file"), error);
        return list;
    }
    if (RecordFormat::FindHeader(buffer, resultTag)) {
        // The header's count is not used: every line after it is read.
        QByteArray line;
        while (!buffer.isEmpty()) {
            TakeLine(buffer, line);
            if (auto result = ParseResult(std::move(line)))
                list->Add(std::move(result));
        }
    }
    return list;
}

std::shared_ptr<TQXFile::ResultList> TQXFile::LoadEventResultsFor(const QString& eventGuid)
{
    const auto event = QXData->GetEventGuid(eventGuid);
    if (!event)
        return nullptr;
    return LoadEventResults(event->eventType, event->heatType, event->age, event->gender);
}

bool TQXFile::SaveEventResults(const QString& eventType, const QString& heatType, const QString& age,
    const QString& gender, const ResultList* results)
{
    std::vector<const t_result*> lent;
    if (results) {
        lent.reserve(std::size_t(results->Count()));
        for (const auto& entry : *results)
            lent.push_back(entry.second.get());
    }
    return SaveEventResults(eventType, heatType, age, gender, lent);
}

bool TQXFile::SaveEventResults(const QString& eventType, const QString& heatType, const QString& age,
    const QString& gender, std::span<const t_result* const> results)
{
    resultCache.reset();
    resultCacheFile.clear();
    if (!Named(eventType, heatType, age, gender))
        return Failed(UnnamedGroup());
    const QString path = GetEventResultFileName(eventType, heatType, age, gender);
    if (!resultLines)
        resultLines = std::make_shared<ResultLines>();
    ResultLines::File& kept = resultLines->Of(path);
    const std::vector<ResultLines::Line*> lines = resultLines->Keep(kept, results);
    // An entry without a result is counted and writes nothing.
    const QByteArray header = RecordFormat::Header(resultTag, int(results.size()));
    qsizetype size = header.size() + qsizetype(std::strlen(RecordFormat::EndOfFile));
    for (const ResultLines::Line* line : lines)
        size += line->text.size();
    // A copy per line into the buffer of the file's last save, whose pages are already the process's.
    QByteArray& text = kept.text;
    text.resize(size);
    char* out = std::copy(header.cbegin(), header.cend(), text.data());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 8 < lines.size())
            __builtin_prefetch(lines[i + 8]->text.constData());
        out = std::copy(lines[i]->text.cbegin(), lines[i]->text.cend(), out);
    }
    std::copy(RecordFormat::EndOfFile, RecordFormat::EndOfFile + std::strlen(RecordFormat::EndOfFile), out);
    QString error;
    const bool written = WriteFile(path, text, &error);
    ResultFileChanged(path);
    // Only once the file is on disk: the lines of results no longer written.
    ResultLines::Prune(kept, lines.size());
    return written || Failed(error);
}

void TQXFile::FormatEventResults(const QString& eventType, const QString& heatType, const QString& age,
    const QString& gender, std::span<const t_result* const> results)
{
    // A group that cannot be written is reported by its save.
    if (!Named(eventType, heatType, age, gender))
        return;
    if (!resultLines)
        resultLines = std::make_shared<ResultLines>();
    ResultLines::File& kept = resultLines->Of(GetEventResultFileName(eventType, heatType, age, gender));
    ResultLines::Prune(kept, resultLines->Keep(kept, results).size());
}

void TQXFile::ForgetEventResultLines(
    const QString& eventType, const QString& heatType, const QString& age, const QString& gender)
{
    if (!resultLines)
        return;
    const QString path = GetEventResultFileName(eventType, heatType, age, gender);
    for (ResultLines::File& file : resultLines->files)
        if (file.path == path) {
            // The text's buffer stays for the next save.
            file.lines.clear();
            file.lastResults.clear();
            file.lastLines.clear();
        }
}

bool TQXFile::PrepareEventResults(const QString& eventType, const QString& heatType, const QString& age,
    const QString& gender, const ResultList* results)
{
    if (!Named(eventType, heatType, age, gender))
        return Failed(UnnamedGroup());
    const QString path = GetEventResultFileName(eventType, heatType, age, gender);
    // Another event of the same file prepared it first: the file is written once, as for one already there.
    if (PreparedResultPending(path))
        return true;
    if (resultCacheFile == path) {
        resultCache.reset();
        resultCacheFile.clear();
    }
    preparedResults.emplace_back(path, ResultListText(results));
    return true;
}

QByteArray TQXFile::FormatResult(const t_result* result)
{
    if (!result)
        return {};
    using namespace RecordFormat;
    QByteArray line;
    line.reserve(400);
    for (const TextKey& key : leadingKeys)
        AppendText(line, key.name, result->*key.field);
    AppendPair(line, "Place", QByteArray::number(result->Place));
    for (const FlagKey& key : flagKeys)
        AppendFlag(line, key.name, result->*key.field);
    AppendText(line, "Status", result->Status());
    for (const TextKey& key : markKeys)
        AppendText(line, key.name, result->*key.field);
    line.append("fieldResults,,");
    for (int i = 0; i < t_result::FieldResultCount; ++i) {
        AppendEncoded(line, result->fieldResult(i));
        line.append(',');
    }
    line.append("hjResults,").append(QByteArray::number(result->hjCount())).append(',');
    for (int h = 0; h < result->hjCount(); ++h) {
        AppendEncoded(line, result->hjHeight(h));
        line.append(',');
        for (int a = 0; a < t_hj_result::AttemptCount; ++a) {
            AppendEncoded(line, result->hjResult(h, a));
            line.append(',');
        }
    }
    AppendText(line, "uom", result->uom());
    if (result->heldByService)
        AppendFlag(line, heldByServiceKey, true);
    EndRecord(line, resultEnd);
    return line;
}

std::shared_ptr<t_result> TQXFile::ParseResult(QByteArray line)
{
    using RecordFormat::NextField;
    auto result = std::make_shared<t_result>();
    result->loading = true;
    QByteArrayView rest(line);
    auto take = [&rest] { return DecodeText(NextField(rest)); };
    while (true) {
        const QByteArrayView key = NextField(rest);
        const QByteArrayView value = NextField(rest);
        if (key == resultEnd) {
            result->loading = false;
            return result;
        }
        if (key == "Place") {
            bool ok = false;
            const int place = value.toInt(&ok);
            result->Place = ok ? place : 0;
        } else if (key == "Status") {
            result->SetStatus(DecodeText(value));
        } else if (key == "uom") {
            result->SetUom(DecodeText(value));
        } else if (key == heldByServiceKey) {
            result->heldByService = value == "true";
        } else if (key == "fieldResults") {
            // The key's own value is empty; the three results follow it.
            for (int i = 0; i < t_result::FieldResultCount; ++i)
                result->SetFieldResult(i, take());
        } else if (key == "hjResults") {
            const int count = HeightCount(value, rest);
            for (int h = 0; h < count; ++h) {
                result->SetHjHeight(h, take());
                for (int a = 0; a < t_hj_result::AttemptCount; ++a)
                    result->SetHjResult(h, a, take());
            }
        } else {
            SetPlainKey(*result, key, value);
        }
        if (rest.isEmpty())
            return nullptr;
    }
}
