#include "model/DataForm.h"
#include "storage/FileForm.h"
#include "storage/RecordFiles.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <thread>

using namespace RecordFiles;

namespace {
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
} // namespace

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
