/*
 * Tests SupportMail against a FakeSmtpServer on the local machine. MailCase starts the server,
 * points the install environment at it and writes an archive to attach; an SmtpScript decides how
 * the server behaves or fails. MailCase::Send then runs one mail until Finished. The outcome is
 * read from both ends: the prompts show what the user was told, while the server's transcript,
 * credentials and messages show what was really sent. The header test builds a message directly
 * and needs no server.
 */
#include "platform/InstallSettings.h"
#include "support/SupportMail.h"
#include "tests/support/FakeSmtpServer.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"
#include "tests/support/SupportTestSupport.h"

#include <QTcpServer>
#include <QtTest>

// Lets a test table hold an SmtpScript: Qt Test keeps its column values by meta type.
Q_DECLARE_METATYPE(SmtpScript)

namespace {
// One complete setup for a send. Members are destroyed in reverse order, so the server goes before
// the folder with its certificate files.
struct MailCase {
    // The default size fits the stuffing case: 104 is 45 + 45 + 14, and uuencode writes a line's
    // length as the character 32 + 14 = 46, which is ".".
    explicit MailCase(const SmtpScript& script = {}, bool otherCa = false, qsizetype archiveSize = 104)
    {
        TestCertificates::Make(dir.path(), "smtp-", certificates);
        TestCertificates::Make(dir.path(), "other-", other);
        server = std::make_unique<FakeSmtpServer>(certificates, script);
        started = server->Start();
        environment.Set("smtpHost", "127.0.0.1");
        // The port is known only once the server has started, so the environment is filled in
        // after Start.
        environment.Set("smtpPort", QString::number(server->Port()));
        environment.Set("mailUser", "support-account");
        environment.Set("mailPassword", "s3cret");
        environment.Set("mailSender", "support@maker.test");
        // With otherCa the client trusts a CA that did not issue the server's certificate, so
        // checking the certificate has to fail.
        environment.Set("supportCaFile", otherCa ? other.caFile : certificates.caFile);
        // 45 + 45 + 14 bytes: the last uuencoded line starts with ".", which SMTP must stuff.
        archive = QByteArray(archiveSize, '\0');
        // Steps of 37 wrap at 256 (0, 37, ... 222, 3), so no value repeats within 104 bytes and
        // lost or swapped bytes show up. At 24 MB the largest product is about 931 million, which
        // still fits an int.
        for (int i = 0; i < archive.size(); ++i)
            archive[i] = char(i * 37);
        zipPath = dir.filePath("Ardenta Linux - C - 2019-01-22 09-05.zip");
        FileTestSupport::WriteBytes(zipPath, archive);
    }
    // True means the mail was accepted and came to an end, successful or not; the prompts tell
    // which. A refused address makes mail.Send return false, and the wait is skipped.
    bool Send(SupportMail& mail, const QString& typed)
    {
        bool finished = false;
        // Connected before the send begins, so that an early end is not missed.
        QObject::connect(&mail, &SupportMail::Finished, [&] { finished = true; });
        // Long enough for the 24 MB message, encoded and pushed until the peer's buffers are full, on a
        // machine busy with other tests.
        return mail.Send(typed, zipPath, "C") && QTest::qWaitFor([&] { return finished; }, 120000);
    }

    FormsFixture forms;
    QTemporaryDir dir;
    TestCertificates certificates;
    TestCertificates other;
    std::unique_ptr<FakeSmtpServer> server;
    bool started = false;
    InstallEnvironment environment;
    QByteArray archive;
    QString zipPath;
};
} // namespace

class SupportMailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row lets the server offer a single mechanism, which forces the client to use that one.
    void sendsTheArchiveOverStartTls_data()
    {
        QTest::addColumn<QByteArray>("mechanisms");
        QTest::addColumn<QString>("auth");
        QTest::newRow("PLAIN") << QByteArray("PLAIN") << "AUTH PLAIN";
        QTest::newRow("LOGIN") << QByteArray("LOGIN") << "AUTH LOGIN";
    }
    void sendsTheArchiveOverStartTls()
    {
        QFETCH(QByteArray, mechanisms);
        QFETCH(QString, auth);
        SmtpScript script;
        script.authMechanisms = mechanisms;
        MailCase c(script);
        QVERIFY(c.started);
        SupportMail mail;
        QList<qint64> progress;
        connect(&mail, &SupportMail::WorkProgress, [&](qint64 done, qint64) { progress.append(done); });
        QVERIFY(c.Send(mail, "a@x.test, b@x.test"));
        QCOMPARE(c.forms.prompts.messages, QStringList { "All files emailed to a@x.test, b@x.test" });
        QStringList transcript = c.server->Transcript();
        // The name after EHLO depends on the machine, so only the command is kept for the
        // comparison.
        for (QString& line : transcript)
            if (line.startsWith("EHLO"))
                line = "EHLO";
        // The second EHLO is required: what the server announced before TLS no longer counts once
        // the connection is encrypted. Login and addresses follow only after that, with one RCPT
        // for each address typed.
        QCOMPARE(transcript,
            QStringList({ "EHLO", "STARTTLS", "EHLO", auth, "MAIL FROM:<support@maker.test>",
                "RCPT TO:<a@x.test>", "RCPT TO:<b@x.test>", "DATA", "QUIT" }));
        QVERIFY(c.server->Credentials().contains("support-account"));
        QVERIFY(c.server->Credentials().contains("s3cret"));
        QCOMPARE(c.server->Messages().size(), 1);
        const QByteArray message = c.server->Messages().first();
        QVERIFY(message.contains("\r\nSubject: Backup of C's files\r\n"));
        QVERIFY(message.contains("\r\nTo: a@x.test, b@x.test\r\n"));
        QVERIFY(message.startsWith("From: support@maker.test\r\n"));
        QVERIFY(message.contains("\r\n\r\nBackup of C's files\r\n"));
        QVERIFY(message.contains("\r\nbegin 644 Ardenta Linux - C - 2019-01-22 09-05.zip\r\n"));
        QVERIFY(message.contains("\r\n.")); // a line that was stuffed on the way
        // Decoding the received text must give the archive byte for byte, which covers the
        // uuencoding and the stuffed line together.
        QCOMPARE(UUDecode(message), c.archive);
        QVERIFY(!progress.isEmpty());
    }

    // Without STARTTLS, or with a certificate the client cannot verify, the send has to stop
    // before login.
    void refusesAnUnsafeConnection_data()
    {
        QTest::addColumn<bool>("startTls");
        QTest::addColumn<bool>("otherCa");
        QTest::newRow("no STARTTLS") << false << false;
        QTest::newRow("certificate of another CA") << true << true;
    }
    void refusesAnUnsafeConnection()
    {
        QFETCH(bool, startTls);
        QFETCH(bool, otherCa);
        SmtpScript script;
        script.offerStartTls = startTls;
        MailCase c(script, otherCa);
        SupportMail mail;
        QVERIFY(c.Send(mail, "a@x.test"));
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        QVERIFY(!c.forms.prompts.messages[0].startsWith("All files emailed"));
        // Neither login nor sender may have reached the server. The error shown to the user would
        // not prove this, as it could also appear after the password had gone out.
        for (const QString& line : c.server->Transcript())
            QVERIFY2(!line.startsWith("AUTH") && !line.startsWith("MAIL"), qPrintable(line));
        QVERIFY(c.server->Credentials().isEmpty());
    }

    void serverRefusalsShowTheError_data()
    {
        QTest::addColumn<bool>("rejectLogin");
        QTest::addColumn<QByteArray>("rejectRecipient");
        QTest::addColumn<bool>("drop");
        QTest::newRow("535") << true << QByteArray() << false;
        // The first recipient is accepted and the second refused. The whole mail must then fail,
        // so the server ends up with no message for either.
        QTest::newRow("550 on RCPT") << false << QByteArray("b@x.test") << false;
        QTest::newRow("dropped in DATA") << false << QByteArray() << true;
    }
    void serverRefusalsShowTheError()
    {
        QFETCH(bool, rejectLogin);
        QFETCH(QByteArray, rejectRecipient);
        QFETCH(bool, drop);
        SmtpScript script;
        script.rejectLogin = rejectLogin;
        script.rejectRecipient = rejectRecipient;
        script.dropInData = drop;
        MailCase c(script);
        SupportMail mail;
        // No blank after the comma here, unlike the successful case; both ways of typing a list
        // are accepted.
        QVERIFY(c.Send(mail, "a@x.test,b@x.test"));
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        QVERIFY(!c.forms.prompts.messages[0].isEmpty());
        QVERIFY(!c.forms.prompts.messages[0].startsWith("All files emailed"));
        QVERIFY(c.server->Messages().isEmpty());
    }

    // The server fails once the send is under way; the panel must hear of it, and never as a success.
    void failuresDuringTheSendEndWithTheirMessage_data()
    {
        QTest::addColumn<SmtpScript>("script");
        QTest::addColumn<qsizetype>("archiveSize");
        QTest::addColumn<QString>("reason");
        // The "1 s" matches the timeout the test sets below; change both together.
        const QString silence = "Nothing was received from the mail server for 1 s";
        SmtpScript dropped;
        dropped.dropAfterData = true;
        SmtpScript cut;
        cut.cutReplyAfterData = true;
        SmtpScript silent;
        silent.stallInData = true;
        SmtpScript stopsReading;
        stopsReading.stopReadingInData = true;
        // The two rows that break the connection give no reason, so for them only the opening
        // words of the message are checked.
        QTest::newRow("dropped after the message arrived") << dropped << qsizetype(104) << QString();
        QTest::newRow("final answer cut short") << cut << qsizetype(104) << QString();
        QTest::newRow("final answer never comes") << silent << qsizetype(104) << silence;
        // More than the connection's buffers hold, so the send stands still part-way.
        QTest::newRow("stops reading mid-message") << stopsReading << qsizetype(24 * 1024 * 1024) << silence;
    }
    void failuresDuringTheSendEndWithTheirMessage()
    {
        QFETCH(SmtpScript, script);
        // 24 MB grows to about 35 MB on the way, since uuencode turns 45 bytes into 61 characters
        // and a line end.
        QFETCH(qsizetype, archiveSize);
        QFETCH(QString, reason);
        MailCase c(script, false, archiveSize);
        QVERIFY(c.started);
        SupportMail mail;
        // In seconds. A short limit keeps the two rows with a silent server from holding up the
        // test run.
        mail.SetInactivityTimeout(1);
        QVERIFY(c.Send(mail, "a@x.test"));
        // After a failure the object must be idle again, not stuck in the send that broke off.
        QVERIFY(!mail.Busy());
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        QVERIFY(!c.forms.prompts.messages[0].isEmpty());
        QVERIFY2(!c.forms.prompts.messages[0].startsWith("All files emailed"),
            qPrintable(c.forms.prompts.messages[0]));
        QVERIFY2(c.forms.prompts.messages[0].startsWith("The backup was not sent: "),
            qPrintable(c.forms.prompts.messages[0]));
        QVERIFY2(c.forms.prompts.messages[0].contains(reason), qPrintable(c.forms.prompts.messages[0]));
    }

    // No mail server set up, or none listening where it is set: the official reads that the backup was not
    // sent and why, in words, before the detail.
    void missingMailServerSaysTheBackupWasNotSent_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing listens") << "127.0.0.1"
                                         << "the mail server could not be reached.\n\n";
        // Names under .invalid are reserved and never resolve. The placeholder must be reported as
        // a missing setup, like the empty host, and not as a server that could not be reached.
        QTest::newRow("the built-in placeholder") << "smtp.invalid"
                                                  << "no mail server is set up for this program.\n\n";
        QTest::newRow("no mail server set up") << ""
                                               << "no mail server is set up for this program.\n\n";
    }
    void missingMailServerSaysTheBackupWasNotSent()
    {
        QFETCH(QString, host);
        QFETCH(QString, reason);
        MailCase c;
        // Listening for a moment makes the system pick a free port; once closed, a connection to
        // it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close, because serverPort() gives 0 when the socket is not listening.
        c.environment.Set("smtpPort", QString::number(closed.serverPort()));
        closed.close();
        c.environment.Set("smtpHost", host);
        SupportMail mail;
        QVERIFY(c.Send(mail, "a@x.test"));
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        const QString message = c.forms.prompts.messages[0];
        QVERIFY2(message.startsWith("The backup was not sent: " + reason), qPrintable(message));
        // Longer than the opening alone, so some detail must follow the blank line.
        QVERIFY(message.size() > QString("The backup was not sent: " + reason).size());
    }

    void refusesAnAddressThatIsNotPlain_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("blank") << "a b@x.test";
        // Passed on as typed, the line break would end the RCPT command and let the rest go out as
        // a command of its own.
        QTest::newRow("line break") << "a@x.test\r\nRCPT TO:<c@y.test>";
        QTest::newRow("angle bracket") << "a@x.test>";
        // Splitting at the comma leaves an empty second address, which is refused instead of being
        // skipped.
        QTest::newRow("empty part") << "a@x.test,";
    }
    void refusesAnAddressThatIsNotPlain()
    {
        QFETCH(QString, typed);
        MailCase c;
        SupportMail mail;
        // Calls mail.Send directly, because the refusal is its immediate return value and there is
        // no run to wait for.
        QVERIFY(!mail.Send(typed, c.zipPath, "C"));
        QVERIFY(!mail.Busy());
        QCOMPARE(c.forms.prompts.messages.size(), 1);
        QVERIFY(c.forms.prompts.messages[0].startsWith("Not an e-mail address: "));
        // The check comes before any command is sent, so the valid part of a list is not used
        // either.
        QVERIFY(c.server->Transcript().isEmpty());
    }

    void headerTextStaysOnItsLine()
    {
        // The centre's name goes into the subject. Its line break must not start a new header, and
        // its "ü" calls for an encoded word, here in base64.
        const QByteArray message = SupportMail::Message("s@m.test", { "a@x.test" },
            "Zürich\r\nBcc: e@vil.test", "f.zip", "x", QDateTime(QDate(2019, 1, 22), QTime(9, 5), Qt::UTC));
        // Only the part before the first blank line is searched, because the body may repeat the
        // centre's name.
        const QByteArray headers = message.left(message.indexOf("\r\n\r\n"));
        QVERIFY(!headers.contains("\r\nBcc:"));
        QVERIFY(headers.contains("\r\nSubject: =?UTF-8?B?"));
        // A UTC time gives the offset +0000, and day and month are the English short forms that
        // mail headers require.
        QVERIFY(headers.contains("\r\nDate: Tue, 22 Jan 2019 09:05:00 +0000\r\n"));
        QVERIFY(headers.contains("\r\nMessage-ID: <"));
    }
};

QTEST_MAIN(SupportMailTest)
#include "tst_supportmail.moc"
