#pragma once
#include "platform/WorkerThread.h"
#include "storage/FileForm.h"
#include "storage/LinePieces.h"
#include "storage/RecordFormat.h"

#include <QDir>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>

// What the record files of every kind share: a list's file written whole, read a piece at a time on the
// line helpers and installed on the interface thread; and the keys of the day's files, whose loads and
// saves (DayFiles.cpp) and whose write on a worker (DayFileWrites.cpp) both format them.
namespace RecordFiles {
template <class T> using Key = RecordFormat::Key<T>;

inline const Key<t_event_guids> eventGuidKeys[] = {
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

inline const Key<t_event_result_guids> eventResultKeys[] = {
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

inline constexpr char eventGuidTag[] = "QXEventGUIDDataFile";
inline constexpr char eventGuidEnd[] = "endofevent_guids";
inline constexpr char eventResultTag[] = "QXEventResultGUIDDataFile";
inline constexpr char eventResultEnd[] = "endofevent_result_guids";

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

// The records are only read: a downloaded list is replaced whole, never changed record by record.
template <class T>
TQXFile::ListWrite ListWriteOf(TQXFile& file, const QString& path, const char* tag, const RecordList<T>& list,
    std::span<const Key<T>> keys, const char* terminator)
{
    return [&file, path, tag, list, keys, terminator](QString& error) {
        return SaveList(file, path, tag, list, nullptr, QString(), Appender<T>(keys, terminator), error);
    };
}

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

// Cuts the lines up to the header; the header's count, with the list sized for the records that the lines
// after it can hold. The count only decides whether anything is read and scales the progress: every line
// after it is parsed.
template <class T, class Lines> int StartList(Lines& lines, const char* tag, RecordList<T>& list)
{
    const int count = RecordFormat::FindHeaderLine(lines, tag).value_or(0);
    if (count > 0) {
        // A damaged count must not size memory: the text bounds the records it can hold.
        const std::size_t most = std::min(std::size_t(count), lines.MostRecords());
        list.Reserve(most);
        list.ReserveKeyIndex(most);
    }
    return count;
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
inline void OnInterfaceThread(WorkerThread* thread, const std::function<void()>& fn)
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
} // namespace RecordFiles
