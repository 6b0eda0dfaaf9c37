/*
 * Checks the backup upload end to end against the fake storage service: the requests and their
 * order, the retries, and the one message the user reads at the end. Each test builds a
 * StorageCase, which starts the service and points the installation settings at it, then scripts a
 * deviation if it wants one and calls Send. What happened is read from two sides: Paths and
 * Received show what reached the service, and the scripted prompts show what the user was told.
 * The script has to be set before Send, since the service consults it for each request.
 */
#include "platform/InstallSettings.h"
#include "support/StorageUpload.h"
#include "tests/support/FakeStorageService.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"
#include "tests/support/SupportTestSupport.h"

#include <QTcpServer>
#include <QtTest>

// Lets the data tables hold a StorageFault column, which QFETCH reads back through the meta-type
// system.
Q_DECLARE_METATYPE(StorageFault)

namespace {
const QString NotSent = QStringLiteral("The backup was not sent: ");
// The storage settings pointed at the fake, with values that need escaping.
void PointAt(InstallEnvironment& environment, const FakeStorageService& service, const QString& caFile)
{
    // Needs a service that has started, because the address contains its port.
    environment.Set("storageBaseAddress", service.BaseAddress());
    environment.Set("storageHost", "storage.test");
    // The ampersand here and the angle brackets in the password must arrive as &amp;amp;, &amp;lt;
    // and &amp;gt; in the XML bodies.
    environment.Set("storageUser", "support&co");
    environment.Set("storagePassword", "p<w>d");
    environment.Set("storageApplicationId", "123/456_789");
    environment.Set("storageAccessKeyId", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    environment.Set("storagePrivateAccessKey", "k43");
    environment.Set("storageSupportFolder", service.SupportFolder());
    // The client must know the test's CA, or the handshake with the fake fails and no request
    // arrives.
    environment.Set("supportCaFile", caFile);
}

// One upload setup: forms, certificates, a running service, settings and an archive on disk.
// Members are built in the order of their declaration, and the constructor depends on it: dir and
// certificates must exist before service, because Certificates writes the files and fills
// certificates while service is being initialised.
struct StorageCase {
    StorageCase()
        : service(Certificates(dir))
        , started(service.Start())
    {
        PointAt(environment, service, certificates.caFile);
        archivePath = dir.filePath("Ardenta Linux - A&B - 2019-01-22 09-05.zip");
        // 30004 bytes in all, the total that the progress signals are compared with.
        archive = QByteArray("PK\x05\x06", 4) + QByteArray(30000, '\x7f');
        FileTestSupport::WriteBytes(archivePath, archive);
    }
    const TestCertificates& Certificates(const QTemporaryDir& folder)
    {
        // The result is not checked here; if the files are missing, Start finds no local
        // certificate and started becomes false.
        TestCertificates::Make(folder.path(), "storage-", certificates);
        return certificates;
    }
    // Sends the archive and waits for the PUT worker when it started.
    bool Send(StorageUpload& upload)
    {
        // Set by the signal, which is connected before the upload starts so that an early Finished
        // is not missed.
        bool finished = false;
        QObject::connect(&upload, &StorageUpload::Finished, [&] { finished = true; });
        if (!upload.Send(archivePath, "Ardenta Linux - A&B - 2019-01-22 09-05.zip"))
            return false;
        // True means only that the PUT worker started and came to an end, not that the archive was
        // stored: a PUT refused on every attempt gives true as well. False means that the upload
        // stopped before the PUT, or that Finished did not come within 60 seconds.
        return QTest::qWaitFor([&] { return finished; }, 60000);
    }
    QList<QByteArray> Paths() const
    {
        // Method and path joined, such as "PUT /file/F1/data", in order of arrival, so one
        // comparison checks both the sequence and the number of requests.
        QList<QByteArray> paths;
        for (const FakeHttpRequest& r : service.Received())
            paths.append(r.method + ' ' + r.path);
        return paths;
    }

    // Declared first and so destroyed last: the temporary documents root and the scripted prompts
    // outlive the service and the settings.
    FormsFixture forms;
    QTemporaryDir dir;
    TestCertificates certificates;
    FakeStorageService service;
    bool started;
    InstallEnvironment environment;
    QString archivePath;
    QByteArray archive;
};
} // namespace

class StorageUploadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The whole path without faults: authorization yields a refresh token, that yields the access
    // token, that allows the file to be created, and the PUT goes to the file's address.
    void sendsTheThreeRequestsAndTheArchive()
    {
        StorageCase c;
        QVERIFY(c.started);
        StorageUpload upload;
        QList<QPair<qint64, qint64>> progress;
        connect(&upload, &StorageUpload::UploadProgress, [&](qint64 d, qint64 t) {
            progress.append({ d, t });
        });
        QVERIFY(c.Send(upload));
        QCOMPARE(c.forms.prompts.messages, QStringList { "All files uploaded to Ostrega" });
        QCOMPARE(c.Paths(),
            QList<QByteArray>({ "POST /app-authorization", "POST /authorization", "POST /folder/support",
                "PUT /file/F1/data" }));
        const QList<FakeHttpRequest> r = c.service.Received();
        const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
        // The bodies are compared byte for byte, so even the single spaces between elements count.
        QCOMPARE(r[0].body,
            declaration
                + "<appAuthorization> <username>support&amp;co</username> <password>p&lt;w&gt;d</password>"
                  " <application>/sc/123/456_789</application> "
                  "<accessKeyId>ABCDEFGHIJKLMNOPQRSTUVWXYZ</accessKeyId>"
                  " <privateAccessKey>k43</privateAccessKey></appAuthorization>");
        const QByteArray base = c.service.BaseAddress().toUtf8();
        // The refresh token is the whole address from the first answer's Location, not just its
        // last part.
        QCOMPARE(r[1].body,
            declaration
                + "<tokenAuthRequest> <accessKeyId>ABCDEFGHIJKLMNOPQRSTUVWXYZ</accessKeyId>"
                  " <privateAccessKey>k43</privateAccessKey> <refreshToken>"
                + base + "/user/refresh/R1</refreshToken></tokenAuthRequest>");
        QCOMPARE(r[2].body,
            declaration
                + "<file> <displayName>Ardenta Linux - A&amp;B - 2019-01-22 09-05.zip</displayName>"
                  " <mediaType>zip</mediaType></file>");
        // Only the three XML requests are covered; the fourth carries the archive itself.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r[i].Header("Accept"), QByteArray("application/xml"));
            QCOMPARE(r[i].Header("Accept-Charset"), QByteArray("UTF-8"));
            // The two authorization requests are sent as text/xml, the file creation as
            // application/xml.
            QCOMPARE(r[i].Header("Content-Type"), QByteArray(i < 2 ? "text/xml" : "application/xml"));
        }
        // From the file creation on, the access token's Location serves as the Authorization
        // value.
        for (int i = 2; i < 4; ++i) {
            QCOMPARE(r[i].Header("Authorization"), c.service.AccessToken().toUtf8());
            QCOMPARE(r[i].Header("User-Agent"), QByteArray("Ostrega Sulvane"));
            QCOMPARE(r[i].Header("Host"), QByteArray("storage.test"));
        }
        QCOMPARE(r[3].body, c.archive);
        QVERIFY(!progress.isEmpty());
        // Progress has to begin at 0 of 30004 and end with 30004 bytes sent; the steps between
        // depend on the transfer and are not checked.
        QCOMPARE(progress.first(), qMakePair(qint64(0), qint64(c.archive.size())));
        QCOMPARE(progress.last().first, qint64(c.archive.size()));
    }

    void readsTheLocationHeader_data()
    {
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<bool>("twice");
        // Each row changes one thing only, so a failure tells which rule broke: ignoring case, or
        // taking the last header.
        QTest::newRow("lower-case name") << true << false;
        QTest::newRow("two headers: the last") << false << true;
    }
    void readsTheLocationHeader()
    {
        QFETCH(bool, lowerCase);
        QFETCH(bool, twice);
        StorageCase c;
        StorageScript script;
        script.lowerCaseLocation = lowerCase;
        script.twoLocations = twice;
        c.service.Script(script);
        StorageUpload upload;
        QVERIFY(c.Send(upload));
        // With two headers the first one ends in "/wrong". A client that took it would hold that
        // address here and would not reach the PUT either.
        QCOMPARE(upload.accessTokenLocation, c.service.AccessToken());
        QCOMPARE(c.Paths().last(), QByteArray("PUT /file/F1/data"));
        QCOMPARE(c.forms.prompts.messages, QStringList { "All files uploaded to Ostrega" });
    }

    void missingLocationAfterAuthorizationStops()
    {
        StorageCase c;
        StorageScript script;
        // The answer is still 201, so the client has to notice the missing header itself and not
        // rely on the status.
        script.noLocationOnAppAuthorization = true;
        c.service.Script(script);
        StorageUpload upload;
        QVERIFY(!c.Send(upload));
        QCOMPARE(c.forms.prompts.messages,
            QStringList {
                NotSent + "the upload server did not grant access.\n\nError connecting to upload server" });
        // A single entry shows that nothing was asked for without a refresh token.
        QCOMPARE(c.Paths(), QList<QByteArray> { "POST /app-authorization" });
    }

    void failingRequestNamesTheStatus_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("requests");
        // The last column is the place of the failing request in the sequence: a failure at file
        // creation, the third step, leaves three requests and no fourth.
        QTest::newRow("500 on authorization") << QByteArray("/app-authorization") << 500
                                              << "Could not connect to upload server:\n\nHTTP 500" << 1;
        QTest::newRow("401 on the access token")
            << QByteArray("/authorization") << 401 << "Could not connect to upload server:\n\nHTTP 401" << 2;
        QTest::newRow("500 on file creation")
            << QByteArray("/folder/support") << 500 << "Could not write to upload server:\n\nHTTP 500" << 3;
    }
    void failingRequestNamesTheStatus()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QString, prefix);
        QFETCH(int, requests);
        StorageCase c;
        StorageScript script;
        script.failPath = path;
        script.failStatus = status;
        c.service.Script(script);
        StorageUpload upload;
        // None of these rows gets as far as the PUT, so Send reports false.
        QVERIFY(!c.Send(upload));
        // Exactly one message, however far the upload got; a second one would mean that the
        // failure was reported twice.
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        QVERIFY2(c.forms.prompts.messages[0].startsWith(NotSent), qPrintable(c.forms.prompts.messages[0]));
        QVERIFY2(c.forms.prompts.messages[0].contains(prefix), qPrintable(c.forms.prompts.messages[0]));
        QCOMPARE(c.Paths().size(), requests);
    }

    void retriesThePutAtMostThreeTimes_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("puts");
        QTest::addColumn<QString>("message");
        // Two failures leave the third attempt to succeed. Three use up every attempt, so the
        // number of PUTs is 3 in both rows and only the message differs.
        QTest::newRow("two failures") << 2 << 3 << "All files uploaded to Ostrega";
        QTest::newRow("three failures") << 3 << 3
                                        << NotSent
                + "the upload server answered with an error.\n\nCould not upload file to server:\n\nHTTP 503 "
                  "Service Unavailable";
    }
    void retriesThePutAtMostThreeTimes()
    {
        QFETCH(int, failures);
        QFETCH(int, puts);
        QFETCH(QString, message);
        StorageCase c;
        StorageScript script;
        script.putFailures = failures;
        c.service.Script(script);
        StorageUpload upload;
        // True in both rows, as the PUT worker ran; whether it succeeded shows in the message
        // below.
        QVERIFY(c.Send(upload));
        QCOMPARE(c.Paths().count("PUT /file/F1/data"), puts);
        QCOMPARE(c.forms.prompts.messages, QStringList { message });
    }

    // Faults the way they happen on a real line, each after its request arrived whole.
    void transferFaultsEndWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<StorageFault>("fault");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("reason");
        const QString connect = "Could not connect to upload server:\n\n";
        const QString write = "Could not write to upload server:\n\n";
        const QString put = "Could not upload file to server:\n\n";
        const QByteArray data = "/file/F1/data";
        // Here the number counts only the request that goes wrong, not those before it: 1 for a
        // POST, which is not repeated, and 3 for the PUT, which uses all its attempts.
        QTest::newRow("authorization dropped") << QByteArray("/app-authorization") << StorageFault::Drop
                                               << connect << 1 << "closed after the request";
        QTest::newRow("access token never answered")
            << QByteArray("/authorization") << StorageFault::Silent << connect << 1 << "Nothing was received";
        QTest::newRow("file creation cut short")
            << QByteArray("/folder/support") << StorageFault::CutShort << write << 1 << "closed";
        QTest::newRow("file creation stalls in its reply")
            << QByteArray("/folder/support") << StorageFault::StallInReply << write << 1
            << "Nothing was received";
        QTest::newRow("PUT dropped") << data << StorageFault::Drop << put << 3 << "closed after the request";
        QTest::newRow("PUT never answered")
            << data << StorageFault::Silent << put << 3 << "Nothing was received";
        QTest::newRow("PUT reply cut short") << data << StorageFault::CutShort << put << 3 << "closed";
    }
    void transferFaultsEndWithAMessage()
    {
        QFETCH(QByteArray, path);
        QFETCH(StorageFault, fault);
        QFETCH(QString, prefix);
        QFETCH(int, requests);
        QFETCH(QString, reason);
        StorageCase c;
        StorageScript script;
        script.faultPath = path;
        script.fault = fault;
        c.service.Script(script);
        StorageUpload upload;
        // Only a silent peer needs the timeout to run out; elsewhere a short one would also cut off a
        // handshake slowed by a loaded machine, and the request would never arrive whole.
        const bool silent = fault == StorageFault::Silent || fault == StorageFault::StallInReply;
        // The limit applies to each attempt: three silent PUTs take about 6 seconds, and even
        // three at 15000 ms come to 45, below the 60 that Send waits.
        upload.SetRequestTimeout(silent ? 2000 : 15000);
        const bool putStarted = c.Send(upload);
        // Only the rows with the "/data" path fail in the PUT; the others must stop before the
        // worker starts.
        QCOMPARE(putStarted, path.endsWith("/data"));
        // A fault must not leave the upload marked as running.
        QVERIFY(!upload.Busy());
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        QVERIFY2(c.forms.prompts.messages[0].startsWith(NotSent), qPrintable(c.forms.prompts.messages[0]));
        QVERIFY2(c.forms.prompts.messages[0].contains(prefix), qPrintable(c.forms.prompts.messages[0]));
        QVERIFY2(c.forms.prompts.messages[0].contains(reason), qPrintable(c.forms.prompts.messages[0]));
        // Nothing after the failed request, and no request sent more often than our own attempts.
        const QByteArray failed = (putStarted ? "PUT " : "POST ") + path;
        QVERIFY(!c.Paths().isEmpty());
        // Were a dropped request quietly repeated by the network layer, the count would exceed 1
        // or 3; were the upload to go on after the fault, another path would come last.
        QCOMPARE(c.Paths().last(), failed);
        QCOMPARE(c.Paths().count(failed), requests);
    }

    void httpFileLocationIsRefused()
    {
        StorageCase c;
        StorageScript script;
        script.httpFileLocation = true;
        c.service.Script(script);
        StorageUpload upload;
        QVERIFY(!c.Send(upload));
        // The three POSTs went through, but the PUT was not tried: the archive must not go to an
        // address without TLS. The refusal counts as a failure of the file creation, hence "Could
        // not write".
        QCOMPARE(c.Paths().size(), 3);
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        QVERIFY(c.forms.prompts.messages[0].startsWith(NotSent));
        QVERIFY(c.forms.prompts.messages[0].contains("Could not write to upload server:\n\n"));
    }

    // Nothing listens at the address, it is plain http, or it is the built-in one that names no server: the
    // official reads that the backup was not sent and why, in words, before the detail.
    void unusableAddressSaysTheBackupWasNotSent_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("detail");
        const QString connect = QStringLiteral("Could not connect to upload server:\n\n");
        // The %1 is replaced in the test by a port that has just been closed.
        QTest::newRow("closed port")
            << "https://127.0.0.1:%1/api"
            << "the upload server could not be reached; check the internet connection" << connect;
        QTest::newRow("plain http") << "http://127.0.0.1:%1/api"
                                    << "the upload server's address is not a secure (https) address"
                                    << connect;
        // A default-constructed InstallSettings supplies the built-in address, so the row follows
        // if that default changes.
        QTest::newRow("built-in address")
            << InstallSettings().storageBaseAddress << "no upload server is set up for this program"
            << "The installation setting storageBaseAddress is \"" + InstallSettings().storageBaseAddress
                + '"';
    }
    void unusableAddressSaysTheBackupWasNotSent()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        QFETCH(QString, detail);
        StorageCase c;
        QTcpServer closed;
        // Listening for a moment makes the system pick a free port. It is closed again before
        // Send, so a connection to it is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        c.environment.Set(
            "storageBaseAddress", QString(address).replace("%1", QString::number(closed.serverPort())));
        closed.close();
        StorageUpload upload;
        QVERIFY(!c.Send(upload));
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        const QString message = c.forms.prompts.messages[0];
        // Fixes the order of the text: first that the backup was not sent, then the reason in
        // words, then the technical detail.
        QVERIFY2(message.startsWith(NotSent + reason + ".\n\n" + detail), qPrintable(message));
        // The fake is running all the while, so an empty list shows that the client did not fall
        // back to it.
        QCOMPARE(c.Paths().size(), 0);
    }

    void untrustedCertificateFailsBeforeAnythingIsSent()
    {
        StorageCase c;
        TestCertificates other;
        // A second CA in the same folder; its own prefix keeps it from overwriting the files the
        // service uses. Both CAs carry the same name but have different keys, so the check must
        // fail on the signature and not merely on the name.
        QVERIFY(TestCertificates::Make(c.dir.path(), "other-", other));
        c.environment.Set("supportCaFile", other.caFile);
        StorageUpload upload;
        QVERIFY(!c.Send(upload));
        // The handshake fails before any HTTP is exchanged, so neither the user name nor the
        // password has left the client.
        QCOMPARE(c.Paths().size(), 0);
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        QVERIFY(c.forms.prompts.messages[0].startsWith(NotSent));
        QVERIFY(c.forms.prompts.messages[0].contains("Could not connect to upload server:\n\n"));
    }
};

QTEST_MAIN(StorageUploadTest)
#include "tst_storageupload.moc"
