/*
 * Runs client operations against a scripted local service that drops, cuts, slows, redirects or
 * overfills its replies, and checks what the client then reports. A test signs in, scripts a fault
 * for one path, runs the operation and compares the outcome with the service's request log, the
 * recorded prompts and the upload records. The client, its data and its settings are reached
 * through the globals QXWeb, QXData and QXFile, so the fixture has to exist before they are used.
 * A fault must be scripted before the operation that is meant to meet it.
 */
#include "model/DataForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/UploadTestSupport.h"

#include <QtTest>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
const QString NoInternet = QStringLiteral("No internet connection available, running offline for now");
const QString AnswerLost = QStringLiteral("The connection was lost before Brevanta answered");
const QString UploadPath = QStringLiteral("events/posteventresult/");
const QString SignInPath = QStringLiteral("user/getusereventaccess/");
const QString UsagePath = QStringLiteral("hardwareinfo/posthardwareinfo/");

struct SignedIn : ServiceFixture {
    SignedIn()
    {
        // The call stands outside the assertion because Q_ASSERT expands to nothing in a release
        // build, and the sign-in would vanish with it.
        const bool signedIn = SignInAsOfficial();
        Q_ASSERT(signedIn);
        Q_UNUSED(signedIn);
    }
};

enum Operation { Upload, SignIn, UsageRecord, DayEvents, EventTypes, Members };

// Runs one client operation; true when it succeeded.
bool Run(Operation operation, UploadRecords& records)
{
    switch (operation) {
    case Upload:
        return QXWeb->UploadResults(records.list, false);
    case SignIn:
        // Only srSignedIn counts as success, so a refusal and a failed request both come back as
        // false.
        return QXWeb->SignIn("official", ServiceFixture::OfficialPassword) == srSignedIn;
    case UsageRecord: {
        // The record is built from the current date in the settings, and this smart pointer keeps
        // it alive until the post has returned.
        const auto record = TQXWeb::NewDailyHardwareInfo(QXData->currentSettings.current_date);
        return QXWeb->PostHardwareInfo(record.get());
    }
    case DayEvents:
        return QXWeb->DownloadSeasonEvents(QXData->currentSettings.current_date);
    case EventTypes:
        return QXWeb->DownloadEventTypes(nullptr);
    case Members:
        return QXWeb->DownloadMembers(nullptr);
    }
    // Reached only with a value outside the enum, which is possible because the data tables carry
    // operations as plain ints.
    return false;
}

QString PathOf(Operation operation)
{
    switch (operation) {
    case Upload:
        return UploadPath;
    case SignIn:
        return SignInPath;
    case UsageRecord:
        return UsagePath;
    case DayEvents:
        return QStringLiteral("events/geteventsforcentre/");
    case EventTypes:
        return QStringLiteral("eventtype/");
    case Members:
        return QStringLiteral("memberlist/");
    }
    return {};
}

// Counts the renames onto one file of a folder: each is one whole save.
class SaveCounter {
public:
    SaveCounter(const QString& folder, const QByteArray& name)
        : fd(inotify_init1(IN_NONBLOCK))
        , name(name)
    {
        // Only events after this call are reported, so the counter must be created before the save
        // it is to count. A file written under a temporary name and renamed onto the target counts
        // once: closing the temporary file carries another name. A direct write to the target
        // counts too, when it is closed.
        inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~SaveCounter() { close(fd); }
    // Drains the waiting events into a running total, so a second call returns all saves since
    // construction, not just the new ones.
    int Saves()
    {
        // The kernel hands over whole events only. One takes at most 16 bytes of header and 256 of
        // name, so 8192 bytes hold at least 30, and the alignment allows the cast below.
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        // The descriptor is non-blocking, so an empty queue makes read return -1 and ends the loop
        // instead of hanging the test.
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // An event without a name has a length of 0 and no text to compare. The name is
                // zero-terminated, so padding after it does not disturb the comparison.
                if (event->len && name == event->name)
                    ++saves;
                // The length includes the padding: "settings.dat" with its terminator is 13 bytes,
                // padded to 16, so the next event starts 32 bytes further on.
                p += sizeof(inotify_event) + event->len;
            }
        return saves;
    }

private:
    int fd;
    QByteArray name;
    int saves = 0;
};
} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot of the same name
// ending in _data. The fixture is a local of the test body, so every row starts with a new one.
class ServiceFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The service read the whole request and the connection dropped: the post is not sent again.
    void postIsSentAtMostOnce_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("shown");
        QTest::newRow("result upload") << int(Upload) << AnswerLost;
        QTest::newRow("sign-in") << int(SignIn) << NoInternet;
        // The empty text means that a lost usage record must fail without any prompt.
        QTest::newRow("usage record") << int(UsageRecord) << QString();
    }
    void postIsSentAtMostOnce()
    {
        QFETCH(int, operation);
        QFETCH(QString, shown);
        SignedIn f;
        // The usage record made in Run takes its date from here.
        QXData->currentSettings.current_date = ServiceFixture::DefaultNow();
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        const QString path = PathOf(Operation(operation));
        SampleFault drop;
        drop.path = path;
        drop.dropConnection = true;
        // The fault stays in force for repeated requests, so a resent post would be dropped as
        // well and show up as a second entry in the log.
        drop.times = -1;
        f.service.Script(drop);

        QVERIFY(!Run(Operation(operation), r));

        // Exactly one also rules out a post that was never sent. The sign-in row can hold only if
        // the fixture's own sign-in leaves no entry in this log.
        QCOMPARE(f.service.ReceivedFor(path).size(), 1);
        QCOMPARE(f.prompts.messages.size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty())
            QVERIFY2(f.prompts.messages[0].startsWith(shown), qPrintable(f.prompts.messages[0]));
        QVERIFY(!r.Result(0).uploaded);
        QVERIFY(!QXWeb->IsBusy());
    }

    // A reply shorter than it announced is a failed request, never an empty or a whole one.
    void replyCutShortFails_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("shown");
        QTest::newRow("result upload") << int(Upload) << AnswerLost;
        QTest::newRow("sign-in") << int(SignIn) << NoInternet;
        QTest::newRow("day's events") << int(DayEvents) << NoInternet;
    }
    void replyCutShortFails()
    {
        QFETCH(int, operation);
        QFETCH(QString, shown);
        SignedIn f;
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        const QString path = PathOf(Operation(operation));
        SampleFault cut;
        cut.path = path;
        cut.cutReply = true;
        cut.body = SampleFault::Body::Text;
        // The text names the very member and entry of the record added above. A client that
        // accepted the cut reply could therefore mark the record as uploaded, which the check
        // after the run would catch.
        cut.text = QByteArray("[{\"memberGuid\": \"") + StrangerGuid(1).toUtf8()
            + "\", \"eventResultGuid\": \"" + EntryGuid(1).toUtf8() + "\"}]";
        cut.times = -1; // a GET may be tried again by the network layer
        f.service.Script(cut);

        QVERIFY(!Run(Operation(operation), r));

        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY2(f.prompts.messages[0].startsWith(shown), qPrintable(f.prompts.messages[0]));
        QVERIFY(!r.Result(0).uploaded);
        // Replies come uncompressed, so their length tells whether they are whole.
        const QList<ReceivedRequest> received = f.service.ReceivedFor(path);
        QVERIFY(!received.isEmpty());
        QCOMPARE(received[0].headers.value("accept-encoding"), QByteArray("identity"));
    }

    // The time-out is for a transfer that stands still, not for one that takes long.
    void slowButMovingTransferIsNotCut()
    {
        SignedIn f;
        SampleFault drip;
        drip.path = PathOf(EventTypes);
        drip.dripMs = 300;
        f.service.Script(drip);
        QXWeb->SetRequestTimeout(1000);
        QElapsedTimer took;
        took.start();
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        // The gaps of 300 ms stay below the time-out of 1000 ms, while the whole transfer takes at
        // least twice that time-out. A limit on the total time would have failed the download.
        QVERIFY(took.elapsed() >= 2000);
        QVERIFY(QXData->eventList.Count() > 0);
        QCOMPARE(f.prompts.messages, QStringList());
    }

    // The password and the results go to the service's own server only.
    void redirectToAnotherServerIsNotFollowed_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("sign-in") << int(SignIn);
        QTest::newRow("result upload") << int(Upload);
        QTest::newRow("event types") << int(EventTypes);
    }
    void redirectToAnotherServerIsNotFollowed()
    {
        QFETCH(int, operation);
        SignedIn f;
        // A second running service makes a followed redirect visible as a received request; with
        // nothing listening there, it would look like any failed connection.
        SampleService other;
        QVERIFY(other.Start());
        UploadRecords r;
        r.Add(StrangerGuid(1), EntryGuid(1));
        const QString path = PathOf(Operation(operation));
        SampleFault away;
        away.path = path;
        away.redirectTo = (other.BaseAddress() + path).toUtf8();
        f.service.Script(away);

        QVERIFY(!Run(Operation(operation), r));

        QCOMPARE(other.Received().size(), 0);
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY2(
            f.prompts.messages[0].startsWith("Unknown connection error"), qPrintable(f.prompts.messages[0]));
    }

    void redirectOnTheSameServerIsFollowed()
    {
        SignedIn f;
        // The event-type request sent to itself again, then answered normally.
        SampleFault self;
        // The repeat count keeps its default here. With the -1 used for dropped connections, the
        // redirected request would be redirected again and the download could not succeed.
        self.path = PathOf(EventTypes);
        self.redirectTo = (f.service.BaseAddress() + "eventtype/getalleventtypes/").toUtf8();
        f.service.Script(self);
        QVERIFY(QXWeb->DownloadEventTypes(nullptr));
        // At least the first request and the redirected one: the network layer may send a GET again when
        // the service closes a kept connection under it (never a POST, see above).
        QVERIFY(f.service.ReceivedFor(PathOf(EventTypes)).size() >= 2);
    }

    void replyAboveTheLimitFails()
    {
        SignedIn f;
        QXWeb->SetReplyLimit(2000);
        QVERIFY(!QXWeb->DownloadMembers(nullptr));
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY2(f.prompts.messages[0].contains("larger than"), qPrintable(f.prompts.messages[0]));
        // The same download succeeds once the default limit is back, which shows that the limit
        // alone caused the failure and that the client recovers from it.
        QXWeb->SetReplyLimit(TQXWeb::DefaultReplyLimit);
        QVERIFY(QXWeb->DownloadMembers(nullptr));
    }

    // 2,000 user objects once meant 2,000 saves of the settings file.
    void signInSavesTheSettingsOnce()
    {
        ServiceFixture f;
        QByteArray reply = "[";
        // The comma goes before every object but the first, so the reply is a valid array of 200
        // user objects.
        for (int i = 0; i < 200; ++i)
            reply += QByteArray(i ? "," : "")
                + "{\"username\": \"official\", \"centreName\": \"North\", \"centreGuid\": \"c-1\", "
                  "\"AccessLevel\": "
                  "\"MobileUser\"}";
        reply += "]";
        SampleFault many;
        many.path = SignInPath;
        many.body = SampleFault::Body::Text;
        many.text = reply;
        f.service.Script(many);
        // This save comes before the counter exists and so is not counted; the single save
        // expected below belongs to the sign-in.
        QVERIFY(QXFile->SaveSettings());
        SaveCounter counter(QXFile->GetDataFolder(), "settings.dat");
        QCOMPARE(QXWeb->SignIn("official", ServiceFixture::OfficialPassword), srSignedIn);
        QCOMPARE(counter.Saves(), 1);
        // The centre from the reply shows that the objects were really processed, so the low count
        // does not come from a skipped reply.
        QCOMPARE(QXData->currentSettings.current_centre, QString("North"));
    }

    // An operation's progress target is its own: the next operation never writes to it.
    void progressEndsWithItsOperation()
    {
        SignedIn f;
        RecordingProgress first;
        QVERIFY(QXWeb->DownloadEventTypes(&first));
        // The target is a local of this test, so a pointer kept after the operation would dangle
        // once the test returns.
        QCOMPARE(QXWeb->progress, nullptr);
        qsizetype shown = first.texts.size();
        UploadRecords r;
        QVERIFY(Run(UsageRecord, r));
        QCOMPARE(first.texts.size(), shown);
        QCOMPARE(QXWeb->SignInWithProgress("official", ServiceFixture::OfficialPassword, false, &first),
            srSignedIn);
        QCOMPARE(QXWeb->progress, nullptr);
        // The sign-in may add texts of its own, so the count is taken again before the next
        // operation is checked against it.
        shown = first.texts.size();
        QVERIFY(Run(UsageRecord, r));
        QCOMPARE(first.texts.size(), shown);
    }
};

// The macro supplies main. The moc output is included below because a class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_MAIN(ServiceFaultsTest)
#include "tst_servicefaults.moc"
