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
    LoadMembers(nullptr, progress);
    LoadCRs(nullptr, progress);
    LoadPBs(nullptr, progress);
    LoadFavouriteEvents(nullptr, progress);
    LoadEventGUIDs(progress, QXData->currentSettings.current_date);
    LoadEventResultGUIDs(progress, QXData->currentSettings.current_date);
    if (completion)
        completion();
}

void TQXFile::LoadDayFiles(ProgressTarget* progress, std::function<void()> completion)
{
    LoadEventGUIDs(progress, QXData->currentSettings.current_date);
    LoadEventResultGUIDs(progress, QXData->currentSettings.current_date);
    if (completion)
        completion();
}
