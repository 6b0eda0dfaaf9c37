/*
 * Signs a user in at the service and turns the reply into the stored user list, access list and
 * login settings. RequestUserAccess sends the credentials and hands the reply to the parser, whose
 * new-object, value and end-object handlers fill two download lists. The stored lists are replaced
 * only after a walk that ended without an error and gave a user record. The handlers share
 * currentUser, currentAccess and accessMode, so one sign-in runs at a time and leaves them empty.
 */
#include "model/DataForm.h"
#include "service/JSONParser.h"
#include "service/WebForm.h"
#include "storage/FileForm.h"
#include "storage/SaveReport.h"

namespace {
bool IsUserKey(const QString& key)
{
    for (const RecordField<t_user_data>& f : t_user_data::Fields())
        if (key == QLatin1String(f.name))
            return true;
    return false;
}

// Clears the target first, so the two must be different lists.
template <class T> void ReplaceList(RecordList<T>& target, const RecordList<T>& source)
{
    target.Clear();
    for (const auto& entry : source)
        target.Add(entry.first, entry.second);
}
} // namespace

TSignInResult TQXWeb::SignIn(const QString& userName, const QString& password)
{
    return RequestUserAccess(userName, password, true, nullptr);
}

TSignInResult TQXWeb::SignInWithProgress(
    const QString& userName, const QString& password, bool showErrors, ProgressTarget* progressTarget)
{
    return RequestUserAccess(userName, password, showErrors, progressTarget);
}

// Only an outright refusal gives false: a lost connection or a busy service object yields srFailed
// and so true. The texts passed are references into the settings, which the walk rewrites, so
// RequestUserAccess uses them only before the request goes out.
bool TQXWeb::Reauthenticate()
{
    const s_settings& s = QXData->currentSettings;
    return RequestUserAccess(s.current_user, s.current_password, false, nullptr) != srRejected;
}

// Matches anywhere in the level and ignores case, so a level with further text around "superuser"
// passes too.
bool TQXWeb::HasResultsEntryAccess() const
{
    const QString& level = QXData->currentSettings.current_access_level;
    return level.contains(QLatin1String("MobileUser"), Qt::CaseInsensitive)
        || level.contains(QLatin1String("SuperUser"), Qt::CaseInsensitive);
}

TSignInResult TQXWeb::RequestUserAccess(
    const QString& userName, const QString& password, bool showErrors, ProgressTarget* progressTarget)
{
    // A second request would share the download lists and parser state with the first. It ends as
    // srFailed without a message, even with showErrors.
    if (busy)
        return srFailed;
    SetBusy(true);
    userDataDownloadList.Clear();
    userAccessDownloadList.Clear();
    loginStateChanged = false;
    progress = progressTarget;

    PrepareGet(QStringLiteral("user/getusereventaccess/"));
    AddPostParam(QStringLiteral("username"), userName);
    AddPostParam(QStringLiteral("password"), password);
    ShowProgressText(QStringLiteral("Downloading user data..."));
    const ServiceReply reply = PerformRequest(WaitMode::KeepInputLive);
    requestParams.clear(); // the password is not kept beyond the request
    accessMode = false;

    TSignInResult result = srFailed;
    // The refusal is known by its text alone, whatever status it came with.
    if (reply.content == RejectionText) {
        result = srRejected;
    } else if (!reply.error && !reply.content.isEmpty()) {
        try {
            UserDataJSONParser->ProcessJSONBytes(reply.content);
            // An object without any user key (a server's error object) is no sign-in: taking it as one
            // would save an empty login state.
            if (userDataDownloadList.IsEmpty())
                throw JSONParseError("The service's reply holds no user record");
            // Reached only with a user record in hand, so a broken reply keeps the users and
            // access entries of the last sign-in.
            ReplaceList(QXData->userDataList, userDataDownloadList);
            ReplaceList(QXData->userEventAccessList, userAccessDownloadList);
            result = srSignedIn;
        } catch (const std::exception& e) {
            if (showErrors)
                ShowConnectionError(QString::fromUtf8(e.what()));
        }
    } else if (reply.error && showErrors) {
        ShowConnectionError(reply.errorText);
    }

    // Saved once after the walk, however many user objects the reply held.
    if (std::exchange(loginStateChanged, false))
        SaveReport::SaveSettings();
    SaveReport::Shown(QXFile->SaveUserData(), QStringLiteral("The user details could not be saved."));
    userDataDownloadList.Clear();
    userAccessDownloadList.Clear();
    // A walk that threw can leave a half-filled object and accessMode set, which the next reply
    // must not inherit.
    currentUser.reset();
    currentAccess.reset();
    accessMode = false;
    progress = nullptr;
    SetBusy(false);
    return result;
}

void TQXWeb::UserDataJSONParserNewJSONObject(const QString& name)
{
    if (name == QXData->userDataKeys.userEventAccess)
        accessMode = true;
    // Access mode leaves currentUser alone, so a user object that holds the access container goes
    // on collecting its values afterwards.
    if (accessMode) {
        currentAccess = std::make_shared<t_user_event_access>();
        currentAccessHasValue = false;
    } else {
        currentUser = std::make_shared<t_user_data>();
        currentUserHasValue = false;
        currentUserHasUserKey = false;
    }
    const int count = UserDataJSONParser->CurrentCount(0);
    if (count > 0)
        ShowProgressCount(QStringLiteral("Processing user data"), count, UserDataJSONParser->Processing(0));
}

void TQXWeb::UserDataJSONParserNewJSONValue(const QString& name, const QString& value)
{
    if (accessMode) {
        if (!currentAccess)
            return;
        currentAccess->SetValue(name, value);
        currentAccessHasValue = true;
    } else {
        if (!currentUser)
            return;
        currentUser->SetValue(name, value);
        currentUserHasValue = true;
        // Unknown keys count as values but not as user keys; an object with nothing else is
        // dropped at its end.
        currentUserHasUserKey = currentUserHasUserKey || IsUserKey(name);
    }
}

void TQXWeb::UserDataJSONParserEndJSONObject(const QString& name)
{
    if (accessMode) {
        // The container's own object is discarded here; only the objects inside it become access
        // entries.
        if (name == QXData->userDataKeys.userEventAccess)
            accessMode = false;
        else if (currentAccess && currentAccessHasValue)
            userAccessDownloadList.Add(currentAccess);
        currentAccess.reset();
        return;
    }
    // With several users in one reply each joins the list, but the settings keep the last one.
    if (currentUser && currentUserHasValue && currentUserHasUserKey) {
        s_settings& s = QXData->currentSettings;
        s.current_centre = currentUser->centreName;
        s.current_guid = currentUser->centreGuid;
        s.current_school_guid = currentUser->clubAccessGuid;
        s.current_user = currentUser->username;
        s.current_pin = currentUser->CentrePin;
        s.allowManual = currentUser->AllowCalendarAPI == QLatin1String("YES");
        s.current_access_level = currentUser->AccessLevel;
        loginStateChanged = true;
        userDataDownloadList.Add(currentUser);
    }
    currentUser.reset();
}
