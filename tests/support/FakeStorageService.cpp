/*
 * Runs a scripted HTTPS peer for the upload tests: it parses real requests off TLS sockets,
 * records them and answers with canned replies or deliberate faults. Start builds a StorageServer
 * on the peer's thread; Accept hooks each connection to Serve, which cuts whole requests out of a
 * per-socket buffer and asks the owner's Answer for a reply, which in turn calls Route. The test
 * thread uses Script and Received while the server thread is in Answer and Route, so the mutex
 * guards the script, the failure count and the recorded requests.
 */
#include "tests/support/FakeStorageService.h"

#include <QFile>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

QByteArray FakeHttpRequest::Header(const QByteArray& name) const
{
    // Each match overwrites the one before, which leaves the last; a name that does not occur
    // gives an empty value.
    QByteArray value;
    for (const auto& [key, v] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            value = v;
    return value;
}

// Lives on the service's thread: accepts TLS connections and answers one HTTP/1.1 request at a time on
// each, keeping the connection open between requests.
class StorageServer : public QSslServer {
public:
    StorageServer(FakeStorageService& owner, const QSslConfiguration& tls)
        : owner(owner)
    {
        setSslConfiguration(tls);
        connect(this, &QSslServer::pendingConnectionAvailable, this, &StorageServer::Accept);
        idle.setSingleShot(true);
        idle.setInterval(60000);
        connect(&idle, &QTimer::timeout, this, [] { QThread::currentThread()->quit(); });
        // Started here as well, so a server that never gets a request still ends its thread.
        idle.start();
    }

private:
    void Accept()
    {
        while (auto* socket = qobject_cast<QSslSocket*>(nextPendingConnection())) {
            connect(socket, &QSslSocket::readyRead, this, [this, socket] { Serve(socket); });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes may have arrived before readyRead was connected, and no further signal need
            // come for them.
            Serve(socket);
        }
    }

    void Serve(QSslSocket* socket)
    {
        // A request may come in pieces, so its unfinished part stays here between calls.
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        // One read can hold several requests; the loop goes on until no whole one is left.
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            FakeHttpRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon <= 0)
                    continue;
                request.headers.append({ lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed() });
                if (request.headers.last().first.compare("content-length", Qt::CaseInsensitive) == 0)
                    length = request.headers.last().second.toLongLong();
            }
            // The 4 stands for the CR LF CR LF after the headers. With end at 200 and a length of
            // 50, nothing is answered until 254 bytes are there; the next read parses the headers
            // again from the start.
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            idle.start();
            const FakeHttpAnswer answer = owner.Answer(request);
            if (answer.fault == StorageFault::Drop) {
                socket->abort();
                return;
            }
            if (answer.fault == StorageFault::Silent)
                continue;
            const bool partial
                = answer.fault == StorageFault::CutShort || answer.fault == StorageFault::StallInReply;
            // A 204 carries no body, so a partial answer to the PUT is a 200.
            const QByteArray status = partial && answer.status.startsWith("204") ? "200 OK" : answer.status;
            // A partial answer promises 100 bytes and sends 10, so the client waits for 90 more:
            // CutShort then closes the connection, StallInReply leaves it open.
            QByteArray reply
                = "HTTP/1.1 " + status + "\r\nContent-Length: " + (partial ? "100" : "0") + "\r\n";
            for (const auto& [name, value] : answer.headers)
                reply += name + ": " + value + "\r\n";
            socket->write(reply + "\r\n" + (partial ? QByteArray(10, 'x') : QByteArray()));
            if (answer.fault == StorageFault::CutShort) {
                socket->flush();
                socket->disconnectFromHost();
                return;
            }
        }
    }

    FakeStorageService& owner;
    QHash<QSslSocket*, QByteArray> pending;
    QTimer idle;
};

FakeStorageService::FakeStorageService(const TestCertificates& certificates)
    : certificates(certificates)
{
}

bool FakeStorageService::Start()
{
    const QSslConfiguration tls = certificates.ServerConfiguration();
    if (tls.localCertificate().isNull())
        return false;
    port = peer.Start([this, tls] { return new StorageServer(*this, tls); });
    return port != 0;
}

QString FakeStorageService::BaseAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

void FakeStorageService::Script(const StorageScript& s)
{
    QMutexLocker lock(&mutex);
    script = s;
    // A new script counts its putFailures from zero; the requests recorded so far are kept.
    putsFailed = 0;
}

QList<FakeHttpRequest> FakeStorageService::Received() const
{
    QMutexLocker lock(&mutex);
    return received;
}

FakeHttpAnswer FakeStorageService::Answer(const FakeHttpRequest& request)
{
    // Route locks the same non-recursive mutex, so it must have returned before the lock is taken
    // here. A request that then gets a fault is therefore already recorded.
    FakeHttpAnswer answer = Route(request);
    QMutexLocker lock(&mutex);
    if (!script.faultPath.isEmpty() && request.path == script.faultPath)
        answer.fault = script.fault;
    return answer;
}

FakeHttpAnswer FakeStorageService::Route(const FakeHttpRequest& request)
{
    QMutexLocker lock(&mutex);
    // Recorded before a failure is chosen, so Received also shows the requests that were refused.
    received.append(request);
    if (!script.failPath.isEmpty() && request.path == script.failPath)
        return { QByteArray::number(script.failStatus) + " Scripted failure", {} };
    const QByteArray base = BaseAddress().toUtf8();
    QByteArray location;
    if (request.method == "POST" && request.path == "/app-authorization") {
        if (script.noLocationOnAppAuthorization)
            return { "201 Created", {} };
        location = base + "/user/refresh/R1";
    } else if (request.method == "POST" && request.path == "/authorization") {
        location = base + "/authorization/A1";
    } else if (request.method == "POST" && request.path == "/folder/support") {
        // Only the scheme changes; the port is still the TLS one.
        location = script.httpFileLocation ? "http://127.0.0.1:" + QByteArray::number(port) + "/file/F1"
                                           : base + "/file/F1";
    } else if (request.method == "PUT" && request.path == "/file/F1/data") {
        // With putFailures at 2 the first two PUTs get 503 and the third gets 204.
        if (putsFailed < script.putFailures) {
            ++putsFailed;
            return { "503 Service Unavailable", {} };
        }
        return { "204 No Content", {} };
    } else {
        return { "404 Not Found", {} };
    }
    const QByteArray name = script.lowerCaseLocation ? "location" : "Location";
    QList<QPair<QByteArray, QByteArray>> headers;
    if (script.twoLocations)
        headers.append({ name, base + "/wrong" });
    headers.append({ name, location });
    return { "201 Created", headers };
}
