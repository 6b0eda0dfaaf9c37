#pragma once
#include <QHash>
#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;

// The help page's view: a light browser of text, pictures and links. It fetches the page and its
// pictures itself (https, plain http only to this machine), follows links inside the view, never runs
// scripts and never reads local files. A page that cannot be fetched shows a short text of its own.
class HelpView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpView(QWidget* parent = nullptr);

    // Fetches the page at the address and shows it.
    void Load(const QUrl& address);
    QUrl Address() const { return address; }
    bool IsLoading() const { return pageReply != nullptr; }
    int PicturesLoading() const { return static_cast<int>(pictureReplies.size()); }

    static constexpr int MaxPageBytes = 2 * 1024 * 1024;
    static constexpr int MaxPictureBytes = 8 * 1024 * 1024;
    static constexpr int TransferTimeoutMs = 30000;

    static QString LoadingText();
    static QString FailureText();

Q_SIGNALS:
    // The page has arrived (ok) or could not be fetched; pictures may still follow.
    void pageFinished(bool ok);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QNetworkReply* Fetch(const QUrl& url, qint64 maxBytes);
    void PageArrived(QNetworkReply* reply);
    void PictureArrived(QNetworkReply* reply, const QUrl& name);
    void OpenLink(const QUrl& link);
    void ShowPage();

    QNetworkAccessManager* network;
    QUrl address;
    QString html;
    QPointer<QNetworkReply> pageReply;
    QHash<QUrl, QImage> pictures; // by the name the page uses
    QHash<QUrl, QPointer<QNetworkReply>> pictureReplies;
    QSet<QUrl> failedPictures;
};
