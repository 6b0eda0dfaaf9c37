#pragma once
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

// A worker with the three things every background job of the program needs: a body that runs on its
// own thread, a way to run a step on the interface thread and wait for it, and an end handler that runs
// on the interface thread once the body has returned. Workers never touch a widget.
class WorkerThread : public QObject {
    Q_OBJECT
public:
    using Body = std::function<void(WorkerThread&)>;

    explicit WorkerThread(QObject* parent = nullptr);
    ~WorkerThread() override;

    void Run(Body body);
    // Runs fn on the interface thread and waits for it; runs it at once when called from there.
    void Synchronize(const std::function<void()>& fn);
    void OnTerminate(std::function<void()> handler) { terminateHandler = std::move(handler); }

    void RequestStop() { stopRequested = true; }
    bool StopRequested() const { return stopRequested; }
    bool IsRunning() const { return running; }
    // Blocks until the body has returned, still serving its Synchronize calls meanwhile. The end handler
    // then runs from the event loop as usual.
    void Wait();

private:
    QThread* worker = nullptr;
    std::function<void()> terminateHandler;
    std::atomic_bool stopRequested { false };
    std::atomic_bool running { false };
};
