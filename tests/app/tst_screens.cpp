#include "app/Forms.h"
#include "events/EventMenu.h"
#include "tests/events/EventTestData.h"
#include "tests/results/CardTestData.h"
#include "tests/support/FormsFixture.h"
#include "widgets/ModalPanel.h"
#include "widgets/ScreenNavigation.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The screens replace each other in one place, and the feedback form is a modal panel over the dimmed
// events screen.
class ScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormsFixture> forms;
    // Not the size any screen is built with.
    const QRect moved { 30, 40, 610, 690 };

    static bool OpenResults()
    {
        QXData->currentSettings.current_user = QStringLiteral("official");
        QXData->currentSettings.current_date = FormsFixture::DefaultNow();
        CardTestData::AddEvents();
        Race->OpenForMembers(
            { CardTestData::AddMember() }, QStringLiteral("Shot Put"), QStringLiteral("Final"));
        return QTest::qWaitFor([] { return !Race->Busy(); }, 20000);
    }

    static bool ShowLogViewer()
    {
        Events->LayoutMenuPage->ButtonLogsClick();
        return QTest::qWaitFor([] { return QXLog->isVisible(); }, 20000);
    }

private Q_SLOTS:
    void init() { forms = std::make_unique<FormsFixture>(); }
    void cleanup()
    {
        for (QWidget* screen : { static_cast<QWidget*>(Feedback), static_cast<QWidget*>(QXLog),
                 static_cast<QWidget*>(RaceManual), static_cast<QWidget*>(Race),
                 static_cast<QWidget*>(Events), static_cast<QWidget*>(Main) })
            screen->hide();
        forms.reset();
    }

    // Each road from the events screen: the screen shown next stands where the events screen stood, at
    // its size, whatever size it was built with.
    void eachScreenTakesThePlaceOfTheOneItReplaces_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("sign-out: login") << "sign-out";
        QTest::newRow("results") << "results";
        QTest::newRow("manual results") << "manual";
        QTest::newRow("log viewer") << "log viewer";
    }
    void eachScreenTakesThePlaceOfTheOneItReplaces()
    {
        QFETCH(QString, road);
        QVERIFY(EventTestData::ShowQuiet());
        Events->setGeometry(moved);
        QWidget* next = nullptr;
        if (road == QLatin1String("sign-out")) {
            Events->ButtonSignOutClick();
            next = Main;
        } else if (road == QLatin1String("results")) {
            QVERIFY(OpenResults());
            next = Race;
        } else if (road == QLatin1String("manual")) {
            CardTestData::AddEvents();
            RaceManual->OpenManual(QXData->GetEvent(QStringLiteral("Shot Put")), QStringLiteral("Final"));
            next = RaceManual;
        } else {
            QVERIFY(ShowLogViewer());
            next = QXLog;
        }
        QVERIFY(next->isVisible());
        QCOMPARE(next->geometry(), moved);
    }

    // A display shorter than the screens' built size: the first screen opens within it, and the next
    // takes its place.
    void screensOpenWithinTheDisplay()
    {
        const QRect display(0, 0, 1000, 700);
        ScreenNavigation::FitScreensInto(display);
        Main->show();
        QVERIFY(Main->width() <= display.width() && Main->height() <= display.height());
        QCOMPARE(Main->height(), display.height());
        const QRect first = Main->geometry();
        Main->hide();
        Events->show();
        Events->TimerInit->stop();
        Events->TimerDownload->stop();
        QCOMPARE(Events->geometry(), first);
    }

    // Resizing the screen in view takes the one behind it along at once, and a hidden one at its next show.
    void resizingTheScreenInViewResizesTheOthers()
    {
        QVERIFY(EventTestData::ShowQuiet());
        QVERIFY(ShowLogViewer());
        QXLog->setGeometry(moved);
        QCOMPARE(Events->geometry(), moved);
        QXLog->hide();
        Events->hide();
        QVERIFY(OpenResults());
        QCOMPARE(Race->geometry(), moved);
        const QRect smaller(10, 20, 420, 700);
        Race->setGeometry(smaller);
        Race->hide();
        Events->show();
        QCOMPARE(Events->geometry(), smaller);
    }

    // The feedback form stands in the middle of the events screen, inside it at every size; the screen
    // behind is dimmed and takes no tap until the form is answered.
    void feedbackIsAModalPanelOverTheDimmedEventsScreen()
    {
        QVERIFY(EventTestData::ShowQuiet(420));
        auto* behind = new QPushButton(Events);
        behind->setGeometry(0, 0, 40, 40);
        behind->show();
        QSignalSpy taps(behind, &QPushButton::clicked);
        Events->PromptFeedback();
        QVERIFY(Feedback->isVisible());
        QVERIFY(Feedback->isModal());
        QWidget* dimmer = ModalPanel::Dimmer(Events);
        QVERIFY(dimmer);
        QCOMPARE(Feedback->parentWidget(), dimmer);
        for (const QSize size : { QSize(420, 800), QSize(1000, 740) }) {
            Events->resize(size);
            QCOMPARE(dimmer->geometry(), Events->rect());
            QVERIFY(Events->rect().adjusted(20, 20, -20, -20).contains(Feedback->geometry()));
            QCOMPARE(Feedback->geometry().center(), Events->rect().center());
            QCOMPARE(Feedback->width(), qMin(480, size.width() - 40));
            // A short panel takes its height from the comment box, not from a line of text.
            QVERIFY(QTest::qWaitFor([] {
                for (const QLabel* label : Feedback->findChildren<QLabel*>())
                    if (label->height() < label->fontMetrics().height())
                        return false;
                return true;
            }));
        }
        // Dimmed: the corner behind the form is darker than the button drawn there.
        const QImage dimmed = Events->grab().toImage();
        QVERIFY(qGray(dimmed.pixel(20, 20)) < qGray(behind->grab().toImage().pixel(20, 20)));
        QTest::mouseClick(behind, Qt::LeftButton);
        QTest::keyClick(behind, Qt::Key_Space);
        QCOMPARE(taps.count(), 0);

        QTest::mouseClick(Feedback->ButtonRemindLater, Qt::LeftButton);
        QVERIFY(!Feedback->isVisible());
        QVERIFY(!ModalPanel::Dimmer(Events));
        QTest::mouseClick(behind, Qt::LeftButton);
        QCOMPARE(taps.count(), 1);
        delete behind;
    }

    // Not a check: the feedback panel over the events screen at both sizes, written when
    // ARDENTA_SCREENSHOTS names a folder.
    void screenshotsOfTheFeedbackPanel()
    {
        const QString folder = qEnvironmentVariable("ARDENTA_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("ARDENTA_SCREENSHOTS not set");
        QVERIFY(EventTestData::ShowQuiet(420));
        Events->PromptFeedback();
        for (const QSize size : { QSize(420, 800), QSize(1000, 740) }) {
            Events->resize(size);
            // The panel's texts are fitted after its layout has run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(Events->grab().save(
                QStringLiteral("%1/%2x%3-feedback.png").arg(folder).arg(size.width()).arg(size.height())));
        }
    }
};

QTEST_MAIN(ScreensTest)
#include "tst_screens.moc"
