/*
 * Drives the real events screen through showing, its start-up step, losing access, signing out and
 * being restored, and checks the state it leaves behind. Each test first creates a fixture and
 * then works on the shared screen and data objects, signing in before the show where the step
 * needs a user. Showing the screen starts a short timer, and a helper carries out the step behind
 * it, so the tests can look at the screen before and after. Where a service is involved, the
 * requests it received are evidence as much as the widgets are.
 */
#include "app/Forms.h"
#include "events/ChangeDatePanel.h"
#include "events/EventMenu.h"
#include "events/EventSummary.h"
#include "events/KeyboardCover.h"
#include "events/ManualNominationsPanel.h"
#include "events/ProgressOverlay.h"
#include "model/ui/ActivityIndicator.h"
#include "platform/Clock.h"
#include "platform/InstallSettings.h"
#include "tests/support/EventsTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

using EventsTestSupport::SignInAsTheLoginScreenDoes;

namespace {
// The show has to arm the timer before the step is run, otherwise the step would pass without the
// screen having asked for it. A failed check returns from this helper alone: the test is marked as
// failed, but its caller goes on.
void ShowAndRunTheStartUpStep()
{
    Events->show();
    QVERIFY(Events->TimerInit->isActive());
    QVERIFY(EventsTestSupport::RunStartUpStep());
}
} // namespace

class EventFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layersStackInTheirOrderAndTimersKeepTheirIntervals()
    {
        FormsFixture f;
        const QObjectList& children = Events->children();
        // Child widgets are drawn in the order of this list, the later ones on top, so an index
        // stands for a height in the stack. A widget that is not a direct child gives -1.
        const auto at = [&](QWidget* w) { return children.indexOf(w); };
        QVERIFY(at(Events->ImageBG) < at(Events->LayoutPage));
        QList<QWidget*> raised { Events->LayoutNoEvents, Events->LayoutMenuPage, Events->LayoutChangeDate,
            Events->LayoutProgress, Events->LayoutDisableSelectEvents, Events->LayoutUploadStatus,
            Events->LayoutBackup, Events->LayoutManualNominations };
        // Comparing each layer with the one before it is enough to fix the order of the whole
        // chain.
        for (int i = 1; i < raised.size(); ++i)
            QVERIFY2(at(raised[i - 1]) < at(raised[i]), qPrintable(raised[i]->objectName()));
        QVERIFY(at(Events->LayoutSummary) < at(Events->LayoutNoEvents));
        QCOMPARE(Events->windowTitle(), QString("Events"));
        QCOMPARE(Events->TimerInit->interval(), 50);
        QVERIFY(!Events->TimerInit->isActive());
        QCOMPARE(Events->TimerDownload->interval(), 250);
        QVERIFY(Events->TimerDownload->isActive());
        QCOMPARE(Events->TimerMakeSureSummaryIsVisible->interval(), 100);
        QVERIFY(Events->Startup().firstShow);
        // The form has not been shown, so isVisible would be false for every child. isHidden tells
        // whether the layer itself was hidden, and progress must be ready to appear with the first
        // show.
        QVERIFY(!Events->LayoutProgress->isHidden());
        QVERIFY(Events->LayoutNoEvents->isHidden());
    }

    void firstShowDownloadsAndBuildsTheDaysViews()
    {
        ServiceFixture f;
        SignInAsTheLoginScreenDoes(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        // A date left three days back, so that the label can show today only if the first show
        // sets the date anew.
        QXData->currentSettings.current_date = Clock::Now().addDays(-3);
        ShowAndRunTheStartUpStep();
        QCOMPARE(
            Events->LabelDate->text(), QLocale::system().toString(Clock::Now().date(), QLocale::ShortFormat));
        QCOMPARE(
            Events->LayoutMenuPage->LabelMembersLoaded->text(), QString::number(QXData->memberList.Count()));
        // Without this the label check above would also hold for "0" against an empty list.
        QVERIFY(QXData->memberList.Count() > 0);
        QCOMPARE(Events->LayoutMenuPage->LabelEventsLoaded->text(),
            QString::number(QXData->eventGuidList.Count()));
        QVERIFY(Events->LayoutProgress->isHidden());
        QVERIFY(QXData->eventGuidList.Count() > 0);
        QCOMPARE(Events->ListBox->count(), QXData->eventGuidList.Count());
        QVERIFY(!Events->GroupSections().isEmpty());
        QVERIFY(Events->LayoutNoEvents->isHidden());
        QCOMPARE(f.service.ReceivedFor("hardwareinfo/").size(), 1);
    }

    void stagingLabelNamesTheStagingService_data()
    {
        QTest::addColumn<bool>("staging");
        QTest::newRow("production") << false;
        QTest::newRow("staging") << true;
    }
    void stagingLabelNamesTheStagingService()
    {
        QFETCH(bool, staging);
        ServiceFixture f;
        // The staging address is made equal to that of the service in use, or left empty for
        // production. It has to be set before the reload, and the reload has to precede the show
        // that decides about the label.
        qputenv("ARDENTA_STAGINGSERVICEADDRESS", staging ? f.service.BaseAddress().toUtf8() : QByteArray());
        InstallSettings::Reload();
        Events->show();
        // Removed before the check, because a failing QCOMPARE leaves the function at once and
        // would hand the variable on to later tests.
        qunsetenv("ARDENTA_STAGINGSERVICEADDRESS");
        QCOMPARE(!Events->LayoutMenuPage->LabelStaging->isHidden(), staging);
    }

    void accessLostReturnsToLoginAndTheNextSignInLoadsAgain()
    {
        ServiceFixture f;
        SignInAsTheLoginScreenDoes(f, QStringLiteral("spectator"), QStringLiteral("stands"));
        // The step counts as run here too, although this user is turned away; its success does not
        // mean that access was given.
        ShowAndRunTheStartUpStep();
        QCOMPARE(f.prompts.messages,
            QStringList({ "User spectator does not have access to Kelvaro results entry." }));
        QVERIFY(Main->isVisible());
        QVERIFY(!Events->isVisible());
        QVERIFY(QXData->currentSettings.current_user.isEmpty());
        // Still set after the refusal, so the next show loads everything as a first one. After the
        // official's step at the end of the test it is cleared.
        QVERIFY(Events->Startup().firstShow);
        QVERIFY(f.service.ReceivedFor("hardwareinfo/").isEmpty());

        // The next official signs in on the login screen, which shows the events screen again.
        f.prompts.Clear();
        SignInAsTheLoginScreenDoes(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        Main->hide();
        ShowAndRunTheStartUpStep();
        QVERIFY(f.prompts.messages.isEmpty());
        QCOMPARE(f.service.ReceivedFor("eventtype/").size(), 1);
        QCOMPARE(f.service.ReceivedFor("memberlist/").size(), 1);
        QCOMPARE(f.service.ReceivedFor("hardwareinfo/").size(), 1);
        QVERIFY(!QXData->memberList.IsEmpty());
        QVERIFY(!Events->Startup().firstShow);
    }

    void showForASummaryRunsNoStepAndKeepsRequests()
    {
        FormsFixture f;
        Events->Startup().pendingRequests.refreshPBsRequested = true;
        // The flag holds for one show. The second show below, with nothing set in between, starts
        // the timer and drops the pending request.
        Events->Startup().shownForSummary = true;
        Events->show();
        QVERIFY(!Events->TimerInit->isActive());
        QVERIFY(Events->Startup().pendingRequests.refreshPBsRequested);
        Events->hide();
        Events->show();
        QVERIFY(Events->TimerInit->isActive());
        QVERIFY(!Events->Startup().pendingRequests.Any());
    }

    void minimisedAndRestoredRunsNoNewStep()
    {
        FormsFixture f;
        Events->show();
        // Stopped by hand, so a timer found active at the end can only have been started by
        // minimising or restoring.
        Events->TimerInit->stop();
        Events->showMinimized();
        Events->showNormal();
        QVERIFY(!Events->TimerInit->isActive());
    }

    void signOutMidWalkWritesNothingForTheNextUser()
    {
        ServiceFixture f;
        SignInAsTheLoginScreenDoes(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        // Each portrait answer is held back by 300 ms, which keeps the walk busy long enough for
        // the sign-out to fall in the middle of it. Two members leave a second portrait
        // outstanding when the first request arrives.
        SampleFault slow;
        slow.path = QStringLiteral("portraits/");
        slow.delayMs = 300;
        slow.times = -1;
        f.service.Script(slow);
        for (int n = 1; n <= 2; ++n) {
            auto member = std::make_shared<t_member_data>();
            member->memberGuid = QStringLiteral("6d000000-0000-4000-8000-00000000010%1").arg(n);
            member->memberportrait = f.service.BaseAddress() + QStringLiteral("portraits/p%1").arg(n);
            QXData->memberList.Add(member);
        }
        QXWeb->StartPortraitThread();
        QVERIFY(QTest::qWaitFor([&] { return !f.service.ReceivedFor("portraits/").isEmpty(); }, 20000));

        Events->ButtonSignOutClick();
        // The next user is signed in while the walk may still be ending, so a late portrait would
        // turn up among this user's files.
        SignInAsTheLoginScreenDoes(f, QStringLiteral("superuser"), QStringLiteral("Höhe 2 m"));
        // The folder is examined only after the walk has ended; before that, an empty folder would
        // prove nothing.
        QVERIFY(QTest::qWaitFor([] { return !QXWeb->PortraitWalkRunning(); }, 20000));

        QCOMPARE(QDir(QXFile->GetPortraitsFolder()).entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(QXFile->GetMemberFileName()));
    }

    // Not a check: pictures to look at, written when ARDENTA_SCREENSHOT names a file.
    void screenshotBeforeAndAfterTheStartUpStep()
    {
        const QString path = qEnvironmentVariable("ARDENTA_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("ARDENTA_SCREENSHOT not set");
        // A path of "out.png" gives "out-before.png" and "out-after.png"; a name without that
        // ending is used whole.
        const QString stem = path.endsWith(QLatin1String(".png")) ? path.chopped(4) : path;
        ServiceFixture f;
        SignInAsTheLoginScreenDoes(f, QStringLiteral("official"), ServiceFixture::OfficialPassword);
        Events->show();
        // Keeps the timer from running the step before the first picture is taken. The helper
        // below runs it all the same.
        Events->TimerInit->stop();
        QVERIFY(Events->grab().save(stem + "-before.png"));
        QVERIFY(EventsTestSupport::RunStartUpStep());
        QVERIFY(Events->grab().save(stem + "-after.png"));
    }
};

QTEST_MAIN(EventFormTest)
#include "tst_eventform.moc"
