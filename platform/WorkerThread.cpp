/*
 * Runs a body on its own thread while this object stays on its creator's. Synchronize posts a
 * blocking call back, which the event loop or Wait delivers; the finished signal arrives there
 * too, clearing running before the end handler.
 */
#include "platform/WorkerThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

WorkerThread::WorkerThread(QObject* parent)
    : QObject(parent)
{
}

WorkerThread::~WorkerThread()
{
    // This only sets a flag: the wait lasts until the body returns.
    RequestStop();
    Wait();
    delete worker;
}

void WorkerThread::Run(Body body)
{
    Q_ASSERT(!running);
    Wait();
    delete worker;
    stopRequested = false;
    running = true;
    worker = QThread::create([this, body = std::move(body)] { body(*this); });
    connect(worker, &QThread::finished, this, [this] {
        running = false;
        if (terminateHandler)
            terminateHandler();
    });
    worker->start();
}

void WorkerThread::Synchronize(const std::function<void()>& fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void WorkerThread::Wait()
{
    // A body waiting for its own thread would never end.
    if (!worker || QThread::currentThread() == worker)
        return;
    // A body blocked in Synchronize needs this thread to deliver its call, or both would wait for ever.
    while (!worker->wait(QDeadlineTimer(5)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
