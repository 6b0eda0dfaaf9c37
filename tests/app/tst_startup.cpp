/*
 * Checks the road from program start to the first working screen: how the forms come into being,
 * how the splash hands over to the login or the events screen, and what start-up does to files
 * left on disk. A test puts up a FormsFixture, which provides the global forms, sets the stored
 * user or the files it needs, and then shows the splash or calls its timer step directly. Showing
 * the splash starts its timer, which runs out once the event loop turns. The file-size test stands
 * apart and does its writes in a forked child process.
 */
#include "app/ApplicationEntry.h"
#include "tests/support/FormsFixture.h"
#include "widgets/ScreenNavigation.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
// Calls back on every paint of the widget.
class PaintWatch : public QObject {
public:
    // The widget is watched through an event filter, so a form built elsewhere needs no change. Qt
    // drops the filter by itself when the watch is destroyed, so the watch may go before the
    // widget does.
    PaintWatch(QWidget* widget, std::function<void()> painted)
        : painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A filter sees an event before the widget does, so the callback reads the program's state
        // as the paint begins.
        if (event->type() == QEvent::Paint)
            painted();
        // False passes the event on to the widget; true would swallow it and nothing would be
        // painted.
        return false;
    }

private:
    std::function<void()> painted;
};
} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A file that may grow no further, as under a quota or RLIMIT_FSIZE: the write fails and the program
    // goes on to report it, where by default the system ends the program in the middle of the save.
    void aWritePastTheFileLimitFailsAndTheProgramGoesOn()
    {
#ifndef Q_OS_UNIX
        QSKIP("no file-size limit here");
#else
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("results.dat")));
        // The limit holds for a whole process, and a lowered hard limit can't be raised again
        // without privilege, so it is set in a child and the test program keeps its own.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit limit { 16, 16 };
            setrlimit(RLIMIT_FSIZE, &limit);
            KeepRunningPastFileLimits();
            const int file = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const char bytes[64] = {};
            // With the limit at 16, the first write of 64 bytes stores and answers 16; the second
            // starts at the limit and answers -1. The default action of SIGXFSZ would end the
            // child there. _exit skips destructors, so the child doesn't remove the temporary
            // folder the parent still uses.
            _exit(file >= 0 && write(file, bytes, sizeof bytes) == 16 && write(file, bytes, sizeof bytes) < 0
                    ? 0
                    : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code to compare, so the signal's name goes into
        // the failure message.
        QVERIFY2(WIFEXITED(status), WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "stopped");
        QCOMPARE(WEXITSTATUS(status), 0);
#endif
    }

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
        // The wait runs the event loop, in which the timer fires. The splash going out of view
        // marks the end of the hand-over, so the screens are looked at only then.
        QVERIFY(QTest::qWaitFor([] { return !Splash->isVisible(); }, 20000));
        QVERIFY(!Splash->TimerInit->isActive());
        QVERIFY(!Splash->ProgressBar->isVisible());
        QCOMPARE(Events->isVisible(), eventsShown);
        QCOMPARE(Main->isVisible(), !eventsShown);
        QVERIFY(fixture.prompts.messages.isEmpty());
    }

    // The official sees the splash before the screens are built; they follow one a turn, and start-up
    // goes on once all are there.
    void theSplashIsPaintedBeforeTheOtherFormsAreBuilt()
    {
        FormsFixture fixture(FormsFixture::DefaultNow(), false);
        bool created = false;
        bool failed = false;
        CreateFormsBehindTheSplash(
            [&created] { created = true; }, [&failed](std::exception_ptr) { failed = true; });
        QVERIFY(Splash && Splash->isVisible());
        QVERIFY(!Main && !Events && !Race);
        bool painted = false;
        bool formsAtFirstPaint = false;
        // In place before the wait below lets the loop run on. std::exchange answers the old
        // value, so only the first paint notes whether Main exists; later paints leave that note
        // alone.
        PaintWatch watch(Splash, [&] {
            if (!std::exchange(painted, true))
                formsAtFirstPaint = Main != nullptr;
        });
        QVERIFY(QTest::qWaitFor([&created] { return created; }, 20000));
        QVERIFY(painted);
        QVERIFY(!formsAtFirstPaint);
        QVERIFY(Main && QXData && QXFile && Utilities && Events && Race && RaceManual && QXLog && QXWeb
            && Feedback && Statistics);
        QCOMPARE(ScreenNavigation::Splash(), static_cast<QWidget*>(Splash));
        QVERIFY(QTest::qWaitFor([] { return !Splash->isVisible(); }, 20000));
        QVERIFY(Main->isVisible());
        QVERIFY(!failed);
        QVERIFY(fixture.prompts.messages.isEmpty());
    }

    // The start-up step's timer can come before the last form: the step waits for them instead of reaching
    // a screen that is not there yet.
    void startUpWaitsForTheFormsStillBeingBuilt()
    {
        FormsFixture fixture;
        // Held before it is shown, since showing starts the timer. The timer then runs out with
        // the splash still up, and the hand-over completes only after ReleaseStartUp.
        Splash->HoldStartUp();
        Splash->show();
        QVERIFY(QTest::qWaitFor([] { return !Splash->TimerInit->isActive(); }, 20000));
        QVERIFY(Splash->isVisible());
        QVERIFY(!Splash->ProgressBar->isVisible());
        QVERIFY(!Main->isVisible() && !Events->isVisible());
        Splash->ReleaseStartUp();
        QVERIFY(QTest::qWaitFor([] { return !Splash->isVisible(); }, 20000));
        QVERIFY(Main->isVisible());
    }

    // A save killed part-way leaves its temporary copy beside the file; the next start removes ours and
    // nothing else.
    void startUpRemovesStaleTemporariesOfOurFiles_data()
    {
        // Age and name both count. A temporary 600 seconds old goes, while one just written stays.
        // The name must be one of our files followed by a suffix such as Ab3xYz; bak doesn't
        // qualify.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");
        QTest::newRow("settings") << "Mobile"
                                  << "settings.dat.Ab3xYz" << 3600 << true;
        QTest::newRow("a day's result file") << "Mobile/Centre/official/16-12-2026"
                                             << "event_results.dat.q1W2e3" << 600 << true;
        QTest::newRow("portrait") << "Mobile/Centre/official/Portraits"
                                  << "m-1.png.ZZzz99" << 600 << true;
        QTest::newRow("a save under way") << "Mobile"
                                          << "settings.dat.Ab3xYz" << 0 << false;
        QTest::newRow("not our kind of file") << "Mobile"
                                              << "notes.txt.Ab3xYz" << 3600 << false;
        QTest::newRow("not the temporaries' naming") << "Mobile"
                                                     << "settings.dat.bak" << 3600 << false;
        QTest::newRow("outside the data folder") << ""
                                                 << "settings.dat.Ab3xYz" << 3600 << false;
    }
    void startUpRemovesStaleTemporariesOfOurFiles()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        FormsFixture fixture;
        const QString dir = fixture.Root() + QStringLiteral("/Brevanta/") + folder;
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QLatin1Char('/') + name;
        const QString kept = dir + QStringLiteral("/settings.dat");
        // Both files get the same age, so settings.dat staying put shows that age alone doesn't
        // remove a file.
        for (const QString& file : { path, kept }) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("QXSettingsFile,\r\n");
            // Without the flush the buffered text would be written on closing, which would set the
            // modification time to now and undo the age.
            QVERIFY(out.flush());
            QVERIFY(out.setFileTime(
                QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        }
        // Called directly instead of through the timer, so the removal can be checked as soon as
        // the step returns.
        Splash->TimerInitTimer();
        QCOMPARE(QFile::exists(path), !removed);
        QVERIFY(QFile::exists(kept));
        // The hand-over is awaited so that the fixture isn't taken down while start-up is still
        // under way.
        QVERIFY(QTest::qWaitFor([] { return Main->isVisible() || Events->isVisible(); }, 20000));
    }

    void hardwareBackKeyIsIgnoredOnTheSplash()
    {
        FormsFixture fixture;
        int key = TSplash::HardwareBackKey;
        QChar keyChar;
        // The key goes in by reference: zero coming back means it was consumed, while A below
        // comes back as it was.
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
