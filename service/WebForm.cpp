#include "service/WebForm.h"

#include "model/UtilitiesForm.h"
#include "platform/InstallSettings.h"
#include "platform/ProgressTarget.h"
#include "platform/Prompts.h"
#include "platform/WorkerThread.h"
#include "service/JSONParser.h"
#include "storage/FileForm.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

TQXWeb* QXWeb = nullptr;

namespace {
constexpr char AcceptHeader[] = "text/html,application/xhtml+xml,application/xml,application/"
                                "xhtml+xml,application/json;q=0.9,*/*;q=0.8";

// Qt reports failures as codes; they are turned into texts that carry the phrases by which the
// official's message is chosen.
QString NetworkErrorText(const QNetworkReply& reply)
{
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
    default:
        return reply.errorString();
    }
}

QString StatusLine(int status, QString reason)
{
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
    if (QXFile)
        QXFile->portraitThreadStarter = [this] { StartPortraitThread(); };
}

TQXWeb::~TQXWeb()
{
    if (QXFile)
        QXFile->portraitThreadStarter = nullptr;
    StopPortraitThread();
    ThreadPortrait->OnTerminate(nullptr);
    ThreadPortrait.reset();
}

void TQXWeb::PrepareGet(const QString& path)
{
    requestParams.clear();
    requestJson.clear();
    requestAddress = InstallSettings::Current().serviceBaseAddress + path;
    requestMethod = "GET";
}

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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(requestTimeoutMs);
    QNetworkReply* reply;
    if (requestMethod == "POST" && !requestJson.isNull()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        reply = network->post(request, requestJson);
    } else if (requestMethod == "POST") {
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        reply = network->post(request, EncodeForm(requestParams));
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        reply = network->get(request);
    }
    const std::unique_ptr<QNetworkReply> owner(reply);

    bool timedOut = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(requestTimeoutMs);
    if (!reply->isFinished())
        loop.exec(
            mode == WaitMode::ExcludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    deadline.stop();

    if (reply->isOpen())
        out.content = reply->readAll();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        out.error = true;
        out.errorText
            = QStringLiteral("REST request failed: no answer within %1 s").arg(requestTimeoutMs / 1000.0);
    } else if (out.status >= 400) {
        out.error = true;
        out.errorText
            = StatusLine(out.status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        out.error = true;
        out.errorText = NetworkErrorText(*reply);
    }
    return out;
}

QString TQXWeb::ConnectionErrorMessage(const QString& errorText)
{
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

void TQXWeb::ShowConnectionError(const QString& errorText)
{
    Prompts::ShowMessage(ConnectionErrorMessage(errorText));
}

void TQXWeb::ShowProgressText(const QString& text)
{
    TUtilities::ShowProgressText(progress, text);
}

void TQXWeb::ShowProgressCount(const QString& text, int count, int position)
{
    TUtilities::ShowProgressCount(progress, text, count, position);
}
