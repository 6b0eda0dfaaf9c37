#pragma once
#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;

// What the support tool's transfers share: which certificates they trust and how one HTTP request is
// sent and waited for.
namespace SupportNetwork {
// The system's CA certificates, and the one of the supportCaFile setting when it names one.
QList<QSslCertificate> TrustedCertificates();
QSslConfiguration TlsConfiguration();

struct Outcome {
    bool ok = false;
    QString error;
    QList<QNetworkReply::RawHeaderPair> headers;
    QNetworkReply::NetworkError code = QNetworkReply::NoError;
    int status = 0;
    bool stalled = false;
};

struct Transfer {
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    // Polled while waiting; true aborts the request.
    std::function<bool()> cancelled;
    std::function<void(qint64 done, qint64 total)> progress;
    // No byte either way for this long ends the request.
    int inactivityMs = 30000;
};

// Sends the request and waits in a local event loop. A transport or TLS failure, or a status of 400 or
// more, is a failure whose message names the cause. Redirects stay on the same scheme, host and port;
// transfer.inactivityMs without a byte either way ends the request. The body is sent once: the network
// layer never sends it again on a new connection.
Outcome Send(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb,
    const QByteArray& body, const Transfer& transfer = {});

// What the official reads when the backup did not go: "The backup was not sent:", the reason in plain words,
// then the detail for support.
QString NotSentText(const QString& reason, const QString& detail);
// The reason a request to the upload server failed, in plain words.
QString PlainReason(const Outcome& outcome);

// "<name>value</name>" with the value XML-escaped.
QString XmlElement(const QString& name, const QString& value);
} // namespace SupportNetwork
