#include "model/DataForm.h"
#include "storage/FileForm.h"
#include "storage/RecordFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

using namespace RecordFiles;

namespace {
// The day's entry file text that saving the entries writes.
QByteArray EntriesText(TQXFile& file, const RecordList<t_event_result_guids>& entries)
{
    return ListText(file, eventResultTag, entries, nullptr, QString(),
        Appender<t_event_result_guids>(eventResultKeys, eventResultEnd));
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
    RecordFormat::TextLines lines(text);
    return ParseLines<T>(file, lines, tag, thread, progress, label, parse);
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

// What reading the entry's line back gives (line breaks written as spaces, characters the code page lacks).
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
} // namespace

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
