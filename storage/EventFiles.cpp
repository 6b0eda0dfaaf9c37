/*
 * Turns event records into lines of text and back, and saves and loads two lists of them held in
 * QXData: all events and the favourites. Both lists share one key table, tag and end marker, so
 * they have the same line form and differ in their path. The event file lies in the data folder,
 * the favourites in the user's folder.
 */
#include "model/DataForm.h"
#include "storage/FileForm.h"
#include "storage/RecordFiles.h"

using namespace RecordFiles;

namespace {
// Formatting and parsing both go through this table, so a key renamed here no longer matches the
// lines already on disk.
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

constexpr char eventTag[] = "QXEventDataFile";
constexpr char eventEnd[] = "endofevent";
} // namespace

QByteArray TQXFile::FormatEvent(const t_event_data* record)
{
    return RecordFormat::Format<t_event_data>(record, eventKeys, eventEnd);
}

std::shared_ptr<t_event_data> TQXFile::ParseEvent(QByteArray line)
{
    return RecordFormat::Parse<t_event_data>(line, eventKeys, eventEnd);
}

bool TQXFile::SaveEvents(ProgressTarget* progress)
{
    // Passes when either a centre or a user is set; with neither, skipping the save counts as
    // success and lastError stays as it was.
    if (!HasUserContext())
        return true;
    QString error;
    // Failed runs only when SaveList returns false: it keeps the error in lastError and makes the
    // result false.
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

TQXFile::ListWrite TQXFile::EventsWrite()
{
    if (!HasUserContext())
        return {};
    return ListWriteOf<t_event_data>(
        *this, GetEventFileName(), eventTag, QXData->eventList, eventKeys, eventEnd);
}

void TQXFile::LoadEvents(WorkerThread* thread, ProgressTarget* progress)
{
    if (!HasUserContext())
        return;
    // The list in memory is replaced only when ReadList yields one; otherwise the events already
    // there stay.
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
