/*
 * Sends an archive to a storage service: blocking XML requests on the calling thread collect two
 * tokens and a file location, then a worker PUTs the bytes there. Each request feeds the next
 * through the three location members, and an empty member is the sign that its step failed, so
 * Send checks them between steps. Blocking refuses an address that is not https before a request
 * leaves. The worker leaves its outcome text in uploadResult, and PUTThreadTerminate shows that
 * text and emits Finished when the thread ends.
 */
#include "support/StorageUpload.h"

#include "platform/InstallSettings.h"
#include "platform/Prompts.h"
#include "support/SupportNetwork.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {
const QString xmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
const QByteArray userAgent = "Ostrega Sulvane";
const QString connectFailed = QStringLiteral("Could not connect to upload server:\n\n");
const QString writeFailed = QStringLiteral("Could not write to upload server:\n\n");
const QString NotHttps = QStringLiteral("the upload server's address is not a secure (https) address");

// Puts the plain reason first and the technical error last; what is the lead-in between them, so
// it ends in its own line breaks, as connectFailed does.
QString NotSent(const SupportNetwork::Outcome& outcome, const QString& what)
{
    // The address refused before any request (Blocking).
    const QString reason = outcome.code == QNetworkReply::ProtocolUnknownError
        ? NotHttps
        : SupportNetwork::PlainReason(outcome);
    return SupportNetwork::NotSentText(reason, what + outcome.error);
}

// The declaration, then the element with each child behind one blank, all on one line.
QByteArray XmlBody(const QString& element, const QList<QPair<QString, QString>>& children)
{
    QString body = xmlDeclaration + QLatin1Char('<') + element + QLatin1Char('>');
    // Only the values are variable text, so they go through XmlElement; the element names are
    // written as given and must be valid XML names.
    for (const auto& [name, value] : children)
        body += QLatin1Char(' ') + SupportNetwork::XmlElement(name, value);
    return (body + QStringLiteral("</") + element + QLatin1Char('>')).toUtf8();
}

QNetworkRequest XmlRequest(const QString& address, const QByteArray& contentType)
{
    QNetworkRequest request { QUrl(address) };
    request.setRawHeader("Accept", "application/xml");
    request.setRawHeader("Accept-Charset", "UTF-8");
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return request;
}

// The storage is reached over verified TLS only: the account's keys and the archive go nowhere else.
bool IsHttps(const QString& address)
{
    return QUrl(address).scheme() == QLatin1String("https");
}

void SetStorageHeaders(QNetworkRequest& request, const QString& accessToken)
{
    // The token is the bare Location value from the second authorization request, sent without a
    // scheme word in front.
    request.setRawHeader("Authorization", accessToken.toUtf8());
    request.setRawHeader("User-Agent", userAgent);
    const QString host = InstallSettings::Current().storageHost;
    // With no storageHost set, Qt derives the Host header from the address; an empty header set
    // here would replace it.
    if (!host.isEmpty())
        request.setRawHeader("Host", host.toUtf8());
}

SupportNetwork::Outcome Blocking(
    QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& body, int timeoutMs)
{
    // NotSent recognises this error code and gives the https reason for it, so the two must change
    // together.
    if (!IsHttps(request.url().toString()))
        return { false, QStringLiteral("The address is not https: ") + request.url().toString(), {},
            QNetworkReply::ProtocolUnknownError, 0, false };
    SupportNetwork::Transfer transfer;
    // Clicks and keys wait while the event loop runs, so the user cannot start a second upload
    // while Send is still on the stack.
    transfer.flags = QEventLoop::ExcludeUserInputEvents;
    transfer.inactivityMs = timeoutMs;
    return SupportNetwork::Send(manager, request, "POST", body, transfer);
}
} // namespace

StorageUpload::StorageUpload(QObject* parent)
    : QObject(parent)
    , PUTThread(new WorkerThread(this))
{
    PUTThread->OnTerminate([this] { PUTThreadTerminate(); });
}

StorageUpload::~StorageUpload()
{
    Stop();
}

void StorageUpload::Stop()
{
    // The request must come before the wait: the transfer's cancelled hook and the retry loop look
    // for it, and without it Wait would last for the whole upload. The destructor relies on this
    // too, because the worker's function uses this object.
    PUTThread->RequestStop();
    PUTThread->Wait();
}

bool StorageUpload::Send(const QString& path, const QString& displayName)
{
    // The worker reads the path and the locations without a lock, so they must not be replaced
    // while it runs.
    Q_ASSERT(!Busy());
    zipPath = path;
    zipDisplayName = displayName;
    AuthoriseUpload();
    // AuthoriseUpload has already shown its message when a token is missing; here it is enough to
    // stop.
    if (refreshTokenLocation.isEmpty() || accessTokenLocation.isEmpty())
        return false;
    CreateUploadFile();
    if (uploadFileLocation.isEmpty())
        return false;
    PUTThread->Run([this](WorkerThread& thread) { PUTThreadRun(thread); });
    return true;
}

void StorageUpload::AuthoriseUpload()
{
    // Values left from an earlier upload would pass the checks in Send and hide a failure of this
    // one, so all three are emptied first.
    refreshTokenLocation.clear();
    accessTokenLocation.clear();
    uploadFileLocation.clear();
    const InstallSettings& settings = InstallSettings::Current();
    // The built-in address names a host reserved never to resolve: the installation has no upload server of
    // its own, and no connection would say so.
    if (QUrl(settings.storageBaseAddress).host().endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive)) {
        Prompts::ShowMessage(
            SupportNetwork::NotSentText(QStringLiteral("no upload server is set up for this program"),
                QStringLiteral("The installation setting storageBaseAddress is \"%1\"")
                    .arg(settings.storageBaseAddress)));
        return;
    }
    QNetworkAccessManager manager;
    SupportNetwork::Outcome answer = Blocking(manager,
        XmlRequest(settings.storageBaseAddress + QStringLiteral("/app-authorization"), "text/xml"),
        XmlBody(QStringLiteral("appAuthorization"),
            { { QStringLiteral("username"), settings.storageUser },
                { QStringLiteral("password"), settings.storagePassword },
                { QStringLiteral("application"), QStringLiteral("/sc/") + settings.storageApplicationId },
                { QStringLiteral("accessKeyId"), settings.storageAccessKeyId },
                { QStringLiteral("privateAccessKey"), settings.storagePrivateAccessKey } }),
        requestTimeoutMs);
    // A failed request returns at once, so the check at the end of the method does not show a
    // second message for it.
    if (!answer.ok) {
        Prompts::ShowMessage(NotSent(answer, connectFailed));
        return;
    }
    ReadLocationHeader(answer.headers, 0);
    // A successful answer may still lack a Location header; the second request is then skipped and
    // the last check reports it.
    if (!refreshTokenLocation.isEmpty()) {
        answer = Blocking(manager,
            XmlRequest(settings.storageBaseAddress + QStringLiteral("/authorization"), "text/xml"),
            XmlBody(QStringLiteral("tokenAuthRequest"),
                { { QStringLiteral("accessKeyId"), settings.storageAccessKeyId },
                    { QStringLiteral("privateAccessKey"), settings.storagePrivateAccessKey },
                    { QStringLiteral("refreshToken"), refreshTokenLocation } }),
            requestTimeoutMs);
        if (!answer.ok) {
            Prompts::ShowMessage(NotSent(answer, connectFailed));
            return;
        }
        ReadLocationHeader(answer.headers, 1);
    }
    // Reached only when no request failed outright: the server answered, but one of the two
    // Location headers was missing or empty.
    if (refreshTokenLocation.isEmpty() || accessTokenLocation.isEmpty())
        Prompts::ShowMessage(
            SupportNetwork::NotSentText(QStringLiteral("the upload server did not grant access"),
                QStringLiteral("Error connecting to upload server")));
}

void StorageUpload::CreateUploadFile()
{
    QNetworkAccessManager manager;
    // The support folder setting is a complete address of its own; it is not joined to
    // storageBaseAddress.
    QNetworkRequest request = XmlRequest(InstallSettings::Current().storageSupportFolder, "application/xml");
    SetStorageHeaders(request, accessTokenLocation);
    const SupportNetwork::Outcome answer = Blocking(manager, request,
        XmlBody(QStringLiteral("file"),
            { { QStringLiteral("displayName"), zipDisplayName },
                { QStringLiteral("mediaType"), QStringLiteral("zip") } }),
        requestTimeoutMs);
    if (!answer.ok) {
        Prompts::ShowMessage(NotSent(answer, writeFailed));
        return;
    }
    ReadLocationHeader(answer.headers, 2);
    // The server chooses this location, and PUTThreadRun calls SupportNetwork::Send directly,
    // without the check in Blocking. This is therefore the place that keeps the token and the
    // archive from going to an address that is not https.
    if (!uploadFileLocation.isEmpty() && !IsHttps(uploadFileLocation)) {
        Prompts::ShowMessage(SupportNetwork::NotSentText(
            NotHttps, writeFailed + QStringLiteral("The file location is not https: ") + uploadFileLocation));
        // Emptied only after the message has quoted it; the empty value makes Send return false
        // and the worker is not started.
        uploadFileLocation.clear();
    }
}

void StorageUpload::ReadLocationHeader(const QList<QNetworkReply::RawHeaderPair>& headers, int slot)
{
    // The order of this table fixes the slot numbers: 0 refresh token, 1 access token, 2 file
    // location. Without a Location header the chosen field keeps its value, which AuthoriseUpload
    // has emptied beforehand.
    QString* const fields[] = { &refreshTokenLocation, &accessTokenLocation, &uploadFileLocation };
    Q_ASSERT(slot >= 0 && slot < 3);
    for (const auto& [name, value] : headers)
        if (name.compare("Location", Qt::CaseInsensitive) == 0)
            *fields[slot] = QString::fromUtf8(value);
}

void StorageUpload::PUTThreadRun(WorkerThread& thread)
{
    // An empty result at the end means the upload was stopped, and no message is shown.
    uploadResult.clear();
    QByteArray archive;
    {
        // The whole archive is read into memory, so every attempt sends the same bytes, and the
        // block closes the file before the network work begins.
        QFile file(zipPath);
        if (!file.open(QIODevice::ReadOnly)) {
            uploadResult = SupportNetwork::NotSentText(QStringLiteral("the backup file could not be read"),
                QStringLiteral("Could not upload file to server:\n\n") + file.errorString());
            return;
        }
        archive = file.readAll();
    }
    uploadSize = archive.size();
    thread.Synchronize([this] { UpdateUploadProgress(); });

    // A QNetworkAccessManager belongs to the thread that creates it, so the worker makes its own.
    QNetworkAccessManager manager;
    QNetworkRequest request { QUrl(uploadFileLocation + QStringLiteral("/data")) };
    SetStorageHeaders(request, accessTokenLocation);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    SupportNetwork::Transfer transfer;
    transfer.inactivityMs = requestTimeoutMs;
    transfer.cancelled = [&thread] { return thread.StopRequested(); };
    transfer.progress = [this, &thread](qint64 done, qint64 total) {
        // Without a known total there is no share to show, so such reports are dropped.
        if (total > 0)
            thread.Synchronize([this, done, total] { emit UploadProgress(done, total); });
    };
    SupportNetwork::Outcome last;
    // Attempts 0, 1 and 2 follow each other without a pause. A stop request ends the loop before
    // the next one, and only the last failure is kept for the message.
    for (int attempt = 0; attempt < 3 && !thread.StopRequested(); ++attempt) {
        const SupportNetwork::Outcome outcome
            = SupportNetwork::Send(manager, request, "PUT", archive, transfer);
        if (outcome.ok) {
            uploadResult = QStringLiteral("All files uploaded to Ostrega");
            return;
        }
        last = outcome;
    }
    // A stopped transfer also comes back as a failure, but the user asked for it, so it leaves no
    // text.
    if (!thread.StopRequested())
        uploadResult = NotSent(last, QStringLiteral("Could not upload file to server:\n\n"));
}

void StorageUpload::UpdateUploadProgress()
{
    emit UploadProgress(0, uploadSize);
}

void StorageUpload::PUTThreadTerminate()
{
    if (!uploadResult.isEmpty())
        Prompts::ShowMessage(uploadResult);
    // Emitted after success, failure and stop alike; uploadResult tells them apart.
    emit Finished();
}
