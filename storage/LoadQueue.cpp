#include "model/DataForm.h"
#include "platform/WorkerThread.h"
#include "storage/FileForm.h"

void TQXFile::StartEventLoad(ProgressTarget* progress, std::function<void()> completion)
{
    QList<QueuedLoad> queue;
    queue.append({ eventThread.get(), [this](WorkerThread& sender) { RunLoadEvent(sender); } });
    StartLoadQueue(std::move(queue), progress, std::move(completion));
}

void TQXFile::StartLoadQueue(
    QList<QueuedLoad> queue, ProgressTarget* progress, std::function<void()> completion)
{
    onQueueDone = std::move(completion);
    queueProgress = progress;
    loadQueue = std::move(queue);
    StartNextLoader();
}

void TQXFile::StartNextLoader()
{
    if (loadQueue && !loadQueue->isEmpty() && loadQueue->first().thread) {
        QueuedLoad next = loadQueue->takeFirst();
        next.thread->Run(std::move(next.run));
        return;
    }
    if (onQueueDone)
        onQueueDone();
}

void TQXFile::RunLoadEvent(WorkerThread& sender)
{
    LoadEvents(&sender, queueProgress);
}

void TQXFile::ThreadTerminate()
{
    StartNextLoader();
}

void TQXFile::LoadUserFiles(ProgressTarget* progress, std::function<void()> completion)
{
    // A centre's member and PB files take seconds to parse: they load on the worker, which hands each
    // list to the interface thread whole. The day's entries are shared with the saves, so they are
    // installed here once the worker is done; the worker reads and parses them beforehand, since a
    // centre's day of them holds up the screen for a good part of a second.
    dayEntriesRead.reset();
    dayEntriesToRead = HasUserContext() && dayEntryWrites.empty()
        ? GetEventResultGUIDFileName(QXData->currentSettings.current_date)
        : QString();
    QList<QueuedLoad> queue;
    queue.append({ eventThread.get(), [this](WorkerThread& sender) { RunLoadUserFiles(sender); } });
    StartLoadQueue(std::move(queue), progress,
        [this, progress, completion = std::move(completion)] { LoadDayFiles(progress, completion); });
}

void TQXFile::RunLoadUserFiles(WorkerThread& sender)
{
    LoadMembers(&sender, queueProgress);
    LoadCRs(&sender, queueProgress);
    LoadPBs(&sender, queueProgress);
    LoadFavouriteEvents(&sender, queueProgress);
    ReadDayEntries(sender, queueProgress);
}

bool TQXFile::LoadQueueRunning() const
{
    return eventThread->IsRunning();
}

void TQXFile::LoadDayFiles(ProgressTarget* progress, std::function<void()> completion)
{
    if (HasUserContext()) {
        // The marks are checked against the entries once both are read, from the picture of the entry file.
        const QDateTime day = QXData->currentSettings.current_date;
        ReadEventGUIDs(progress, day);
        LoadEventResultGUIDs(progress, day);
        DropMarksWithoutData(day);
    }
    dayEntriesRead.reset();
    if (completion)
        completion();
}
