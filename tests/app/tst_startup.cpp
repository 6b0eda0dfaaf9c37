#include "tests/support/FormsFixture.h"

#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formsAreCreatedOnceWithTheirGlobals()
    {
        FormsFixture fixture;
        QVERIFY(Splash && Main && QXData && QXFile && Utilities && Events && Race && RaceManual && QXLog
            && QXWeb && Feedback && Statistics);
        QCOMPARE(QXData->objectName(), QString("Data"));
        QVERIFY(Splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(Splash->size(), QSize(532, 227));
        QCOMPARE(Splash->Logo->size(), QSize(173, 65));
        QCOMPARE(Splash->ProgressBar->size(), QSize(250, 6));
        QCOMPARE(Splash->TimerInit->interval(), 100);
        QVERIFY(!Splash->TimerInit->isActive());
    }

    void startUpHandsOverByTheStoredUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("eventsShown");
        QTest::newRow("no stored user: login") << "" << false;
        QTest::newRow("stored user: events") << "official" << true;
    }
    void startUpHandsOverByTheStoredUser()
    {
        QFETCH(QString, user);
        QFETCH(bool, eventsShown);
        FormsFixture fixture;
        QXData->currentSettings.current_user = user;
        Splash->show();
        QVERIFY(Splash->TimerInit->isActive());
        QVERIFY(QTest::qWaitFor([] { return !Splash->isVisible(); }, 20000));
        QVERIFY(!Splash->TimerInit->isActive());
        QVERIFY(!Splash->ProgressBar->isVisible());
        QCOMPARE(Events->isVisible(), eventsShown);
        QCOMPARE(Main->isVisible(), !eventsShown);
        QVERIFY(fixture.prompts.messages.isEmpty());
    }

    void hardwareBackKeyIsIgnoredOnTheSplash()
    {
        FormsFixture fixture;
        int key = TSplash::HardwareBackKey;
        QChar keyChar;
        Splash->FormKeyDown(key, keyChar, Qt::NoModifier);
        QCOMPARE(key, 0);
        key = Qt::Key_A;
        Splash->FormKeyDown(key, keyChar, Qt::NoModifier);
        QCOMPARE(key, int(Qt::Key_A));
    }

    void desktopRegistersNoApplicationEvents()
    {
        FormsFixture fixture;
        QVERIFY(!AppEvents::ServiceAvailable());
        Splash->TimerInitTimer();
        QVERIFY(!AppEvents::Deliver(ApplicationEvent::FinishedLaunching));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
