#pragma once
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>
#include <functional>

// The thread a fake peer runs on. Start makes the server on that thread, listening on 127.0.0.1 with an
// ephemeral port; the server is deleted there when the thread ends (destruction, or the server quitting
// it after a quiet spell). Declare it as the peer's last member so it stops before the rest goes.
class PeerThread {
public:
    PeerThread() = default;
    PeerThread(const PeerThread&) = delete;
    PeerThread& operator=(const PeerThread&) = delete;
    ~PeerThread()
    {
        if (!thread)
            return;
        thread->quit();
        thread->wait();
        delete thread;
    }

    // The port, 0 when the server does not listen.
    quint16 Start(const std::function<QTcpServer*()>& make)
    {
        thread = new QThread;
        quint16 port = 0;
        QSemaphore started;
        QObject::connect(thread, &QThread::started, [&] {
            server = make();
            if (server->listen(QHostAddress::LocalHost, 0))
                port = server->serverPort();
            started.release();
        });
        QObject::connect(thread, &QThread::finished, [this] {
            delete server;
            server = nullptr;
        });
        thread->start();
        started.acquire();
        return port;
    }

private:
    QThread* thread = nullptr;
    QTcpServer* server = nullptr;
};
