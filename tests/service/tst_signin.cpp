/*
 * Checks sign-in from the bytes of the request to the login state it leaves in the settings, the
 * user lists and the user file. Most tests script a reply on the local service, call the client
 * through QXWeb, then compare the result code, the prompts and QXData. A reply that gives no
 * sign-in must leave an earlier login untouched, while a good one must replace it completely. The
 * last tests cover the rules behind this without any service: access by level, the choice of error
 * message and the addresses that may be used.
 */
#include "platform/ProgressTarget.h"
#include "service/WebForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include "storage/FileForm.h"
#include <QTcpServer>

#include <QtTest>

// Lets a list of faults be stored in a test data column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(SampleFault)

namespace {
// The password contains &, +, = and %, which all have a meaning in a form body, so a sign-in that
// forgets to escape them sends a different password.
const QString OfficialPassword = QStringLiteral("lane&7+wind=0%");
const QString CentreGuid = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
const QString SignInPath = QStringLiteral("user/getusereventaccess/");

// Builds a fault for the sign-in path. Rows pass a status only when they want an error one, such
// as 401 or 500; callers set further fields, such as a delay or a dropped connection, on the
// returned copy.
SampleFault Answer(SampleFault::Body body, const QByteArray& text = {}, int status = 0)
{
    SampleFault f;
    f.path = SignInPath;
    f.body = body;
    f.text = text;
    f.status = status;
    return f;
}

// A login state that a failed or refused sign-in must leave exactly as it was.
void SetPreviousLogin()
{
    s_settings& s = QXData->currentSettings;
    s.current_user = "previous";
    s.current_guid = "old-centre";
    s.current_centre = "Old Centre";
    s.current_access_level = "MobileUser";
    s.current_pin = "1111";
    s.allowManual = true;
    // One entry in each list makes two mistakes visible: a list cleared too early has a count of
    // 0, and one that was added to has a count of 2.
    auto user = std::make_shared<t_user_data>();
    user->username = "previous";
    QXData->userDataList.Add(user);
    auto access = std::make_shared<t_user_event_access>();
    access->shortName = "800m";
    QXData->userEventAccessList.Add(access);
}

// Each failed comparison returns from this helper only, not from the test that called it, so the
// test is marked as failed but runs on. The counts are compared before the entries are read, so an
// emptied list is not indexed.
void VerifyPreviousLogin()
{
    const s_settings& s = QXData->currentSettings;
    QCOMPARE(s.current_user, QString("previous"));
    QCOMPARE(s.current_guid, QString("old-centre"));
    QCOMPARE(s.current_centre, QString("Old Centre"));
    QCOMPARE(s.current_access_level, QString("MobileUser"));
    QCOMPARE(s.current_pin, QString("1111"));
    QVERIFY(s.allowManual);
    QCOMPARE(QXData->userDataList.Count(), 1);
    QCOMPARE(QXData->userDataList.At(0)->username, QString("previous"));
    QCOMPARE(QXData->userEventAccessList.Count(), 1);
    QCOMPARE(QXData->userEventAccessList.At(0)->shortName, QString("800m"));
}
} // namespace

class SignInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusableRepliesChangeNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QList<SampleFault>>("script");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("messages");
        const QList<SampleFault> none;
        QTest::newRow("rejection text") << "wrong" << none << int(srRejected) << QStringList();
        // The refusal is recognised by its text even under an error status, so 401 gives
        // srRejected and no server error prompt.
        QTest::newRow("rejection text with an error status")
            << "wrong" << QList<SampleFault> { Answer(SampleFault::Body::Normal, {}, 401) } << int(srRejected)
            << QStringList();
        // The refusal text must match exactly. One newline after it makes the reply an unknown
        // one: srFailed with a prompt, not srRejected.
        QTest::newRow("rejection text and a newline")
            << OfficialPassword
            << QList<SampleFault> { Answer(SampleFault::Body::Text, "\"Please check credentials\"\n") }
            << int(srFailed) << QStringList { "Unknown connection error\n\n" };
        // An empty reply fails silently, unlike a malformed one, which is reported.
        QTest::newRow("empty reply") << OfficialPassword
                                     << QList<SampleFault> { Answer(SampleFault::Body::Empty) }
                                     << int(srFailed) << QStringList();
        QTest::newRow("malformed reply")
            << OfficialPassword << QList<SampleFault> { Answer(SampleFault::Body::Malformed) }
            << int(srFailed) << QStringList { "Unknown connection error\n\n" };
        // Well-formed JSON is not enough: a single object without user data fails like a malformed
        // reply. With status 500 in the next row, the same body is reported by its status line
        // instead.
        QTest::newRow("server error object")
            << OfficialPassword
            << QList<SampleFault> { Answer(
                   SampleFault::Body::Text, "{\"Message\":\"An error has occurred.\"}") }
            << int(srFailed) << QStringList { "Unknown connection error\n\n" };
        QTest::newRow("server error status")
            << OfficialPassword
            << QList<SampleFault> { Answer(
                   SampleFault::Body::Text, "{\"Message\":\"An error has occurred.\"}", 500) }
            << int(srFailed) << QStringList { "Error in Brevanta server:\n\n500 Internal Server Error" };
        QTest::newRow("missing resource")
            << OfficialPassword << QList<SampleFault> { Answer(SampleFault::Body::Normal, {}, 404) }
            << int(srFailed) << QStringList { "Error in Brevanta server:\n\n404 Not Found" };
        SampleFault drop = Answer(SampleFault::Body::Normal);
        // The drop applies to every attempt, so a repeated request could not turn this row into a
        // successful sign-in.
        drop.dropConnection = true;
        drop.times = -1;
        QTest::newRow("dropped connection")
            << OfficialPassword << QList<SampleFault> { drop } << int(srFailed)
            << QStringList { "No internet connection available, running offline for now" };
    }
    void unusableRepliesChangeNothing()
    {
        QFETCH(QString, password);
        QFETCH(QList<SampleFault>, script);
        QFETCH(int, expected);
        QFETCH(QStringList, messages);
        ServiceFixture f;
        for (const SampleFault& fault : script)
            f.service.Script(fault);
        SetPreviousLogin();
        QCOMPARE(int(QXWeb->SignIn("official", password)), expected);
        VerifyPreviousLogin();
        // The number of prompts is compared first, so the loop below cannot index past the
        // recorded ones. Only the beginning of each is compared, because details may follow it.
        QCOMPARE(f.prompts.messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(f.prompts.messages[i].startsWith(messages[i]), qPrintable(f.prompts.messages[i]));
        QVERIFY(!QXWeb->IsBusy());
    }

    void errorsAreShownOnlyWhenAsked()
    {
        ServiceFixture f;
        f.service.Script(Answer(SampleFault::Body::Normal, {}, 500));
        // The third argument decides whether a failure is shown. SignIn shows the message for a
        // 500 reply, as the table above expects; with false here the same kind of failure gives
        // only the result code.
        QCOMPARE(QXWeb->SignInWithProgress("official", OfficialPassword, false, nullptr), srFailed);
        QCOMPARE(f.prompts.messages, QStringList());
        // A refusal or an empty reply never shows anything either way.
        f.service.Script(Answer(SampleFault::Body::Empty));
        QCOMPARE(QXWeb->SignIn("official", OfficialPassword), srFailed);
        QCOMPARE(f.prompts.messages, QStringList());
    }

    void unreachableServiceIsClassified_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Listening briefly makes the system pick a free port. The number must be read before the
        // close, after which the server reports port 0, and connecting to the closed port is then
        // refused.
        const QString closedAddress = QStringLiteral("http://127.0.0.1:%1/api/").arg(closed.serverPort());
        closed.close();
        QTest::newRow("closed port") << closedAddress
                                     << "No internet connection available, running offline for now";
        // The top-level domain "invalid" is reserved and never resolves, so this row does not
        // depend on the network of the test machine.
        QTest::newRow("unresolvable host") << "https://no-such-host.invalid/api/"
                                           << "Could not connect to server, check your internet connection";
        QTest::newRow("plain http to another machine")
            << "http://results.example/api/"
            << "Unknown connection error\n\nThe service address is refused";
    }
    void unreachableServiceIsClassified()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        ServiceFixture f;
        // The address is replaced after the fixture is built, so the sign-in goes there and not to
        // the running service.
        ServiceFixture::SetServiceAddress(address);
        SetPreviousLogin();
        QCOMPARE(QXWeb->SignIn("official", OfficialPassword), srFailed);
        VerifyPreviousLogin();
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY2(f.prompts.messages[0].startsWith(message), qPrintable(f.prompts.messages[0]));
        // The prompt can carry details of the error, and the password must not be among them.
        QVERIFY(!f.prompts.messages[0].contains(OfficialPassword));
    }

    void slowServiceTimesOut()
    {
        ServiceFixture f;
        SampleFault slow = Answer(SampleFault::Body::Normal);
        // The delay is 100 times the time-out of 200 ms, and the reply behind it would be a normal
        // one. Only the time-out can make this sign-in fail, and it is shown with the same text as
        // a missing connection.
        slow.delayMs = 20000;
        f.service.Script(slow);
        QXWeb->SetRequestTimeout(200);
        QCOMPARE(QXWeb->SignIn("official", OfficialPassword), srFailed);
        QCOMPARE(
            f.prompts.messages, QStringList { "No internet connection available, running offline for now" });
    }

    void fullUserSetsTheLoginState_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("allowManual");
        QTest::addColumn<bool>("entryAccess");
        QTest::addColumn<QStringList>("accessKeys");
        QTest::newRow("results official")
            << "official" << OfficialPassword << "MobileUser"
            << "00000000-0000-0000-0000-000000000000"
            << "4821" << true << true
            << QStringList { "100m10M", "100m10F", "Long Jump11F", "High Jump11M", "Shot Put12F" };
        // The super user has no entries in the event access list and may still enter results,
        // because that right follows from the access level.
        QTest::newRow("super user") << "superuser" << QString::fromUtf8("Höhe 2 m") << "Centre SuperUser"
                                    << "00000000-0000-0000-0000-000000000000"
                                    << "7305" << true << true << QStringList();
        // "Yes" is not "YES".
        QTest::newRow("no results-entry access") << "spectator"
                                                 << "stands"
                                                 << "Parent"
                                                 << "5c000000-0000-4000-8000-000000000002"
                                                 << "" << false << false << QStringList();
    }
    void fullUserSetsTheLoginState()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, level);
        QFETCH(QString, school);
        QFETCH(QString, pin);
        QFETCH(bool, allowManual);
        QFETCH(bool, entryAccess);
        QFETCH(QStringList, accessKeys);
        ServiceFixture f;
        // The earlier login makes leftovers visible. A user list that was added to would count 2
        // instead of 1, and the spectator row needs the PIN "1111" emptied and allowManual turned
        // from true to false.
        SetPreviousLogin();
        RecordingProgress progress;
        QCOMPARE(QXWeb->SignInWithProgress(user, password, true, &progress), srSignedIn);
        const s_settings& s = QXData->currentSettings;
        QCOMPARE(s.current_user, user);
        QCOMPARE(s.current_centre, QString("Harbour Vale Athletics Centre"));
        QCOMPARE(s.current_guid, CentreGuid);
        QCOMPARE(s.current_school_guid, school);
        QCOMPARE(s.current_pin, pin);
        QCOMPARE(s.allowManual, allowManual);
        QCOMPARE(s.current_access_level, level);
        QCOMPARE(QXWeb->HasResultsEntryAccess(), entryAccess);
        QCOMPARE(QXData->userDataList.Count(), 1);
        QCOMPARE(QXData->userDataList.At(0)->username, user);
        // The user is stored under the school's identifier, not under the user name.
        QCOMPARE(QXData->userDataList.KeyAt(0), school);
        QStringList keys;
        for (const auto& entry : QXData->userEventAccessList)
            keys << entry.first;
        // The comparison covers the order of the keys as well as their presence. For rows without
        // keys it also shows that the old "800m" entry is gone.
        QCOMPARE(keys, accessKeys);
        // Reading with value gives an empty text if too few were recorded, so a missing text fails
        // the comparison instead of indexing past the end.
        QCOMPARE(progress.texts.value(0), QString("Downloading user data..."));
        QCOMPARE(progress.texts.value(1), QString("Processing user data 1 of 8"));
        QCOMPARE(f.prompts.messages, QStringList());

        // The user file keeps the four texts of the signed-in user, not the PIN.
        QByteArray userFile;
        QVERIFY(TQXFile::ReadFile(QXFile->GetUserDataFileName(), userFile));
        QVERIFY(userFile.startsWith("QXUserDataDataFile"));
        QVERIFY(userFile.contains("username," + user.toLocal8Bit() + ","));
        // An empty PIN has to be skipped, because every byte array contains the empty one and the
        // check would fail for the spectator.
        if (!pin.isEmpty())
            QVERIFY(!userFile.contains(pin.toLocal8Bit()));
    }

    void credentialsArriveIntact_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The name holds a space, +, &, = and %. If its & were sent raw, the body would have a
        // second separator and the service would read a field named x.
        QTest::newRow("form delimiters") << "Ann Lee+1&x=2%"
                                         << "p+ss&w=rd%20 100%";
        QTest::newRow("non-ASCII letters")
            << QString::fromUtf8("Zoë Ørsted") << QString::fromUtf8("grüße ñ 東京");
    }
    void credentialsArriveIntact()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        ServiceFixture f;
        // The service does not know these names, so a refusal is the expected end. It also shows
        // that a reply arrived, and the request behind it can be examined.
        QCOMPARE(QXWeb->SignInWithProgress(user, password, false, nullptr), srRejected);
        const QList<ReceivedRequest> requests = f.service.Received();
        QCOMPARE(requests.size(), 1);
        const ReceivedRequest& r = requests[0];
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QByteArray("/api/user/getusereventaccess/"));
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // Two fields in this order, nothing of them unescaped.
        QVERIFY(r.body.startsWith("username="));
        QCOMPARE(r.body.count('&'), 1);
        // A literal plus has to travel as %2B and a space as %20. A space written as + would be
        // valid form encoding, but this check rules it out.
        QCOMPARE(r.body.count('+'), 0);
        QVERIFY(r.body.indexOf("&password=") > 0);
        // Decoding the body must give back the exact texts, including the letters outside ASCII,
        // so both fields have to be escaped from UTF-8.
        const QMap<QString, QString> form = r.Form();
        QCOMPARE(form.value("username"), user);
        QCOMPARE(form.value("password"), password);
    }

    void secondOperationDuringAWaitIsRefused()
    {
        ServiceFixture f;
        SampleFault slow = Answer(SampleFault::Body::Normal);
        slow.delayMs = 300;
        f.service.Script(slow);
        bool timerRan = false;
        bool busyInTimer = false;
        // Starts with the value the test must not find, so the check on it cannot pass unless the
        // inner call really ran and failed.
        TSignInResult second = srSignedIn;
        // The timer can fire only while the outer sign-in runs the event loop to wait for its
        // reply, and the delay of 300 ms holds that wait open. The locals captured by reference
        // are still alive then.
        QTimer::singleShot(0, QXWeb, [&] {
            timerRan = true;
            busyInTimer = QXWeb->IsBusy();
            // These credentials are valid, as the spectator row above shows, so this call can fail
            // only because another operation is under way.
            second = QXWeb->SignIn("spectator", "stands");
        });
        QCOMPARE(QXWeb->SignIn("official", OfficialPassword), srSignedIn);
        QVERIFY(timerRan);
        QVERIFY(busyInTimer);
        QCOMPARE(second, srFailed);
        // The single request shows that the second sign-in was turned away before anything was
        // sent. The five access entries checked below are those of the official, untouched by the
        // inner call.
        QCOMPARE(f.service.Received().size(), 1);
        QCOMPARE(QXData->currentSettings.current_user, QString("official"));
        QCOMPARE(QXData->userEventAccessList.Count(), 5);
        QCOMPARE(f.prompts.messages, QStringList());
        QVERIFY(!QXWeb->IsBusy());
    }

    void reauthenticateStopsOnlyOnRefusal_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("expected");
        QTest::newRow("accepted") << "official" << OfficialPassword << true << true;
        QTest::newRow("refused") << "official"
                                 << "old password" << true << false;
        // Empty credentials are not judged by the client: one request must reach the service, and
        // its refusal gives false.
        QTest::newRow("empty user still asks the service") << ""
                                                           << "" << true << false;
        // True means "not refused" rather than "confirmed": without an answer from the service the
        // stored login stays usable.
        QTest::newRow("service unreachable") << "official" << OfficialPassword << false << true;
    }
    void reauthenticateStopsOnlyOnRefusal()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, reachable);
        QFETCH(bool, expected);
        ServiceFixture f;
        if (!reachable)
            f.service.Stop();
        // Reauthenticate takes no arguments and reads both credentials from the settings, so they
        // must be set before the call.
        QXData->currentSettings.current_user = user;
        QXData->currentSettings.current_password = password;
        QCOMPARE(QXWeb->Reauthenticate(), expected);
        QCOMPARE(f.prompts.messages, QStringList());
        if (reachable)
            QCOMPARE(f.service.Received().size(), 1);
    }

    void resultsEntryAccessByLevel_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("expected");
        QTest::newRow("mobile user") << "MobileUser" << true;
        // The level is searched for the word without regard to case, so other text around it does
        // not matter.
        QTest::newRow("super user in other case amid text") << "Centre superUSER admin" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other level") << "Parent" << false;
    }
    void resultsEntryAccessByLevel()
    {
        QFETCH(QString, level);
        QFETCH(bool, expected);
        // The answer depends only on the level in the settings, so a fixture without the service
        // is enough.
        FormsFixture f;
        QXData->currentSettings.current_access_level = level;
        QCOMPARE(QXWeb->HasResultsEntryAccess(), expected);
    }

    void errorTextsChooseTheMessage_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("request failed") << "REST request failed: Connection refused"
                                        << "No internet connection available, running offline for now";
        QTest::newRow("server error") << "500 internal server error"
                                      << "Error in Brevanta server:\n\n500 internal server error";
        QTest::newRow("not found") << "HTTP/1.1 404 Not Found"
                                   << "Error in Brevanta server:\n\nHTTP/1.1 404 Not Found";
        // This text matches two groups, "not found" for the server and "host not found" for the
        // address. The server test has to run first; in the other order the user would be told to
        // check the connection although the server had answered.
        QTest::newRow("server test comes first")
            << "404 not found; Host not found"
            << "Error in Brevanta server:\n\n404 not found; Host not found";
        QTest::newRow("address not resolved")
            << "Error resolving address x"
            << "Could not connect to server, check your internet connection";
        // The mixed case shows that the texts are matched without regard to case.
        QTest::newRow("host not found") << "host NOT found: x"
                                        << "Could not connect to server, check your internet connection";
        // A text that fits no group is passed on after the general heading, so its details are not
        // lost.
        QTest::newRow("anything else") << "SSL handshake failed"
                                       << "Unknown connection error\n\nSSL handshake failed";
    }
    void errorTextsChooseTheMessage()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QCOMPARE(TQXWeb::ConnectionErrorMessage(error), message);
    }

    // The rule has two parts: https is allowed for any host, plain http only for this machine
    // itself, by name or by its IPv4 or IPv6 loopback address. The port plays no part.
    void serviceAddressMustBeSecure_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://results.example/api/" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/api/" << true;
        QTest::newRow("http localhost") << "http://localhost/api/" << true;
        QTest::newRow("http IPv6 loopback") << "http://[::1]:99/api/" << true;
        QTest::newRow("http elsewhere") << "http://results.example/api/" << false;
        // The host begins with the loopback address but is an ordinary domain name, so comparing
        // only the beginning of the host would wrongly allow it.
        QTest::newRow("http look-alike") << "http://127.0.0.1.example/api/" << false;
        QTest::newRow("http private network") << "http://10.0.0.1/api/" << false;
        // The loopback host alone is not enough; the scheme must also be http or https.
        QTest::newRow("other scheme") << "ftp://127.0.0.1/api/" << false;
    }
    void serviceAddressMustBeSecure()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(TQXWeb::IsAllowedServiceAddress(QUrl(address)), allowed);
    }
};

// The generated main also creates the application object that the timers and sockets of these
// tests need for their event loop.
QTEST_MAIN(SignInTest)
#include "tst_signin.moc"
