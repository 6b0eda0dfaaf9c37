/*
 * Checks the login screen apart from signing in: the welcome panel, the layout at different sizes,
 * the help page, the on-screen keyboard and the key handling. Tests that fetch pages use
 * ServiceFixture, since the pages come from the test service; the others need only the forms.
 * Tests that want the plain screen clear firstTime before showing it, or the welcome overlay would
 * open. The help address, the animation scale and the keyboard toolbar outlive a single test, so
 * the test that changes one puts it back.
 */
#include "login/HelpView.h"
#include "login/LoginLayout.h"
#include "login/LoginWidgets.h"
#include "platform/Animation.h"
#include "platform/InstallSettings.h"
#include "tests/support/LoginTestSupport.h"
#include "tests/support/ServiceFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace LoginTestSupport;

namespace {
constexpr char HelpVariable[] = "ARDENTA_HELPPAGEADDRESS";

// Points helpPageAddress at the address for one test.
class HelpAddress {
public:
    // The variable is set before the reload, because the reload is what brings it into the current
    // settings.
    explicit HelpAddress(const QString& address)
    {
        qputenv(HelpVariable, address.toUtf8());
        InstallSettings::Reload();
    }
    // Runs even when a failed check leaves the test early, so the next test does not inherit the
    // address.
    ~HelpAddress()
    {
        qunsetenv(HelpVariable);
        InstallSettings::Reload();
    }
};

// Stands in for the platform's toolbar: it keeps the buttons and their handlers, so a test can
// read the labels and press one by calling its handler.
class FakeToolbar : public VirtualKeyboard::Toolbar {
public:
    void ClearButtons() override { buttons.clear(); }
    void AddButton(const QString& text, std::function<void()> pressed) override
    {
        buttons.append({ text, std::move(pressed) });
    }
    QList<QPair<QString, std::function<void()>>> buttons;
};

// Pictures are fetched separately from the page, so the page counts as loaded only when none of
// them is outstanding.
bool PageLoaded()
{
    return !Main->WebBrowser->IsLoading() && Main->WebBrowser->PicturesLoading() == 0;
}
} // namespace

class LoginScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void welcomeOverlayOncePerInstallation()
    {
        FormsFixture fixture;
        Main->show();
        QVERIFY(Main->LayoutInfo->isVisible());
        QVERIFY(Main->LayoutSubInfo->isVisible());
        QVERIFY(Main->infoReady);
        // The flag is cleared and saved as soon as the overlay is shown, not when the user
        // dismisses it.
        QVERIFY(!QXData->currentSettings.firstTime);
        QVERIFY(!FileSettings().firstTime);
        // 300 wide at most, centred, its top at the user-name row's bottom, down to the last text and 20.
        const QRect panel = Main->LayoutSubInfo->geometry();
        QCOMPARE(panel.width(), 300);
        QCOMPARE(panel.x(), (Main->width() - 300) / 2);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge
        // where the panel begins.
        QCOMPARE(panel.y(), Main->LayoutSubUserName->geometry().bottom() + 1);
        QCOMPARE(panel.height(), Main->LabelInfo4->geometry().bottom() + 1 + 20);
        QVERIFY(fixture.prompts.messages.isEmpty());

        // A point near the corner, clear of the centred panel, so the click lands on the
        // background.
        QTest::mouseClick(Main->InfoBG, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!Main->LayoutInfo->isVisible());
        Main->hide();
        Main->show();
        QVERIFY(!Main->LayoutInfo->isVisible());
    }

    void backgroundClickBeforeTheUnfoldChangesNothing()
    {
        FormsFixture fixture;
        // A scale above 0 leaves a moment in which the overlay is visible but the panel has not
        // unfolded, which the early click needs.
        Animation::SetScale(0.2);
        Main->show();
        QVERIFY(Main->LayoutInfo->isVisible());
        QVERIFY(!Main->LayoutSubInfo->isVisible());
        QTest::mouseClick(Main->InfoBG, Qt::LeftButton, {}, QPoint(5, 5));
        // The early click must neither close the overlay nor stop the unfolding, so infoReady
        // still has to come.
        QVERIFY(QTest::qWaitFor([] { return Main->infoReady; }, 20000));
        QVERIFY(Main->LayoutInfo->isVisible());
        QTest::mouseClick(Main->InfoBG, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(QTest::qWaitFor([] { return !Main->LayoutInfo->isVisible(); }, 20000));
        // Back to no animation, as other tests check the screen straight after showing it.
        Animation::SetScale(0);
    }

    // The boxes are 50 narrower than the form but at most 300, and the button is as wide as a box
    // but at most 150. A form of 320 gives 270 and 150; a form of 180 gives 130 for both.
    void widthsFollowTheForm_data()
    {
        QTest::addColumn<int>("formWidth");
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<int>("buttonWidth");
        QTest::newRow("320") << 320 << 270 << 150;
        QTest::newRow("180") << 180 << 130 << 130;
        QTest::newRow("400") << 400 << 300 << 150;
        QTest::newRow("350") << 350 << 300 << 150;
    }
    void widthsFollowTheForm()
    {
        QFETCH(int, formWidth);
        QFETCH(int, boxWidth);
        QFETCH(int, buttonWidth);
        FormsFixture fixture;
        Main->show();
        Main->resize(formWidth, 860);
        // Retried until the resize has taken effect; after that the other widths can be compared
        // at once.
        QTRY_COMPARE(Main->LayoutSubUserName->width(), boxWidth);
        QCOMPARE(Main->LayoutSubPassword->width(), boxWidth);
        QCOMPARE(Main->EditUser->width(), boxWidth);
        QCOMPARE(Main->ButtonSignIn->width(), buttonWidth);
    }

    // Every height, however small, ends the resize rules with the block above the help line or with a
    // block closed up once its logo grew too small; nothing overlaps inside the block.
    void resizeRulesEndForEveryHeight()
    {
        // One layout serves all heights, so whatever a small height shrank has to be restored by
        // the next call of Resize.
        LoginLayout layout;
        for (int height = 0; height <= 1200; height += 7) {
            const QSize form(540, height);
            layout.Resize(form);
            const bool fits = layout.Main(form).bottom() + 1 <= layout.HelpLine(form).top();
            // A closed-up block is recognised by its password row, which is then only 2 higher
            // than the box itself.
            const bool closedUp = layout.passwordHeight == LoginLayout::BoxHeight + 2;
            QVERIFY2(fits || closedUp, qPrintable(QString::number(height)));
            QVERIFY(layout.UserBox(form).bottom() < layout.PasswordBox(form).top());
            QVERIFY(layout.PasswordBox(form).bottom() < layout.Button(form).top());
        }
        layout.Resize(QSize(540, 860));
        // After all the small heights the full block is back: 311 high and centred, with its top
        // at (860 - 311) / 2 = 274 in whole numbers.
        QCOMPARE(layout.Main(QSize(540, 860)), QRect(0, (860 - 311) / 2, 540, 311));
    }

    void helpPageShowsTextPictureAndLinks()
    {
        ServiceFixture fixture;
        // Needs the service's address, so it comes after the fixture, and it is in force before
        // the help page is opened.
        const HelpAddress help(fixture.service.BaseAddress() + "help/");
        QXData->currentSettings.firstTime = false;
        Main->show();
        QTest::mouseClick(Main->LabelHelp, Qt::LeftButton);
        QVERIFY(Main->LayoutBrowser->isVisible());
        QCOMPARE(Main->LayoutBrowser->geometry(), Main->rect());
        // The login page has slid out to the left by one full width while the browser covers the
        // form; Back reverses both.
        QCOMPARE(Main->MainScrollBox->x(), -Main->width());
        QCOMPARE(Main->WebBrowser->Address(), QUrl(InstallSettings::Current().helpPageAddress));
        QVERIFY(QTest::qWaitFor(PageLoaded, 20000));
        QVERIFY(Main->WebBrowser->toPlainText().contains("Kelvaro help"));
        QVERIFY(!Main->WebBrowser->toPlainText().contains(HelpView::FailureText()));
        // Read from the document's own resources. A picture that failed to load would give a null
        // image, and the size check would fail.
        const QImage picture = Main->WebBrowser->document()
                                   ->resource(QTextDocument::ImageResource, QUrl("track.png"))
                                   .value<QImage>();
        QCOMPARE(picture.size(), QSize(240, 120));
        QCOMPARE(fixture.service.ReceivedFor("help/track.png").size(), 1);

        // The signal is sent directly, which spares finding the link on the page. The address is
        // relative, so the view has to resolve it against the help address.
        Q_EMIT Main->WebBrowser->anchorClicked(QUrl("signing-in"));
        QVERIFY(QTest::qWaitFor(PageLoaded, 20000));
        QVERIFY(!Main->WebBrowser->toPlainText().contains("Signing in, step by step"));
        QVERIFY(Main->WebBrowser->toPlainText().contains("Type the user name"));

        QTest::mouseClick(Main->ButtonBack, Qt::LeftButton);
        QVERIFY(!Main->LayoutBrowser->isVisible());
        QCOMPARE(Main->MainScrollBox->geometry(), Main->rect());
    }

    void helpPageThatCannotBeFetchedShowsOurText_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("reachesService");
        QTest::newRow("nothing listens") << ClosedServiceAddress() + "help/" << false;
        // The rows are built before a fixture exists, so $BASE$ holds the place of the service's
        // address until the test fills it in.
        QTest::newRow("missing page") << "$BASE$help/nothing-here" << true;
        // The name "invalid" is reserved and resolves to no machine.
        QTest::newRow("plain http to another machine") << "http://help.invalid/" << false;
        QTest::newRow("not a web address") << "file:///etc/hostname" << false;
    }
    void helpPageThatCannotBeFetchedShowsOurText()
    {
        QFETCH(QString, address);
        QFETCH(bool, reachesService);
        ServiceFixture fixture;
        const HelpAddress help(QString(address).replace("$BASE$", fixture.service.BaseAddress()));
        QXData->currentSettings.firstTime = false;
        Main->show();
        // The welcome panel's click opens the help page too.
        Main->LabelHelpClick();
        QVERIFY(QTest::qWaitFor(PageLoaded, 20000));
        // The whole text is compared, so nothing of a failed page may remain beside our message.
        QCOMPARE(Main->WebBrowser->toPlainText(), HelpView::FailureText());
        QCOMPARE(!fixture.service.ReceivedFor("help/").isEmpty(), reachesService);
    }

    void keyboardLiftsTheFocusedBox()
    {
        FormsFixture fixture;
        FakeToolbar toolbar;
        VirtualKeyboard::SetPlatformToolbar(&toolbar);
        // Runs after the fake toolbar is registered, so that the form's setup finds it in place.
        Main->FormCreate();
        QXData->currentSettings.firstTime = false;
        Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(Main));
        Main->EditPassword->setFocus();
        const int keyboardTop = Main->height() - 400;
        // The keyboard is reported in screen coordinates, while keyboardBounds is expected in
        // those of the form.
        const QRect keyboard(Main->mapToGlobal(QPoint(0, keyboardTop)), QSize(Main->width(), 400));
        VirtualKeyboard::ReportShown(keyboard);
        QVERIFY(Main->keyboardShown);
        QCOMPARE(Main->keyboardBounds, QRect(0, keyboardTop, Main->width(), 400));
        const int boxBottom
            = Main->EditPassword->mapTo(Main->MainScrollLayout, QPoint(0, Main->EditPassword->height())).y();
        QVERIFY(boxBottom > keyboardTop);
        // The page scrolls by exactly the part that is covered: with the keyboard's top at 460 and
        // the box ending at 520, by 60.
        QCOMPARE(Main->MainScrollBox->verticalScrollBar()->value(), boxBottom - keyboardTop);
        // The content grows by the keyboard's height to make room for scrolling: a form 860 high
        // with the keyboard at 460 gives 1260, which is 860 + 400.
        QCOMPARE(Main->MainScrollLayout->height(), 2 * Main->height() - keyboardTop);
        QCOMPARE(toolbar.buttons.size(), 1);
        QCOMPARE(toolbar.buttons[0].first, QString("< User Name"));
        toolbar.buttons[0].second();
        QCOMPARE(Main->focusWidget(), Main->EditUser);

        VirtualKeyboard::ReportHidden();
        QVERIFY(!Main->keyboardShown);
        QVERIFY(!Main->scrolledForKeyboard);
        QCOMPARE(Main->MainScrollBox->verticalScrollBar()->value(), 0);
        QCOMPARE(Main->MainScrollLayout->height(), Main->height());

        // A keyboard low enough to leave the box clear scrolls nothing.
        VirtualKeyboard::ReportShown(
            QRect(Main->mapToGlobal(QPoint(0, Main->height() - 100)), QSize(Main->width(), 100)));
        QCOMPARE(Main->MainScrollBox->verticalScrollBar()->value(), 0);
        // Pressing the toolbar button moved the focus to the user name, so the one button now
        // leads the other way.
        QCOMPARE(toolbar.buttons[0].first, QString("Password >"));
        // The toolbar lives on this test's stack and must be unregistered before it is destroyed.
        VirtualKeyboard::SetPlatformToolbar(nullptr);
    }

    void keys()
    {
        FormsFixture fixture;
        QXData->currentSettings.firstTime = false;
        Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(Main));
        QVERIFY(Main->focusWidget() != Main->EditUser && Main->focusWidget() != Main->EditPassword);
        int key = TMain::HardwareBackKey;
        QChar keyChar;
        // The key is passed by reference and set to 0 once handled, which keeps the back key from
        // acting any further.
        Main->FormKeyDown(key, keyChar, Qt::NoModifier);
        QCOMPARE(key, 0);
        Main->EditUser->setFocus();
        // In the user-name box Return only moves on to the password; it starts the sign-in from
        // the password box.
        QTest::keyClick(Main->EditUser, Qt::Key_Return);
        QCOMPARE(Main->focusWidget(), Main->EditPassword);
    }
};

QTEST_MAIN(LoginScreenTest)
#include "tst_loginscreen.moc"
