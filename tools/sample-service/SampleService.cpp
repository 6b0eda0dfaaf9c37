/*
 * Runs a small HTTP/1.1 server on the loopback address, on a thread of its own, while
 * SampleService is called from other threads. Start and Stop reach the server through blocking
 * calls into its thread, so sockets and buffers are touched there alone. Each request goes from
 * ReadRequests through Answer to SendPieces; Answer asks for a scripted fault, gets the normal
 * response from the route table, alters it as the fault says and records the request. One mutex
 * guards the script and the recorded requests, and the store has its own.
 */
#include "tools/sample-service/SampleService.h"

#include "tools/sample-service/SampleRoutes.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>

// Lives on the service's thread: accepts connections and answers the requests on them, one at a time.
class SampleServer : public QObject {
public:
    explicit SampleServer(SampleService& owner)
        : owner(owner)
    {
    }

    // Must run on the service's thread, because the QTcpServer and its sockets belong to the
    // thread that creates them. Port 0 lets the system choose a free one, which ListeningPort then
    // reports.
    bool Listen(quint16 port)
    {
        server = new QTcpServer(this);
        connect(server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server->nextPendingConnection())
                Serve(socket);
        });
        return server->listen(QHostAddress::LocalHost, port);
    }
    quint16 ListeningPort() const { return server->serverPort(); }

    void Shutdown()
    {
        server->close();
        // Finds the sockets through the parent set in Serve; aborting drops unsent data and ends
        // answers still waiting for a timer.
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            socket->abort();
    }

private:
    void Serve(QTcpSocket* socket)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.remove(socket);
            pending.remove(socket);
            // Deleted later, because this runs inside one of the socket's own signals.
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadRequests(socket); });
    }

    // Takes every whole request from the connection's buffer; an answer held back by a delay holds the
    // later requests of its connection too, as HTTP/1.1 keeps answers in order.
    void ReadRequests(QTcpSocket* socket)
    {
        // TCP delivers bytes in arbitrary portions, so a request may need several calls before it
        // is whole, and one call may bring several requests.
        buffers[socket] += socket->readAll();
        while (!pending.contains(socket) && socket->state() == QAbstractSocket::ConnectedState) {
            // Taken anew in each round: Answer can abort the socket, whose disconnected handler
            // removes this entry, so the reference must not be used after Answer.
            QByteArray& buffer = buffers[socket];
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            ReceivedRequest request;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(
                        lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // Without the header the request has no body, as with a GET.
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // With the blank line found at 100 and a length of 20, the request takes 124 bytes;
            // until they are all there the buffer stays as it is.
            if (buffer.size() < headerEnd + 4 + length)
                return;
            request.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);

            QByteArray path = request.target;
            const qsizetype query = path.indexOf('?');
            if (query >= 0)
                path.truncate(query);
            const QByteArray prefix = "/api/";
            // "/api/help/?x=1" becomes "help/". A target outside "/api/" gets a null path, which
            // Answer turns into 404 without asking the routes.
            request.path
                = path.startsWith(prefix) ? QUrl::fromPercentEncoding(path.mid(prefix.size())) : QString();
            Answer(socket, request);
        }
    }

    void Answer(QTcpSocket* socket, ReceivedRequest& request)
    {
        SampleFault fault;
        const bool faulty = owner.TakeFault(request.path, fault);
        if (faulty && fault.dropConnection) {
            // Recorded before the abort, so a test that sees its connection fail finds the request
            // already listed.
            owner.Record(request);
            socket->abort();
            return;
        }
        // The route runs even when a fault will change the reply. An upload can thus be stored
        // while the client sees an error, as when a real server's answer is lost.
        SampleResponse response = request.path.isNull()
            ? SampleResponse { 404, "application/json; charset=utf-8", R"({"Message":"Not found."})" }
            : AnswerRequest(context(), request);
        QByteArray extraHeaders;
        if (faulty) {
            if (fault.status != 0)
                response.status = fault.status;
            switch (fault.body) {
            case SampleFault::Body::Normal:
                break;
            case SampleFault::Body::Empty:
                response.body.clear();
                break;
            case SampleFault::Body::Malformed:
                response.body = R"([{"memberGuid": "unterminated)";
                break;
            case SampleFault::Body::Text:
                response.body = fault.text;
                break;
            }
            // Comes last, so a redirect overrides the fault's own status and body.
            if (!fault.redirectTo.isEmpty()) {
                response.status = 307;
                response.body.clear();
                extraHeaders = "\r\nLocation: " + fault.redirectTo;
            }
        }
        // Compressed whenever the client accepts it, as a web server does.
        if (!response.body.isEmpty() && request.headers.value("accept-encoding").contains("deflate")) {
            response.body = qCompress(response.body).mid(4); // the zlib stream without Qt's length prefix
            extraHeaders += "\r\nContent-Encoding: deflate";
        }
        request.status = response.status;
        owner.Record(request);
        const bool close
            = request.headers.value("connection").toLower() == "close" || (faulty && fault.cutReply);
        // Built after compression, so Content-Length counts the bytes that are really sent.
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + ReasonPhrase(response.status) + "\r\nContent-Type: " + response.contentType
            + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + extraHeaders
            + (close ? "\r\nConnection: close" : "") + "\r\n\r\n";
        QList<QByteArray> pieces;
        if (faulty && fault.cutReply) {
            // The head still announces the full length while half the body follows, and the
            // connection then closes; a client can notice the cut by the length.
            pieces = { head + response.body.left(response.body.size() / 2) };
        } else if (faulty && fault.dripMs > 0) {
            pieces = { head };
            // Rounds up so that there are at most eight pieces: 20 bytes give a step of 3 and
            // seven pieces, the last with 2 bytes. The minimum of 1 keeps the loop moving.
            const qsizetype step = std::max<qsizetype>(1, (response.body.size() + 7) / 8);
            for (qsizetype at = 0; at < response.body.size(); at += step)
                pieces.append(response.body.mid(at, step));
        } else {
            pieces = { head + response.body };
        }
        SendPieces(socket, pieces, faulty ? fault.delayMs : 0, faulty ? fault.dripMs : 0, close);
    }

    // Sends the first piece after delay and each further one dripMs later; the connection's later requests
    // wait until the last has gone, as HTTP/1.1 keeps answers in order.
    void SendPieces(QTcpSocket* socket, QList<QByteArray> pieces, int delayMs, int dripMs, bool close)
    {
        if (delayMs <= 0 && pieces.size() == 1) {
            Send(socket, pieces.first(), close);
            return;
        }
        pending.insert(socket);
        // The socket can be deleted while the timer runs; the guard then turns null and the
        // callback does nothing.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(delayMs, this, [this, guard, pieces, dripMs, close]() mutable {
            if (!guard)
                return;
            if (guard->state() != QAbstractSocket::ConnectedState) {
                pending.remove(guard.data());
                return;
            }
            const QByteArray piece = pieces.takeFirst();
            if (!pieces.isEmpty()) {
                guard->write(piece);
                // Pushes the piece out now, so the client sees the body arrive bit by bit.
                guard->flush();
                SendPieces(guard.data(), pieces, dripMs, dripMs, close);
                return;
            }
            pending.remove(guard.data());
            Send(guard.data(), piece, close);
            // Requests that came in during the wait were only buffered. They are taken up here,
            // after the socket has left pending, or the loop would not run.
            ReadRequests(guard.data());
        });
    }

    void Send(QTcpSocket* socket, const QByteArray& bytes, bool close)
    {
        socket->write(bytes);
        // disconnectFromHost first sends what is still waiting to be written, unlike abort.
        if (close)
            socket->disconnectFromHost();
    }

    SampleContext context()
    {
        return SampleContext { owner.dataFolder, owner.BaseAddress(), &nextEntryNumber, &owner.store };
    }

    SampleService& owner;
    QTcpServer* server = nullptr;
    QHash<QTcpSocket*, QByteArray> buffers;
    // Connections whose answer waits for a timer; ReadRequests takes nothing more from them.
    QSet<QTcpSocket*> pending;
    std::atomic_int nextEntryNumber { 1 };
};

QMap<QString, QString> ReceivedRequest::Form() const
{
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Before the percent decoding, so that "a+b" becomes "a b" while "a%2Bb" keeps its plus
        // sign.
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

SampleService::SampleService(const QString& dataFolder)
    : dataFolder(dataFolder)
{
}

SampleService::~SampleService()
{
    Stop();
}

bool SampleService::Start(quint16 wantedPort)
{
    // Starting again replaces a running server, and with it its connections.
    Stop();
    thread = new QThread;
    thread->setObjectName(QStringLiteral("SampleService"));
    // Created without a parent, as an object with one cannot be moved to another thread.
    server = new SampleServer(*this);
    server->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, server, &QObject::deleteLater);
    thread->start();
    bool listening = false;
    // Waits until Listen has finished, so the captured locals stay valid and port is set before
    // Start returns. Calling this from the service's own thread would deadlock.
    QMetaObject::invokeMethod(
        server,
        [&] {
            listening = server->Listen(wantedPort);
            port = listening ? server->ListeningPort() : 0;
        },
        Qt::BlockingQueuedConnection);
    if (!listening)
        Stop();
    return listening;
}

// The sockets are closed on their own thread first, then the event loop ends, and the thread
// object is deleted after wait. Finishing the thread also deletes the server. Does nothing when no
// thread exists, so the destructor and a failed Start can call it freely.
void SampleService::Stop()
{
    if (!thread)
        return;
    QMetaObject::invokeMethod(
        server, [this] { server->Shutdown(); }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
    server = nullptr;
    port = 0;
}

QString SampleService::BaseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/").arg(port);
}

void SampleService::Script(const SampleFault& fault)
{
    QMutexLocker lock(&mutex);
    faults.append(fault);
}

void SampleService::ClearScript()
{
    QMutexLocker lock(&mutex);
    faults.clear();
}

// Uses the first scripted fault whose path begins the request's path. With skip 1 and times 2, the
// first request is answered normally, the next two get the fault, and it is then removed. A fault
// with times 0 stays until ClearScript.
bool SampleService::TakeFault(const QString& path, SampleFault& fault)
{
    QMutexLocker lock(&mutex);
    for (qsizetype i = 0; i < faults.size(); ++i) {
        if (!path.startsWith(faults[i].path, Qt::CaseInsensitive))
            continue;
        if (faults[i].skip > 0) {
            --faults[i].skip;
            // Ends the search: a request that counts as skipped is not offered to later faults
            // either.
            return false;
        }
        fault = faults[i];
        if (faults[i].times > 0 && --faults[i].times == 0)
            faults.removeAt(i);
        return true;
    }
    return false;
}

void SampleService::Record(const ReceivedRequest& request)
{
    QMutexLocker lock(&mutex);
    received.append(request);
}

// Returns a copy, so a caller can go through it while the server records more.
QList<ReceivedRequest> SampleService::Received() const
{
    QMutexLocker lock(&mutex);
    return received;
}

QList<ReceivedRequest> SampleService::ReceivedFor(const QString& pathPrefix) const
{
    QList<ReceivedRequest> out;
    for (const ReceivedRequest& r : Received())
        if (r.path.startsWith(pathPrefix, Qt::CaseInsensitive))
            out.append(r);
    return out;
}

void SampleService::ClearReceived()
{
    QMutexLocker lock(&mutex);
    received.clear();
}

// Includes uploads that were refused or met a fault, since it reads the recorded requests and not
// the store.
QList<QByteArray> SampleService::Uploads() const
{
    QList<QByteArray> out;
    for (const ReceivedRequest& r : ReceivedFor(QStringLiteral("events/posteventresult")))
        out.append(r.body);
    return out;
}

// Any letter case finds the result; an unknown identifier gives an empty object.
QJsonObject SampleService::StoredResult(const QString& eventResultGuid) const
{
    QMutexLocker lock(&store.mutex);
    return store.results.value(eventResultGuid.toLower());
}

int SampleService::StoredResultCount() const
{
    QMutexLocker lock(&store.mutex);
    return static_cast<int>(store.results.size());
}
