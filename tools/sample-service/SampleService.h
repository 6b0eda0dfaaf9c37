#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <memory>

class QThread;
class SampleServer;

// A failure the service plays instead of (or on top of) its normal answer, for the next `times` requests
// whose path (below the base address) begins with `path` (case ignored; empty: every request).
struct SampleFault {
    enum class Body { Normal, Empty, Malformed, Text };

    QString path;
    int status = 0; // 0: the endpoint's own status
    Body body = Body::Normal;
    QByteArray text; // the body for Body::Text
    int delayMs = 0; // the answer leaves this much later
    bool dropConnection = false; // the whole request is read, then the connection is closed without an answer
    bool cutReply = false; // the answer announces its whole length, sends half of it and closes
    int dripMs = 0; // the body leaves in eight pieces, this far apart
    QByteArray redirectTo; // answered 307 with this Location instead
    int times = 1; // -1: until the script is cleared
    int skip = 0; // this many matching requests are answered normally first
};

// One request as it reached the service.
struct ReceivedRequest {
    QByteArray method;
    QByteArray target; // as sent on the request line
    QString path; // decoded, below the base address
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    int status = 0; // the status it was answered with; 0 when it got no answer

    // The body's form fields, decoded ("+" is a space, %XX a byte, the bytes UTF-8).
    QMap<QString, QString> Form() const;
};

// What the service keeps between requests: whether the account that signed in last may create entries
// (its AllowCalendarAPI is "YES"), and the uploaded results by entry identifier (in lower case).
struct SampleStore {
    QMutex mutex;
    bool mayCreateEntries = false;
    QMap<QString, QJsonObject> results;
};

// A local stand-in of the results service: HTTP/1.1 on 127.0.0.1 with an ephemeral port, on its own
// thread, answering the service's endpoints from the JSON files of a data folder. It stops when it is
// destroyed. Safe to script and read from the thread that made it while it runs.
class SampleService {
public:
    explicit SampleService(const QString& dataFolder = QStringLiteral(ARDENTA_SAMPLE_DATA));
    ~SampleService();
    SampleService(const SampleService&) = delete;
    SampleService& operator=(const SampleService&) = delete;

    bool Start(quint16 port = 0);
    void Stop();
    quint16 Port() const { return port; }
    // "http://127.0.0.1:<port>/api/", the value for serviceBaseAddress.
    QString BaseAddress() const;
    QString DataFolder() const { return dataFolder; }

    void Script(const SampleFault& fault);
    void ClearScript();
    QList<ReceivedRequest> Received() const;
    // The requests whose path begins with the given text (case ignored).
    QList<ReceivedRequest> ReceivedFor(const QString& pathPrefix) const;
    void ClearReceived();

    // The bodies posted to the result upload, in order of arrival.
    QList<QByteArray> Uploads() const;
    // The member result stored under the entry identifier (letter case ignored); empty when none.
    QJsonObject StoredResult(const QString& eventResultGuid) const;
    int StoredResultCount() const;

private:
    friend class SampleServer;
    bool TakeFault(const QString& path, SampleFault& fault);
    void Record(const ReceivedRequest& request);

    QString dataFolder;
    quint16 port = 0;
    QThread* thread = nullptr;
    SampleServer* server = nullptr;

    mutable SampleStore store;
    mutable QMutex mutex;
    QList<SampleFault> faults;
    QList<ReceivedRequest> received;
};
