#pragma once
#include "platform/WorkerThread.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>

// The archive's way into the maker's support folder on the cloud storage: three XML requests on the
// interface thread (application authorization, access token, file creation), each answering with a
// Location, then the archive's bytes PUT on a worker, tried at most three times.
class StorageUpload : public QObject {
    Q_OBJECT
public:
    explicit StorageUpload(QObject* parent = nullptr);
    ~StorageUpload() override;

    // Runs the XML requests, blocking the interface but not painting; starts PUTThread when the file
    // was created. Returns whether PUTThread started; otherwise any message has been shown.
    bool Send(const QString& zipPath, const QString& zipDisplayName);
    bool Busy() const { return PUTThread->IsRunning(); }
    // Aborts a running PUT and waits for the worker.
    void Stop();
    // How long a request may go without a byte either way.
    void SetRequestTimeout(int milliseconds) { requestTimeoutMs = milliseconds; }

    void AuthoriseUpload();
    void CreateUploadFile();
    // Takes the last "Location" header (the name compared without regard to case) into slot 0, 1 or 2.
    void ReadLocationHeader(const QList<QNetworkReply::RawHeaderPair>& headers, int slot);

    WorkerThread* PUTThread;

    QString refreshTokenLocation;
    QString accessTokenLocation;
    QString uploadFileLocation;
    QString uploadResult;
    qint64 uploadSize = 0;

signals:
    void UploadProgress(qint64 done, qint64 total);
    void Finished();

private:
    void PUTThreadRun(WorkerThread& thread);
    void PUTThreadTerminate();
    void UpdateUploadProgress();

    QString zipPath;
    QString zipDisplayName;
    int requestTimeoutMs = 30000;
};
