#pragma once
#include "tests/support/PeerThread.h"
#include "tests/support/TestCertificates.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

class StorageServer;

struct FakeHttpRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The last header of that name, the name compared without regard to case.
    QByteArray Header(const QByteArray& name) const;
};

// How the request to a fault path goes wrong after it has arrived whole.
enum class StorageFault {
    None,
    Drop, // the connection is closed without an answer
    Silent, // nothing is ever answered
    CutShort, // the route's answer announcing 100 body bytes, 10 sent, then the connection closes
    StallInReply, // the same 10 bytes, then nothing more
};

// What the fake storage service does differently from a well-behaved one.
struct StorageScript {
    bool noLocationOnAppAuthorization = false;
    bool lowerCaseLocation = false;
    // Every Location is sent twice, first pointing somewhere wrong.
    bool twoLocations = false;
    // The file-creation answer points at an http address.
    bool httpFileLocation = false;
    int putFailures = 0;
    // The request to failPath answers failStatus.
    QByteArray failPath;
    int failStatus = 0;
    QByteArray faultPath;
    StorageFault fault = StorageFault::None;
};

struct FakeHttpAnswer {
    QByteArray status;
    QList<QPair<QByteArray, QByteArray>> headers;
    StorageFault fault = StorageFault::None;
};

// A stand-in of the cloud storage's XML interface: HTTPS on 127.0.0.1 with an ephemeral port, on its own
// thread, with a server certificate of the test's CA. Routes: POST /app-authorization, POST
// /authorization, POST /folder/support (file creation) and PUT /file/F1/data, each answering with a
// Location back at itself. It stops when destroyed or after a minute without requests.
class FakeStorageService {
public:
    explicit FakeStorageService(const TestCertificates& certificates);
    ~FakeStorageService() = default;
    FakeStorageService(const FakeStorageService&) = delete;
    FakeStorageService& operator=(const FakeStorageService&) = delete;

    bool Start();
    // "https://127.0.0.1:<port>"
    QString BaseAddress() const;
    QString SupportFolder() const { return BaseAddress() + QStringLiteral("/folder/support"); }
    QString AccessToken() const { return BaseAddress() + QStringLiteral("/authorization/A1"); }

    void Script(const StorageScript& script);
    QList<FakeHttpRequest> Received() const;

private:
    friend class StorageServer;
    FakeHttpAnswer Answer(const FakeHttpRequest& request);
    FakeHttpAnswer Route(const FakeHttpRequest& request);

    TestCertificates certificates;
    quint16 port = 0;
    mutable QMutex mutex;
    StorageScript script;
    int putsFailed = 0;
    QList<FakeHttpRequest> received;
    PeerThread peer;
};
