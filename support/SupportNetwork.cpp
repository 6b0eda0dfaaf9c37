#include "support/SupportNetwork.h"

#include "platform/InstallSettings.h"
#include "service/SendOnceBody.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace SupportNetwork {
namespace {
QString FailureText(const QNetworkReply& reply)
{
    // Qt asks to send the body again when the connection goes after the request; it is sent once only.
    if (reply.error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("The connection was closed after the request was sent");
    return reply.errorString();
}
} // namespace

QList<QSslCertificate> TrustedCertificates()
{
    // The system's store is read once a run: each request parsed every certificate in it anew.
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QList<QSslCertificate> trusted = system;
    const QString extra = InstallSettings::Current().supportCaFile;
    if (!extra.isEmpty())
        trusted += QSslCertificate::fromPath(extra, QSsl::Pem);
    return trusted;
}

QSslConfiguration TlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(TrustedCertificates());
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

Outcome Send(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb,
    const QByteArray& body, const Transfer& transfer)
{
    request.setSslConfiguration(TlsConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // A fresh connection each time: a kept one that the server has closed meanwhile would fail the request.
    manager.clearConnectionCache();
    // Sent once: a connection dropped after the request went ends it with an error, so a file is never
    // created twice and a PUT is tried only as often as the caller tries it.
    auto* upload = new SendOnceBody(body, nullptr);
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, upload);
    upload->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(transfer.inactivityMs);
    bool stalled = false;
    QObject::connect(&idle, &QTimer::timeout, reply, [&] {
        stalled = true;
        reply->abort();
    });
    // Only a transfer that stands still is cut: every byte either way restarts the clock.
    const auto moving = [&idle] { idle.start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, moving);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, moving);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &idle, moving);
    // No answer body is read; it is drained so that it cannot pile up.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &idle] {
        idle.start();
        reply->skip(reply->bytesAvailable());
    });
    if (transfer.progress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, transfer.progress);
    QTimer poll;
    if (transfer.cancelled) {
        QObject::connect(&poll, &QTimer::timeout, reply, [&] {
            if (transfer.cancelled())
                reply->abort();
        });
        poll.start(50);
    }
    idle.start();
    if (!reply->isFinished())
        loop.exec(transfer.flags);
    idle.stop();
    Outcome outcome;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.code = reply->error();
    outcome.status = status;
    outcome.stalled = stalled;
    if (stalled) {
        outcome.error = QStringLiteral("Nothing was received from the server for %1 s")
                            .arg(transfer.inactivityMs / 1000.0);
    } else if (status >= 400) {
        outcome.error = QStringLiteral("HTTP %1 %2")
                            .arg(status)
                            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        outcome.error = FailureText(*reply);
    } else {
        outcome.ok = true;
        if (status >= 200 && status < 300)
            outcome.headers = reply->rawHeaderPairs();
    }
    delete reply;
    return outcome;
}

QString NotSentText(const QString& reason, const QString& detail)
{
    return QStringLiteral("The backup was not sent: ") + reason + QStringLiteral(".\n\n") + detail;
}

QString PlainReason(const Outcome& outcome)
{
    if (outcome.stalled)
        return QStringLiteral("the upload server stopped answering");
    if (outcome.status == 401 || outcome.status == 403)
        return QStringLiteral("the upload server refused the support account");
    if (outcome.status >= 400)
        return QStringLiteral("the upload server answered with an error");
    switch (outcome.code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("the upload server could not be reached; check the internet connection");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the upload server's certificate could not be verified");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("the connection to the upload server was lost");
    default:
        return QStringLiteral("the upload server could not be used");
    }
}

QString XmlElement(const QString& name, const QString& value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + value.toHtmlEscaped() + QStringLiteral("</") + name
        + QLatin1Char('>');
}
} // namespace SupportNetwork
