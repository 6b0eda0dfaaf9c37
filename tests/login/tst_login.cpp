/*
 * Signs users in through the login screen against the test service, then compares the messages,
 * the recorded usage lines, the settings in memory, the settings in the file and which window is
 * visible. Memory and file are checked apart because a failed sign-in can leave them different.
 * Each test builds its ServiceFixture first, then shows the screen, types, and presses the button
 * or Return. Results are compared without waiting, so the press has to return only after the
 * sign-in has ended.
 */
#include "login/LoginWidgets.h"
#include "platform/Clock.h"
#include "tests/support/LoginTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace LoginTestSupport;

namespace {
const QString SignInPath = QStringLiteral("user/getusereventaccess/");

// The screen as an official meets it after the first run: no welcome overlay.
void ShowLogin()
{
    QXData->currentSettings.firstTime = false;
    Main->show();
}

// Call this after the screen is shown: showing it fills both boxes from the store and would
// overwrite the typed text.
void Type(const QString& user, const QString& password)
{
    Main->EditUser->setText(user);
    Main->EditPassword->setText(password);
}

// A login state as an earlier sign-in of the user left it.
void StoreLogin(const QString& user)
{
    // A reference, so the assignments change the live settings; on a copy they would be lost.
    s_settings& s = QXData->currentSettings;
    s.current_user = user;
    // Differs from the password the test types, so finding it afterwards proves that the stored
    // one was not replaced.
    s.current_password = QStringLiteral("old secret");
    s.current_centre = QStringLiteral("Harbour Vale Athletics Centre");
    s.current_guid = QStringLiteral("c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60");
    s.current_school_guid = QStringLiteral("5c000000-0000-4000-8000-000000000009");
    s.current_pin = QStringLiteral("4821");
    s.current_access_level = QStringLiteral("MobileUser");
}
} // namespace

class LoginTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last columns are, in order, the user in memory, the user in the file, the access level
    // in the file and whether the events window appears. The two rows with an empty box expect no
    // usage line, as they are refused before an attempt is recorded.
    void signInOutcomes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("portClosed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("usage");
        QTest::addColumn<QString>("userInMemory");
        QTest::addColumn<QString>("userInFile");
        QTest::addColumn<QString>("accessInFile");
        QTest::addColumn<bool>("eventsShown");
        const QString official = ServiceFixture::OfficialPassword;
        // The password is a valid one, so only the missing name can cause the refusal.
        QTest::newRow("empty user") << "" << official << false << QStringList { "Enter username" }
                                    << QStringList() << ""
                                    << ""
                                    << "" << false;
        QTest::newRow("empty password")
            << "official"
            << "" << false << QStringList { "Enter password" } << QStringList() << ""
            << ""
            << "" << false;
        // The attempt is recorded before its outcome is known, so a failure leaves two lines:
        // "Signed in as" and then the reason.
        QTest::newRow("rejected") << "official"
                                  << "wrong" << false << QStringList { "Invalid username or password" }
                                  << QStringList { "Signed in as official",
                                         "Signed in failed: wrong password" }
                                  << ""
                                  << ""
                                  << "" << false;
        // Name and password are right here, so the message can only come from the failed
        // connection.
        QTest::newRow("closed port")
            << "official" << official << true
            << QStringList { "No internet connection available, running offline for now" }
            << QStringList { "Signed in as official", "Signed in failed: could not connect" } << ""
            << ""
            << "" << false;
        // The reply's handler saved the account; only memory forgets it.
        QTest::newRow("no access")
            << "spectator"
            << "stands" << false
            << QStringList { "User spectator does not have access to Kelvaro results entry." }
            << QStringList { "Signed in as spectator", "Signed in failed: wrong privileges" } << ""
            << "spectator"
            << "Parent" << false;
        // Success shows no message and leaves a single usage line, with the account in memory and
        // file alike.
        QTest::newRow("access") << "official" << official << false << QStringList()
                                << QStringList { "Signed in as official" } << "official"
                                << "official"
                                << "MobileUser" << true;
    }
    void signInOutcomes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, portClosed);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, usage);
        QFETCH(QString, userInMemory);
        QFETCH(QString, userInFile);
        QFETCH(QString, accessInFile);
        QFETCH(bool, eventsShown);
        ServiceFixture fixture;
        // Another day than the one the store started with.
        Clock::SetNow(QDateTime(QDate(2026, 12, 18), QTime(7, 45)));
        // Changed after the fixture is built and before the click, so that the sign-in request
        // itself meets the closed port.
        if (portClosed)
            ServiceFixture::SetServiceAddress(ClosedServiceAddress());
        ShowLogin();
        Type(user, password);
        QTest::mouseClick(Main->ButtonSignIn, Qt::LeftButton);

        QCOMPARE(fixture.prompts.messages, messages);
        QCOMPARE(UsageLines(fixture.Root()), usage);
        const s_settings& memory = QXData->currentSettings;
        const s_settings file = FileSettings();
        QCOMPARE(memory.current_user, userInMemory);
        QCOMPARE(file.current_user, userInFile);
        QCOMPARE(file.current_access_level, accessInFile);
        QCOMPARE(Events->isVisible(), eventsShown);
        // Exactly one of the two windows is visible after every outcome.
        QCOMPARE(Main->isVisible(), !eventsShown);
        // The busy state has to be undone on every path, including refusals that send no request;
        // otherwise the user could not try again.
        QVERIFY(Main->ButtonSignIn->isEnabled());
        QVERIFY(!Main->LayoutProgress->isVisible());
        QVERIFY(!Main->IsSigningIn());
        if (eventsShown) {
            QCOMPARE(memory.current_password, password);
            QCOMPARE(file.current_password, password);
            // The file gives the password back through FileSettings, but must not contain it as
            // plain text.
            QVERIFY(!FileTestSupport::ReadBytes(QXFile->GetSettingsFileName()).contains(password.toUtf8()));
            // The working day follows the clock at sign-in, the 18th set above, and is saved as
            // well.
            QCOMPARE(memory.current_date.date(), QDate(2026, 12, 18));
            QCOMPARE(file.current_date.date(), QDate(2026, 12, 18));
            QVERIFY(Main->EditUser->text().isEmpty());
            QVERIFY(Main->EditPassword->text().isEmpty());
        } else {
            // After a failure the typed name stays in its box, so the user only has to correct
            // what was wrong.
            QCOMPARE(Main->EditUser->text(), user);
            // Holds for the "no access" row too, where the file keeps "Parent" while memory is
            // emptied.
            QCOMPARE(memory.current_access_level, QString());
        }
    }

    void storedLoginByTheTypedUser_data()
    {
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("same user: kept") << "official" << false;
        // Names are compared with regard to case, so "Official" in the store does not match the
        // typed "official" and its login is dropped.
        QTest::newRow("other letter case: another user") << "Official" << true;
    }
    // Signing in with a wrong password shows what was cleared before the request went out.
    void storedLoginByTheTypedUser()
    {
        QFETCH(QString, storedUser);
        QFETCH(bool, cleared);
        ServiceFixture fixture;
        StoreLogin(storedUser);
        ShowLogin();
        Type(QStringLiteral("official"), QStringLiteral("wrong"));
        // The service rejects this password, so no reply refills the store and the earlier
        // clearing stays visible.
        Main->ButtonSignInClick();
        QCOMPARE(fixture.prompts.messages, QStringList { "Invalid username or password" });
        const s_settings& s = QXData->currentSettings;
        if (cleared) {
            // The user is emptied too, not replaced by the typed name: that name is stored only
            // once the service has accepted it.
            for (const QString& value : { s.current_centre, s.current_guid, s.current_school_guid,
                     s.current_user, s.current_password, s.current_pin, s.current_access_level })
                QCOMPARE(value, QString());
        } else {
            QCOMPARE(s.current_user, storedUser);
            QCOMPARE(s.current_password, QString("old secret"));
            QCOMPARE(s.current_centre, QString("Harbour Vale Athletics Centre"));
            QCOMPARE(s.current_school_guid, QString("5c000000-0000-4000-8000-000000000009"));
            QCOMPARE(s.current_pin, QString("4821"));
            QCOMPARE(s.current_access_level, QString("MobileUser"));
        }
    }

    void returnDuringASignInStartsNoSecondRequest()
    {
        ServiceFixture fixture;
        SampleFault slow;
        slow.path = SignInPath;
        // Keeps the first request open long enough for the 5 ms timer to see the screen while it
        // is busy.
        slow.delayMs = 400;
        fixture.service.Script(slow);
        ShowLogin();
        Type(QStringLiteral("official"), ServiceFixture::OfficialPassword);
        // The three flags start at the value that fails the checks below, so the test cannot pass
        // if the timer's code never runs.
        bool secondPressed = false;
        bool buttonEnabledMeanwhile = true;
        bool busyShownMeanwhile = false;
        // The second Return comes once the first request has reached the service.
        QTimer poll;
        poll.setInterval(5);
        // The lambda uses the flags by reference. The timer is declared after them and so is
        // destroyed before them.
        connect(&poll, &QTimer::timeout, Main, [&] {
            if (fixture.service.ReceivedFor(SignInPath).isEmpty())
                return;
            // Stopped before the key press, so that events handled during the press cannot enter
            // this code a second time.
            poll.stop();
            buttonEnabledMeanwhile = Main->ButtonSignIn->isEnabled();
            // Busy means more than visible: the indicator has to run, sit in the middle of its
            // area and be narrower than it.
            busyShownMeanwhile = Main->LayoutProgress->isVisible() && Main->AniIndicator->isEnabled()
                && Main->AniIndicator->geometry().center() == Main->LayoutProgress->rect().center()
                && Main->AniIndicator->width() < Main->LayoutProgress->width();
            QTest::keyClick(Main->EditPassword, Qt::Key_Return);
            secondPressed = true;
        });
        poll.start();
        // The timer's code runs while this call is still waiting for the reply, which is why
        // secondPressed can be checked on the next line.
        QTest::keyClick(Main->EditPassword, Qt::Key_Return);
        QVERIFY(secondPressed);
        QVERIFY(!buttonEnabledMeanwhile);
        QVERIFY(busyShownMeanwhile);
        // The second Return must add neither a request nor a usage line.
        QCOMPARE(fixture.service.ReceivedFor(SignInPath).size(), 1);
        QCOMPARE(UsageLines(fixture.Root()), QStringList { "Signed in as official" });
        QVERIFY(Events->isVisible());
        QVERIFY(fixture.prompts.messages.isEmpty());
    }

    void boxesAreFilledFromTheStoreOnEveryShow()
    {
        ServiceFixture fixture;
        ShowLogin();
        Type(QStringLiteral("official"), ServiceFixture::OfficialPassword);
        Main->ButtonSignInClick();
        QVERIFY(Events->isVisible());
        QVERIFY(Main->EditUser->text().isEmpty());
        // A successful sign-in has hidden the login screen and emptied its boxes, so the next
        // show() is a real one and has to fill them again.
        Events->hide();
        Main->show();
        QCOMPARE(Main->EditUser->text(), QString("official"));
        QCOMPARE(Main->EditPassword->text(), ServiceFixture::OfficialPassword);
    }
};

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
