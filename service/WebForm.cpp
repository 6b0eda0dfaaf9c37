/*
 * Sends prepared requests to the results service and turns every way they can end into a
 * ServiceReply. A caller sets up the request with PrepareGet, makes it a post with form fields or
 * a JSON body if needed, and calls PerformRequest, which waits in a local event loop. The error
 * texts link the two halves of the code: IsLinkDown and ConnectionErrorMessage choose by phrases
 * inside them, so a phrase changed where a text is made must be changed where it is looked for.
 * The flag outageTold is shared as well: ShowConnectionError sets it, and PerformRequest clears it
 * once a status has arrived.
 */
#include "service/WebForm.h"

#include "model/UtilitiesForm.h"
#include "platform/InstallSettings.h"
#include "platform/ProgressTarget.h"
#include "platform/Prompts.h"
#include "platform/WorkerThread.h"
#include "service/JSONParser.h"
#include "service/SendOnceBody.h"
#include "storage/FileForm.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <cstring>

TQXWeb* QXWeb = nullptr;

namespace {
constexpr char AcceptHeader[] = "text/html,application/xhtml+xml,application/xml,application/"
                                "xhtml+xml,application/json;q=0.9,*/*;q=0.8";

// Qt reports failures as codes; they are turned into texts that carry the phrases by which the
// official's message is chosen.
QString NetworkErrorText(const QNetworkReply& reply)
{
    // The "Host not found" and "REST request failed" texts are the ones that IsLinkDown
    // recognises. Codes that reach the default, a failed TLS handshake for instance, keep Qt's own
    // wording and normally end up as an unknown connection error.
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host not found: ") + reply.url().host();
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("REST request failed: ") + reply.errorString();
    case QNetworkReply::ContentReSendError:
        // The connection went down after the request had gone: it is not sent a second time.
        return QStringLiteral("REST request failed: the connection was lost after the request was sent");
    default:
        return reply.errorString();
    }
}

QString StatusLine(int status, QString reason)
{
    // HTTP/2 replies carry no reason phrase. Filling it in gives "404 Not Found" and "500 Internal
    // Server Error", the phrases by which ConnectionErrorMessage recognises a server error.
    if (reason.isEmpty())
        reason = status == 404 ? QStringLiteral("Not Found")
            : status == 500    ? QStringLiteral("Internal Server Error")
                               : QStringLiteral("HTTP error");
    return QString::number(status) + QLatin1Char(' ') + reason;
}
} // namespace

TQXWeb::TQXWeb(QObject* parent)
    : QObject(parent)
    , UserDataJSONParser(new TJSONParser(this))
    , network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("QXWeb"));
    UserDataJSONParser->OnNewJSONObject
        = [this](const QString& name) { UserDataJSONParserNewJSONObject(name); };
    UserDataJSONParser->OnNewJSONValue
        = [this](const QString& name, const QString& value) { UserDataJSONParserNewJSONValue(name, value); };
    UserDataJSONParser->OnEndJSONObject
        = [this](const QString& name) { UserDataJSONParserEndJSONObject(name); };
    SetUpListWalkers();
    ThreadPortrait = std::make_unique<WorkerThread>(this);
    ThreadPortrait->setObjectName(QStringLiteral("ThreadPortrait"));
    ThreadPortrait->OnTerminate([this] { ThreadPortraitAfterExecute(); });
    // The hook is set only when the store exists already, so QXFile has to be created before this
    // object if it is to start portrait walks.
    if (QXFile)
        QXFile->portraitThreadStarter = [this] { StartPortraitThread(); };
}

TQXWeb::~TQXWeb()
{
    // The order matters: first the store loses the hook that captures this object, then the walk
    // is stopped, and the end handler is removed before the thread goes, so that
    // ThreadPortraitAfterExecute is not called on an object being destroyed.
    if (QXFile)
        QXFile->portraitThreadStarter = nullptr;
    StopPortraitThread();
    ThreadPortrait->OnTerminate(nullptr);
    ThreadPortrait.reset();
}

void TQXWeb::PrepareGet(const QString& path)
{
    // Fields or a JSON body left by an earlier request would otherwise go out with the next post.
    // The path is appended as it stands, so its variable parts must have passed through
    // EncodePathSegment.
    requestParams.clear();
    requestJson.clear();
    requestAddress = InstallSettings::Current().serviceBaseAddress + path;
    requestMethod = "GET";
}

// Call it after PrepareGet, which empties the fields and sets the method back to GET. The fields
// are sent in the order in which they were added.
void TQXWeb::AddPostParam(const QString& name, const QString& value)
{
    requestParams.append({ name, value });
    requestMethod = "POST";
}

QString TQXWeb::EncodePathSegment(const QString& segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QByteArray TQXWeb::EncodeForm(const QList<QPair<QString, QString>>& fields)
{
    // Everything but the unreserved characters is escaped, so "+", "&", "=" and "%" arrive as typed.
    QByteArray body;
    // A field "name" with the value "a+b&c" becomes "name=a%2Bb%26c"; the separator is added only
    // from the second field on, and no fields give an empty body.
    for (const auto& field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

bool TQXWeb::IsAllowedServiceAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !address.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = address.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

ServiceReply TQXWeb::PerformRequest(WaitMode mode)
{
    ServiceReply out;
    const QUrl url(requestAddress);
    if (!url.isValid() || !IsAllowedServiceAddress(url)) {
        // Credentials never travel in clear text to another machine.
        out.error = true;
        out.errorText = QStringLiteral("The service address is refused: it must be an https:// address");
        return out;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", AcceptHeader);
    // Uncompressed, so that the network layer can tell a reply cut short from a whole one.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply;
    // Stays null for a GET, so answerLost can only become true for a post.
    const SendOnceBody* sentBody = nullptr;
    if (requestMethod == "POST") {
        // The test is for null, not for empty: a JSON body that was set wins over any form fields.
        const bool json = !requestJson.isNull();
        const QByteArray body = json ? requestJson : EncodeForm(requestParams);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
            json ? QByteArray("application/json") : QByteArray("application/x-www-form-urlencoded"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        // Unbuffered sending relies on the content length set above. The body is then read while
        // it is being sent, which gives AllRead its meaning when answerLost is worked out.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        // A fresh connection: a kept one that the server has closed meanwhile would fail the post.
        network->clearConnectionCache();
        auto* upload = new SendOnceBody(body, nullptr);
        reply = network->post(request, upload);
        // The reply reads from the upload device while it sends, so the device has to live as long
        // as the reply. As its child it is freed with it, and sentBody stays valid until this
        // method returns.
        upload->setParent(reply);
        sentBody = upload;
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        reply = network->get(request);
    }
    // Qt leaves the reply to the caller to delete; this owner does so on every way out from here.
    const std::unique_ptr<QNetworkReply> owner(reply);

    enum class Stop { None, Idle, TooLarge, ForeignRedirect } stop = Stop::None;
    QUrl refusedTarget;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(requestTimeoutMs);
    // Only the first reason is kept. The abort ends the reply with an error code of its own and
    // emits finished, which quits the loop; the branches after the wait look at the reason before
    // they look at that code.
    const auto halt = [&](Stop why) {
        if (stop == Stop::None)
            stop = why;
        reply->abort();
    };
    // Only a transfer that stands still is cut: every byte either way restarts the clock.
    const auto moving = [&idle] { idle.start(); };
    connect(&idle, &QTimer::timeout, reply, [&] { halt(Stop::Idle); });
    connect(reply, &QNetworkReply::uploadProgress, &idle, moving);
    connect(reply, &QNetworkReply::downloadProgress, &idle, moving);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        idle.start();
        // An announced length over the limit ends the transfer before its body is taken in. The
        // running total is checked in readyRead too, since a reply may announce no length.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > replyLimit)
            halt(Stop::TooLarge);
        // Room for the announced reply at once: a list of tens of megabytes would otherwise be copied into
        // fresh memory at every doubling, in one tick of the interface thread each time.
        else if (length.isValid() && length.toLongLong() > out.content.capacity())
            out.content.reserve(qsizetype(length.toLongLong()));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        idle.start();
        // Read straight into the reply's text, without a copy of each chunk on the way.
        const qsizetype had = out.content.size();
        const qint64 available = reply->bytesAvailable();
        if (available > 0) {
            // The buffer grows by what is available and is then cut to what was really read, so no
            // unfilled bytes remain. With 100 bytes held and 50 available it grows to 150; a read
            // of 30 leaves 130, and a failed read (-1) leaves 100.
            out.content.resize(had + qsizetype(available));
            const qint64 read = reply->read(out.content.data() + had, available);
            out.content.resize(had + qsizetype(std::max<qint64>(read, 0)));
        }
        if (out.content.size() > replyLimit)
            halt(Stop::TooLarge);
    });
    connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        // The body and the credentials go to the service's own server only.
        const QUrl to = url.resolved(target);
        // The redirect policy makes Qt wait for redirectAllowed at each hop. The comparison is
        // with the address first asked for, so a chain of redirects cannot leave that server step
        // by step.
        if (IsSameServer(url, to)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        refusedTarget = to;
        halt(Stop::ForeignRedirect);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    // A reply that has finished already will not emit finished again, and the loop would then wait
    // without end. With user input excluded, clicks and keys stay queued until the loop is over.
    if (!reply->isFinished())
        loop.exec(
            mode == WaitMode::ExcludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    idle.stop();
    // Takes the bytes that no readyRead handler has read. After a halt they are of no use, and the
    // abort has closed the reply.
    if (stop == Stop::None && reply->isOpen())
        out.content += reply->readAll();

    // Gives 0 when no status line arrived; the tests below use that as "no answer".
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // An error until the last branch says otherwise. The order counts: a halt also leaves a
    // network error, and Qt reports statuses from 400 up as errors too, so both are tested before
    // the general error code to get their own texts.
    out.error = true;
    if (stop == Stop::Idle) {
        out.errorText = QStringLiteral("REST request failed: nothing was received for %1 s")
                            .arg(requestTimeoutMs / 1000.0);
    } else if (stop == Stop::TooLarge) {
        out.errorText
            = QStringLiteral("The service's reply is larger than %1 MB").arg(replyLimit / (1024 * 1024));
    } else if (stop == Stop::ForeignRedirect || (out.status >= 300 && out.status < 400)) {
        // A redirect that was not followed (a post's body is never sent twice).
        if (refusedTarget.isEmpty())
            refusedTarget
                = url.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        out.errorText
            = QStringLiteral("The service sent the request on to another address (%1): not followed")
                  .arg(refusedTarget.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    } else if (out.status >= 400) {
        out.errorText
            = StatusLine(out.status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        out.errorText = NetworkErrorText(*reply);
    } else if (announced.isValid() && out.content.size() != announced.toLongLong()) {
        // A list cut short must not pass for a whole one: 900 of 1000 announced bytes fail even
        // with status 200. A reply without an announced length skips this test.
        out.errorText = QStringLiteral("REST request failed: the reply was cut short (%1 of %2 bytes)")
                            .arg(out.content.size())
                            .arg(announced.toLongLong());
    } else {
        out.error = false;
    }
    // Partial bytes are dropped so that they cannot be taken for a reply; only the body of an HTTP
    // error status survives an error.
    if (out.error && out.status < 400)
        out.content.clear();
    // A connection that was never made took nothing, whatever the network layer had read of the body.
    const bool connected = reply->error() != QNetworkReply::ConnectionRefusedError
        && reply->error() != QNetworkReply::HostNotFoundError
        && reply->error() != QNetworkReply::ProxyConnectionRefusedError
        && reply->error() != QNetworkReply::ProxyNotFoundError;
    // No answer, or one cut short: an error status or a refused redirect is the service's answer.
    out.answerLost = out.error && (out.status == 0 || (out.status >= 200 && out.status < 300)) && sentBody
        && sentBody->AllRead() && connected && (stop == Stop::None || stop == Stop::Idle);
    // Any answer, even an error status, shows that the service can be reached again.
    if (out.status > 0)
        outageTold = false;
    return out;
}

bool TQXWeb::IsSameServer(const QUrl& a, const QUrl& b)
{
    // An address that names no port counts as using the default of its scheme, so one without a
    // port equals the same one with ":443" under https. The default of the first address serves
    // both, because the schemes have to be equal anyway.
    const int port = a.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(port) == b.port(port);
}

QString TQXWeb::ConnectionErrorMessage(const QString& errorText)
{
    // Case is ignored, so "404 Not Found" from StatusLine matches the phrase below. A status such
    // as "403 Forbidden" matches none of them and gets the last message, with its text attached.
    const auto has
        = [&](const char* phrase) { return errorText.contains(QLatin1String(phrase), Qt::CaseInsensitive); };
    if (has("REST request failed"))
        return QStringLiteral("No internet connection available, running offline for now");
    if (has("Internal Server Error") || has("404 not found"))
        return QStringLiteral("Error in Brevanta server:\n\n") + errorText;
    if (has("Error resolving Address") || has("Host not found"))
        return QStringLiteral("Could not connect to server, check your internet connection");
    return QStringLiteral("Unknown connection error\n\n") + errorText;
}

bool TQXWeb::IsLinkDown(const QString& errorText)
{
    // These are the phrases of the offline and could-not-connect messages in
    // ConnectionErrorMessage and have to be kept in step with them. An HTTP error status is not
    // among them, since the service did answer.
    return errorText.contains(QLatin1String("REST request failed"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("Error resolving Address"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("Host not found"), Qt::CaseInsensitive);
}

void TQXWeb::ShowConnectionError(const QString& errorText)
{
    // Other errors leave the flag as it was: a status line such as "500 Internal Server Error"
    // says nothing about a broken link.
    if (IsLinkDown(errorText))
        outageTold = true;
    Prompts::ShowMessage(ConnectionErrorMessage(errorText));
}

QString TQXWeb::UploadAnswerLostMessage(const QString& errorText)
{
    return QStringLiteral("The connection was lost before Brevanta answered, so it is not known whether the "
                          "results arrived.\n\nThe results are kept on this device, marked to be sent. The "
                          "next upload checks what Brevanta already holds, so nothing is entered twice.\n\n")
        + errorText;
}

void TQXWeb::ShowProgressText(const QString& text)
{
    TUtilities::ShowProgressText(progress, text);
}

void TQXWeb::ShowProgressCount(const QString& text, int count, int position)
{
    TUtilities::ShowProgressCount(progress, text, count, position);
}
