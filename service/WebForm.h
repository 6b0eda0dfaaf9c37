#pragma once
#include "model/RecordList.h"
#include "model/Records.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

class ProgressTarget;
class QNetworkAccessManager;
class TJSONParser;

enum TSignInResult { srSignedIn = 0, srRejected = 1, srFailed = 3 };

// The outcome of one request: the reply's bytes, or the error that ended it. An HTTP error status is an
// error whose text is the status line, but its body is still kept.
struct ServiceReply {
    bool error = false;
    QString errorText;
    QByteArray content;
    int status = 0;
};

// The only client of the results service. One operation runs at a time: while a request waits, the
// event loop goes on, and an operation started meanwhile (by a timer or a click) is refused at once,
// touching nothing.
class TQXWeb : public QObject {
    Q_OBJECT
public:
    explicit TQXWeb(QObject* parent = nullptr);
    ~TQXWeb() override;

    // The reply that refuses the credentials: a quoted JSON string, quotes included.
    static constexpr const char* RejectionText = "\"Please check credentials\"";

    void PrepareGet(const QString& path);
    // Adds one form field and makes the prepared request a form POST.
    void AddPostParam(const QString& name, const QString& value);

    // The message the official sees for an error text (first matching class wins).
    static QString ConnectionErrorMessage(const QString& errorText);
    void ShowConnectionError(const QString& errorText);

    TSignInResult RequestUserAccess(
        const QString& userName, const QString& password, bool showErrors, ProgressTarget* progressTarget);
    TSignInResult SignIn(const QString& userName, const QString& password);
    TSignInResult SignInWithProgress(
        const QString& userName, const QString& password, bool showErrors, ProgressTarget* progressTarget);
    // Signs in again with the stored user; false only when the service refused the credentials.
    bool Reauthenticate();
    bool HasResultsEntryAccess() const;

    bool IsBusy() const { return busy; }
    // Every request ends with an error when it has not finished within this time.
    void SetRequestTimeout(int milliseconds) { requestTimeoutMs = milliseconds; }
    int RequestTimeout() const { return requestTimeoutMs; }

    // A variable path segment (a GUID, a date) made safe for a request path.
    static QString EncodePathSegment(const QString& segment);
    // The form body of the given fields, every name and value percent-encoded as UTF-8.
    static QByteArray EncodeForm(const QList<QPair<QString, QString>>& fields);
    // Requests go over https only; plain http only to this machine.
    static bool IsAllowedServiceAddress(const QUrl& address);

    // Where the running operation shows its progress; none when null.
    ProgressTarget* progress = nullptr;

    TJSONParser* UserDataJSONParser = nullptr;

private:
    enum class WaitMode { KeepInputLive, ExcludeUserInput };

    // Sends the prepared request and waits for it in a local event loop.
    ServiceReply PerformRequest(WaitMode mode);
    void ShowProgressText(const QString& text);
    void ShowProgressCount(const QString& text, int count, int position);

    void UserDataJSONParserNewJSONObject(const QString& name);
    void UserDataJSONParserNewJSONValue(const QString& name, const QString& value);
    void UserDataJSONParserEndJSONObject(const QString& name);

    QNetworkAccessManager* network = nullptr;
    bool busy = false;
    int requestTimeoutMs = 30000;

    QString requestAddress;
    QByteArray requestMethod;
    QList<QPair<QString, QString>> requestParams;

    bool accessMode = false;
    std::shared_ptr<t_user_data> currentUser;
    bool currentUserHasValue = false;
    bool currentUserHasUserKey = false;
    std::shared_ptr<t_user_event_access> currentAccess;
    bool currentAccessHasValue = false;
    RecordList<t_user_data> userDataDownloadList;
    RecordList<t_user_event_access> userAccessDownloadList;
};

extern TQXWeb* QXWeb;
