/*
 * Shows a web page in a text browser and fetches its pictures as the document asks for them. Load
 * drops what is still under way, checks the address and starts the request; PageArrived decodes
 * the answer and renders it. Rendering asks loadResource for each picture, which starts a fetch
 * and returns nothing until PictureArrived has stored the image and rendered the page again. Page,
 * picture, link and redirect addresses all pass the same check, and a reply that is no longer the
 * registered one is dropped on arrival.
 */
#include "login/HelpView.h"

#include "service/WebForm.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>
#include <utility>

namespace {
constexpr int MaxPictures = 64;
}

HelpView::HelpView(QWidget* parent)
    : QTextBrowser(parent)
    , network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("WebBrowser"));
    // The browser must not follow a click by itself: it only reports it, and OpenLink decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(12, 8, 12, 8);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpView::OpenLink);
}

QString HelpView::LoadingText()
{
    return QStringLiteral("Loading the help page...");
}

QString HelpView::FailureText()
{
    return QStringLiteral("The help page could not be loaded. Check the internet connection and try again.");
}

void HelpView::Load(const QUrl& url)
{
    // Taken out first: an abort reports its end at once.
    if (QPointer<QNetworkReply> previous = std::exchange(pageReply, nullptr))
        previous->abort();
    // Emptied before the aborts as well: PictureArrived, called from within an abort, then finds
    // no entry and returns, instead of changing the map during the loop or noting the picture as
    // failed.
    const auto previousPictures = std::exchange(pictureReplies, {});
    for (const QPointer<QNetworkReply>& reply : previousPictures)
        if (reply)
            reply->abort();
    pictures.clear();
    failedPictures.clear();
    html.clear();
    address = url;
    setPlainText(LoadingText());
    if (!url.isValid() || !TQXWeb::IsAllowedServiceAddress(url)) {
        setPlainText(FailureText());
        // This signal is sent before Load returns, so a caller has to be connected to it
        // beforehand.
        Q_EMIT pageFinished(false);
        return;
    }
    QNetworkReply* reply = Fetch(url, MaxPageBytes);
    pageReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { PageArrived(reply); });
}

QNetworkReply* HelpView::Fetch(const QUrl& url, qint64 maxBytes)
{
    QNetworkRequest request(url);
    // With this policy Qt holds a redirect back until redirectAllowed is emitted below.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply* reply = network->get(request);
    // A redirect is followed only to an address the view would fetch itself.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (TQXWeb::IsAllowedServiceAddress(target))
            Q_EMIT reply->redirectAllowed();
        else
            reply->abort();
    });
    // The size is checked as the bytes come in, so the limit does not depend on a length announced
    // by the server. The abort ends the reply with an error, which takes the ordinary failure
    // path.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    return reply;
}

void HelpView::PageArrived(QNetworkReply* reply)
{
    // Done before the check so that a replaced reply is freed too, and deferred because the reply
    // is still sending its signal.
    reply->deleteLater();
    if (reply != pageReply)
        return;
    pageReply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        setPlainText(FailureText());
        Q_EMIT pageFinished(false);
        return;
    }
    // The address after redirects, so that relative links and pictures resolve against it.
    address = reply->url();
    const QByteArray bytes = reply->readAll();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    // An answer without a content type is taken as HTML. A type such as "text/plain" is shown as
    // it stands, without rendering.
    if (!type.isEmpty() && !type.contains(QLatin1String("html"))) {
        setPlainText(QString::fromUtf8(bytes));
        Q_EMIT pageFinished(true);
        return;
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    // The decoder follows the encoding the page declares; if Qt does not support that one, the
    // bytes are read as UTF-8.
    html = decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes);
    ShowPage();
    Q_EMIT pageFinished(true);
}

void HelpView::ShowPage()
{
    // Setting the text again moves the view to the top, so the position is kept across the new
    // rendering that each arriving picture causes.
    const int scroll = verticalScrollBar()->value();
    document()->setBaseUrl(address);
    setHtml(html);
    verticalScrollBar()->setValue(scroll);
}

QVariant HelpView::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    if (const auto found = pictures.constFind(name); found != pictures.constEnd())
        return *found;
    const QUrl url = address.resolved(name);
    // Each rendering asks for all pictures again, so those under way or failed must not be fetched
    // anew. The limit counts stored and running ones together: with 60 stored and 4 running, no
    // further fetch starts.
    if (pictureReplies.contains(name) || failedPictures.contains(name)
        || !TQXWeb::IsAllowedServiceAddress(url) || pictures.size() + pictureReplies.size() >= MaxPictures)
        return {};
    QNetworkReply* reply = Fetch(url, MaxPictureBytes);
    pictureReplies.insert(name, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, name] { PictureArrived(reply, name); });
    return {};
}

void HelpView::PictureArrived(QNetworkReply* reply, const QUrl& name)
{
    reply->deleteLater();
    // After a new Load the same name may belong to another reply, so the reply itself is compared
    // and not only the name.
    if (pictureReplies.value(name) != reply)
        return;
    pictureReplies.remove(name);
    QImage image;
    if (reply->error() == QNetworkReply::NoError && image.loadFromData(reply->readAll()) && !image.isNull()) {
        pictures.insert(name, image);
        ShowPage();
    } else {
        failedPictures.insert(name);
    }
}

void HelpView::OpenLink(const QUrl& link)
{
    const QUrl target = address.resolved(link);
    // A link that differs from the present page only in its fragment, such as "#results", scrolls
    // within it and saves a new load.
    if (target.adjusted(QUrl::RemoveFragment) == address.adjusted(QUrl::RemoveFragment)
        && link.hasFragment()) {
        scrollToAnchor(link.fragment());
        return;
    }
    if (TQXWeb::IsAllowedServiceAddress(target))
        Load(target);
}
