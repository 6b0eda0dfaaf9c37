/*
 * Drives the real support panel through the application's forms: packing an archive on opening,
 * mailing it, closing, reopening and leaving the application. Work goes on after a click returns,
 * so the tests wait in the event loop with qWaitFor and then check the panel, the archive file and
 * the prompts the fixture collected. The two sending tests use a local mail server that holds back
 * its answer, which keeps a send in progress for as long as the test needs it.
 */
#include "app/Forms.h"
#include "model/ui/ActivityIndicator.h"
#include "platform/Clock.h"
#include "support/SupportArchive.h"
#include "support/SupportMail.h"
#include "support/SupportPanel.h"
#include "tests/support/FakeSmtpServer.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"
#include "tests/support/SupportTestSupport.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {
// Fixed start time for the fixtures; the reopening test sets the clock 120 seconds past it.
const QDateTime packedAt(QDate(2019, 1, 22), QTime(9, 5));

TSupportPanel* Panel()
{
    return Events->SupportPanel;
}

// Polls with events running, so timers and sockets of the panel's step can progress; gives false
// when the step still runs after 20 seconds.
bool WaitIdle()
{
    return QTest::qWaitFor([] { return !Panel()->StepRunning(); }, 20000);
}

// A mail server that answers the end of the message only once released, the settings pointed at it.
struct StallingMailServer {
    // A constructor cannot report failure, so started stays false when the certificates cannot be
    // made, and server is then null. Tests must check started before they dereference server. The
    // port is read after Start.
    StallingMailServer()
    {
        if (!TestCertificates::Make(dir.path(), "smtp-", certificates))
            return;
        SmtpScript script;
        script.stallInData = true;
        server = std::make_unique<FakeSmtpServer>(certificates, script);
        started = server->Start();
        environment.Set("smtpHost", "127.0.0.1");
        environment.Set("smtpPort", QString::number(server->Port()));
        environment.Set("supportCaFile", certificates.caFile);
    }
    // Members are destroyed in reverse order: the environment goes first, then the server, and the
    // certificates and their directory last, so the files outlive the server that was given them.
    QTemporaryDir dir;
    TestCertificates certificates;
    std::unique_ptr<FakeSmtpServer> server;
    bool started = false;
    InstallEnvironment environment;
};

void SignIn()
{
    QXData->currentSettings.current_centre = "C";
    QXData->currentSettings.current_user = "U";
    QVERIFY(FileTestSupport::WriteBytes(QXFile->GetUserFolder() + "member_data.dat", QByteArray(5000, 'm')));
}
} // namespace

class SupportPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensUnderItsCoverAndPacks()
    {
        FormsFixture f(packedAt);
        SignIn();
        Events->ButtonBackupClick();
        TSupportPanel* panel = Panel();
        QVERIFY(!panel->LayoutBackup->isHidden());
        QVERIFY(!panel->LayoutBackupProgress->isHidden());
        // The archive is still busy when the click has returned, so packing does not block the
        // caller; the close button has to be on show during that time.
        QVERIFY(panel->archive->Busy());
        QVERIFY(!panel->LayoutBackupClose->isHidden());
        QVERIFY(WaitIdle());
        QVERIFY(panel->LayoutBackupProgress->isHidden());
        QVERIFY(QFile::exists(panel->archive->zipPath));
        // The label's colour follows the box: one colour while the address is empty, another as
        // soon as there is text.
        QVERIFY(panel->LabelEmail->styleSheet().contains("#9e9e9e"));
        panel->EditEmail->setText("a@x.test");
        QVERIFY(panel->LabelEmail->styleSheet().contains("#15639c"));

        // An empty box sends nothing.
        panel->EditEmail->clear();
        panel->LabelEmailClick();
        QVERIFY(!panel->mail->Busy());
        QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join("|")));

        panel->LayoutBackupCloseClick();
        QVERIFY(panel->LayoutBackup->isHidden());
    }

    void failedPackingClosesThePanel()
    {
        FormsFixture f(packedAt);
        SignIn();
        // The packer is replaced before the click because the click starts the packing; returning
        // false stands for a failed compression.
        Panel()->archive->packer = [](const QString&, const QString&, bool) { return false; };
        Events->ButtonBackupClick();
        QVERIFY(WaitIdle());
        // Waited for separately, since the running step may end before the panel is hidden.
        QVERIFY(QTest::qWaitFor([] { return Panel()->LayoutBackup->isHidden(); }, 20000));
        QCOMPARE(f.prompts.messages, QStringList { "Could not compress files" });
    }

    // A mail server that falls silent once the message is in: the send ends by its time-out with the
    // cover gone, or by leaving the application without waiting for the server.
    void stalledSendEnds_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("time-out") << false;
        QTest::newRow("leaving the application") << true;
    }
    void stalledSendEnds()
    {
        QFETCH(bool, leave);
        FormsFixture f(packedAt);
        SignIn();
        StallingMailServer stalling;
        QVERIFY(stalling.started);
        FakeSmtpServer& server = *stalling.server;

        Events->ButtonBackupClick();
        TSupportPanel* panel = Panel();
        QVERIFY(WaitIdle());
        // One second, as the expected text "for 1 s" shows; the 20 second waits leave ample room
        // for it.
        panel->mail->SetInactivityTimeout(1);
        panel->EditEmail->setText("a@x.test");
        panel->LabelEmailClick();
        // Waiting until the server is inside the message makes both rows test a stall after the
        // connection was made, not a failure to connect.
        QVERIFY(QTest::qWaitFor([&] { return server.InData(); }, 20000));
        if (leave) {
            // Destroys the forms in the middle of the send. The row returns right after the prompt
            // check because panel points into what was destroyed.
            DestroyForms();
            QVERIFY(f.prompts.messages.isEmpty());
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return !panel->mail->Busy(); }, 20000));
        QVERIFY(panel->LayoutBackupProgress->isHidden());
        QCOMPARE(f.prompts.messages,
            QStringList {
                "The backup was not sent: the mail server stopped answering.\n\nNothing was received "
                "from the mail server for 1 s" });
    }

    void reopeningDuringASendPacksNothingNew()
    {
        FormsFixture f(packedAt);
        SignIn();
        StallingMailServer stalling;
        QVERIFY(stalling.started);
        FakeSmtpServer& server = *stalling.server;

        Events->ButtonBackupClick();
        TSupportPanel* panel = Panel();
        QVERIFY(WaitIdle());
        const QString path = panel->archive->zipPath;
        // Read now, while the first archive exists: the bytes are compared later with what the
        // mail server received, and by the end of the test the file is gone.
        const QByteArray packed = FileTestSupport::ReadBytes(path);
        panel->EditEmail->setText("a@x.test");
        panel->LabelEmailClick();
        QVERIFY(!panel->LayoutBackupProgress->isHidden());
        QVERIFY(QTest::qWaitFor([&] { return server.InData(); }, 20000));

        panel->LayoutBackupCloseClick();
        QVERIFY(panel->LayoutBackup->isHidden());
        Clock::SetNow(packedAt.addSecs(120));
        Events->ButtonBackupClick();
        QVERIFY(!panel->LayoutBackupProgress->isHidden());
        // The cover is up again, yet the archive is idle and its path unchanged: the file being
        // mailed must not be replaced under the send.
        QVERIFY(!panel->archive->Busy());
        QCOMPARE(panel->archive->zipPath, path);

        // Lets the server answer the end of the message, so the send can succeed and the postponed
        // packing can start.
        server.Release();
        QVERIFY(QTest::qWaitFor([&] { return !panel->mail->Busy(); }, 20000));
        QCOMPARE(f.prompts.messages.value(0), QString("All files emailed to a@x.test"));
        QCOMPARE(UUDecode(server.Messages().value(0)), packed);
        // The reopen's packing follows once the send has ended.
        QVERIFY(WaitIdle());
        QVERIFY(panel->archive->zipPath != path);
        QVERIFY(!QFile::exists(path));
        QVERIFY(QFile::exists(panel->archive->zipPath));
    }

    void leavingTheApplicationDeletesTheArchive()
    {
        FormsFixture f(packedAt);
        SignIn();
        Events->ButtonBackupClick();
        QVERIFY(WaitIdle());
        // Copied before DestroyForms, as the panel and its archive cannot be asked afterwards.
        const QString path = Panel()->archive->zipPath;
        QVERIFY(QFile::exists(path));
        DestroyForms();
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(SupportPanelTest)
#include "tst_supportpanel.moc"
