/*
 * Checks that WorkerThread runs synchronized calls on the interface thread, reports its end, and
 * can be destroyed while its body is still working.
 */
#include "platform/WorkerThread.h"

#include <QtTest>

class WorkerThreadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void synchronizeRunsOnInterfaceThreadAndEndHandlerFollows()
    {
        WorkerThread worker;
        QThread* interfaceThread = QThread::currentThread();
        QList<bool> onInterface;
        bool ended = false;
        worker.OnTerminate([&] { ended = true; });
        worker.Run([&](WorkerThread& w) {
            for (int i = 0; i < 3; ++i)
                w.Synchronize([&] { onInterface.append(QThread::currentThread() == interfaceThread); });
        });
        // Waiting here keeps the interface thread's event loop running while the worker hands over
        // its calls.
        QVERIFY(QTest::qWaitFor([&] { return ended; }, 20000));
        QCOMPARE(onInterface, QList<bool>({ true, true, true }));
        QVERIFY(!worker.IsRunning());
    }

    void destroyingWhileTheBodySynchronizesDoesNotDeadlock()
    {
        // Declared outside the inner block so that it outlives the worker that counts in it.
        std::atomic_int steps { 0 };
        {
            WorkerThread worker;
            worker.Run([&](WorkerThread& w) {
                while (!w.StopRequested()) {
                    w.Synchronize([&] { ++steps; });
                    QThread::msleep(1);
                }
            });
            // Leaving the block after this destroys the worker in mid-loop, since nothing has
            // asked it to stop before.
            QVERIFY(QTest::qWaitFor([&] { return steps > 2; }, 20000));
        }
        QVERIFY(steps > 2);
    }
};

QTEST_MAIN(WorkerThreadTest)
#include "tst_workerthread.moc"
