/*
 * Sends HTTP requests over verified TLS and waits for each to finish. Send applies
 * TlsConfiguration, which takes its authorities from TrustedCertificates, then runs a local event
 * loop while callbacks report progress or ask to cancel. The result is an Outcome holding either
 * an error text or success with the reply's headers. XmlElement builds escaped elements.
 */
#include "app/SupportNetwork.h"

#include "platform/InstallSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace SupportNetwork {
QList<QSslCertificate> TrustedCertificates()
{
    // setCaCertificates replaces the whole list, so the system's authorities are the starting
    // point and the installation's own PEM file only adds to them.
    QList<QSslCertificate> trusted = QSslConfiguration::systemCaCertificates();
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
    // A redirect to another scheme, host or port fails the request instead of carrying it there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    // The caller is blocked here while events are still handled, so other code can run before Send
    // returns.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // No answer body is read; it is drained so that it cannot pile up.
    QObject::connect(
        reply, &QNetworkReply::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
    if (transfer.progress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, transfer.progress);
    QTimer poll;
    if (transfer.cancelled) {
        // Capturing by reference works because these locals outlive the loop; abort makes the
        // reply finish, which quits the loop within about 50 ms of a cancel.
        QObject::connect(&poll, &QTimer::timeout, reply, [&] {
            if (transfer.cancelled())
                reply->abort();
        });
        poll.start(50);
    }
    // A reply that has already finished will not signal again, and the loop would then never quit.
    if (!reply->isFinished())
        loop.exec(transfer.flags);
    Outcome outcome;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked before the reply's own error, so a refusal reads "HTTP 404 Not Found"; with no HTTP
    // answer the status is 0 and the transport error is used.
    if (status >= 400) {
        outcome.error = QStringLiteral("HTTP %1 %2")
                            .arg(status)
                            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        outcome.error = reply->errorString();
    } else {
        outcome.ok = true;
        // Headers are handed back only for 200 to 299; other statuses below 400 without an error
        // still count as ok, with no headers.
        if (status >= 200 && status < 300)
            outcome.headers = reply->rawHeaderPairs();
    }
    delete reply;
    return outcome;
}

QString XmlElement(const QString& name, const QString& value)
{
    // Only the value is escaped, so a&b becomes a&amp;b; the name goes in as given and must
    // already be a valid element name.
    return QLatin1Char('<') + name + QLatin1Char('>') + value.toHtmlEscaped() + QStringLiteral("</") + name
        + QLatin1Char('>');
}
} // namespace SupportNetwork
