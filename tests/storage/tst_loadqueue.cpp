/*
 * Drives the loads that run on a worker thread and checks what they leave in QXData, against real
 * files written for each test. A test builds a FormsFixture, sets the signed-in user and day,
 * writes its files under the names QXFile gives for them, and starts a load with an optional
 * progress receiver and completion callback. The user and day come first because the file names
 * are made from them. Results reach this thread through its event loop, so most tests wait with
 * qWaitFor before they look at the lists.
 */
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>
#include <sys/stat.h>

using namespace FileTestSupport;

namespace {
// Gives the user context that the file names and the loads depend on. Without it a load finds
// nothing, which the "no user context" row below relies on.
void SignIn()
{
    QXData->currentSettings.current_centre = "North Centre";
    QXData->currentSettings.current_user = "official";
    QXData->currentSettings.current_date = QDateTime(QDate(2026, 12, 16), QTime(10, 30));
}

// Every replace of a file is a new file renamed over the old one, so a file left alone keeps its inode.
ino_t Inode(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Event i stands on the i-th line with viewOrder i, so position and content can be checked against
// each other: EventFile(150) puts viewOrder "150" at list index 149. The header count equals the
// number of event lines.
QByteArray EventFile(int count)
{
    QList<QByteArray> lines { "QXEventDataFile," + QByteArray::number(count) + "," };
    for (int i = 1; i <= count; ++i)
        lines.append("shortName,Event " + QByteArray::number(i) + ",viewOrder," + QByteArray::number(i)
            + ",endofevent,");
    lines.append("endoffile");
    return Lines(lines);
}
} // namespace

class LoadQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the test once for each row added here, and each run builds a fixture of its
    // own. A missing file and a missing user both still have to complete, with an empty list.
    void eventLoadRunsOnTheWorkerThenCompletes_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("loaded");
        QTest::newRow("event file") << true << true << 150;
        QTest::newRow("missing file") << true << false << 0;
        QTest::newRow("no user context") << false << true << 0;
    }
    void eventLoadRunsOnTheWorkerThenCompletes()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, withFile);
        QFETCH(int, loaded);
        FormsFixture fixture;
        if (signedIn)
            SignIn();
        if (withFile)
            QVERIFY(WriteBytes(QXFile->GetEventFileName(), EventFile(150)));
        RecordingProgress progress;
        int completions = 0;
        int countAtCompletion = -1;
        // The list is counted inside the callback, not after the wait, to prove that the records
        // are already installed when the completion runs.
        QXFile->StartEventLoad(&progress, [&] {
            ++completions;
            countAtCompletion = QXData->eventList.Count();
        });
        // qWaitFor keeps this thread's event loop turning, which the worker's reports and the
        // completion need in order to arrive. A plain sleep would leave them undelivered.
        QVERIFY(QTest::qWaitFor([&] { return completions > 0; }, 20000));
        // One more round of events gives a second completion the chance to arrive, which the count
        // of 1 would then catch.
        QCoreApplication::processEvents();
        QCOMPARE(completions, 1);
        QCOMPARE(countAtCompletion, loaded);
        QVERIFY(!progress.offThread);
        if (loaded) {
            QCOMPARE(QXData->eventList.At(149)->viewOrder, QString("150"));
            QCOMPARE(progress.texts.last(), QString("Loading event file 150 of 150"));
            // Items 1, 13, ..., 143, 150, and "endoffile" once more at 150 of 150.
            QCOMPARE(progress.values.size(), 1 + 150 / 13 + 2);
        }
    }

    void startupReadsTheSettingsThenTheEventTypes()
    {
        FormsFixture fixture;
        QXData->currentSettings.current_user = "official";
        QVERIFY(WriteBytes(QXFile->GetEventFileName(), EventFile(3)));
        QVERIFY(WriteBytes(QXFile->GetSettingsFileName(),
            Lines(
                { "QXSettingsDataFile,", "current_user,official,laneCount,7,endofsettings,", "endoffile" })));
        // The user was needed above to name the event file. Cleared now, it can come only from the
        // settings file, so the three events load only if the settings were read first.
        QXData->currentSettings.current_user.clear();
        Splash->show();
        QVERIFY(QTest::qWaitFor([] { return !Splash->isVisible(); }, 20000));
        QCOMPARE(QXData->currentSettings.laneCount, 7);
        QCOMPARE(QXData->eventList.Count(), 3);
        QVERIFY(Events->isVisible());
    }

    // With no progress and no completion there is no callback to count, so the test watches a list
    // instead.
    void userFilesLoadWithoutACompletion()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(QXFile->GetMemberFileName(), Fixture("member_data.dat")));
        QVERIFY(WriteBytes(QXFile->GetCRFileName(), Fixture("cr_data.dat")));
        QVERIFY(WriteBytes(QXFile->GetPBFileName(), Fixture("pb_data.dat")));
        QVERIFY(WriteBytes(QXFile->GetFavouriteEventFileName(), Fixture("event_data.dat")));
        const QDateTime day = QXData->currentSettings.current_date;
        QVERIFY(WriteBytes(QXFile->GetEventGUIDFileName(day), Fixture("event_guid_data.dat")));
        QVERIFY(WriteBytes(QXFile->GetEventResultGUIDFileName(day), Fixture("event_result_guid_data.dat")));
        QXFile->LoadUserFiles(nullptr, nullptr);
        // The day's entries are installed last, on this thread, once the worker has handed over the rest.
        QVERIFY(QTest::qWaitFor([] { return QXData->eventResultList.Count() == 2; }, 20000));
        QCOMPARE(QXData->memberList.Count(), 2);
        QCOMPARE(QXData->crList.Count(), 1);
        QCOMPARE(QXData->pbList.Count(), 2);
        QCOMPARE(QXData->favouriteEventList.Count(), 2);
        QCOMPARE(QXData->eventGuidList.Count(), 1);
        QCOMPARE(QXData->eventResultList.Count(), 2);
    }

    // The worker reads the day's entries ahead of their install: a save between the two must not be undone
    // by what the worker read before it.
    void dayEntriesSavedAfterTheWorkerReadThemAreReadAgain()
    {
        FormsFixture fixture;
        SignIn();
        const QString path = QXFile->GetEventResultGUIDFileName(QXData->currentSettings.current_date);
        QVERIFY(WriteBytes(path, Fixture("event_result_guid_data.dat")));
        // Builds a valid file of one entry from the golden file of two. The header count drops
        // from 2 to 1, and the text is cut at the first "nominated,false", which belongs to Ben's
        // entry, so that Ana's is the one complete entry left.
        QByteArray one = Fixture("event_result_guid_data.dat");
        one.replace("QXEventResultGUIDDataFile,2,", "QXEventResultGUIDDataFile,1,");
        one.truncate(one.indexOf("nominated,false"));
        one += "endoffile\r\n";
        // The worker reports its parse to this thread and waits for it: the file is saved meanwhile.
        struct SaveDuringParse : RecordingProgress {
            QString path;
            QByteArray text;
            // The report for entry 1 of 2 comes when the worker has already read the old text. The
            // file is replaced inside this call, which the worker waits for, so the change falls
            // between the read and the install each time the test runs.
            void SetText(const QString& shown) override
            {
                RecordingProgress::SetText(shown);
                if (shown == QLatin1String("Loading event result file 1 of 2"))
                    QVERIFY(WriteBytes(path, text));
            }
        } progress;
        progress.path = path;
        progress.text = one;
        int completions = 0;
        QXFile->LoadUserFiles(&progress, [&] { ++completions; });
        QVERIFY(QTest::qWaitFor([&] { return completions > 0; }, 20000));
        QVERIFY(progress.texts.contains(QString("Loading event result file 1 of 2")));
        // Installing what the worker had parsed would give two entries here.
        QCOMPARE(QXData->eventResultList.Count(), 1);
        QCOMPARE(QXData->eventResultList.At(0)->firstname, QString("Ana"));
    }

    // The worker that reads the day's entries at start-up also finds whether the file is what a save writes,
    // so that the first save of an unchanged list looks at none of its lines.
    void dayEntriesReadAtStartUpAreHeldWhenTheFileIsAsSaved_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("held");
        const QByteArray saved = Fixture("event_result_guid_data.dat");
        QTest::newRow("as a save writes it") << saved << true;
        // Same entries and same values, but other bytes than a save would write, so the load
        // succeeds while the file cannot count as already saved.
        QTest::newRow("keys in another order")
            << QByteArray(saved).replace("firstname,Ana,memberGuid,0f8fad5b-d9cb-469f-a165-70867728950e,",
                   "memberGuid,0f8fad5b-d9cb-469f-a165-70867728950e,firstname,Ana,")
            << false;
    }
    void dayEntriesReadAtStartUpAreHeldWhenTheFileIsAsSaved()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, held);
        FormsFixture fixture;
        SignIn();
        const QDateTime day = QXData->currentSettings.current_date;
        const QString path = QXFile->GetEventResultGUIDFileName(day);
        QVERIFY(WriteBytes(path, text));
        int completions = 0;
        QXFile->LoadUserFiles(nullptr, [&] { ++completions; });
        QVERIFY(QTest::qWaitFor([&] { return completions > 0; }, 20000));
        QCOMPARE(QXData->eventResultList.Count(), 2);
        QCOMPARE(QXFile->DayEntriesHeld(day, {}), held);
        // A file of other bytes is written as a save writes it; one that is already so is left alone.
        const ino_t before = Inode(path);
        QVERIFY(QXFile->SaveEventResultGUIDs(day));
        QCOMPARE(ReadBytes(path), Fixture("event_result_guid_data.dat"));
        QCOMPARE(Inode(path) == before, held);
    }

    // Two kinds of damage sit between good files: a CR file whose header promises five records but
    // holds garbage, and a PB path that cannot be read as a file. The lists before and after them
    // must still fill, and the completion must still come once.
    void damagedFileLeavesTheOthersWhole()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(QXFile->GetMemberFileName(), Fixture("member_data.dat")));
        // The length is passed because the text contains a zero byte, at which a plain C string
        // would end.
        QVERIFY(
            WriteBytes(QXFile->GetCRFileName(), QByteArray("QXCRDataFile,5,\r\n\xff\x00garbage,,,\r\n", 30)));
        // A directory under the file's name makes the open fail even though the path exists.
        QVERIFY(QDir().mkpath(QXFile->GetPBFileName()));
        QVERIFY(WriteBytes(QXFile->GetFavouriteEventFileName(), Fixture("event_data.dat")));
        const QDateTime day = QXData->currentSettings.current_date;
        QVERIFY(WriteBytes(QXFile->GetEventResultGUIDFileName(day), Fixture("event_result_guid_data.dat")));
        RecordingProgress progress;
        int completions = 0;
        QXFile->LoadUserFiles(&progress, [&] { ++completions; });
        QVERIFY(QTest::qWaitFor([&] { return completions > 0; }, 20000));
        QCoreApplication::processEvents();
        QCOMPARE(completions, 1);
        QVERIFY(!progress.offThread);
        QCOMPARE(QXData->memberList.Count(), 2);
        QCOMPARE(QXData->crList.Count(), 0);
        QCOMPARE(QXData->pbList.Count(), 0);
        QCOMPARE(QXData->favouriteEventList.Count(), 2);
        QCOMPARE(QXData->eventResultList.Count(), 2);
        // The last report belongs to the last file, which shows that the pass went on to its end.
        QCOMPARE(progress.texts.last(), QString("Loading event result file 2 of 2"));
    }

    void dayFilesFollowTheWorkingDay()
    {
        FormsFixture fixture;
        SignIn();
        const QDateTime other(QDate(2026, 12, 17), QTime(8, 0));
        QVERIFY(WriteBytes(QXFile->GetEventResultGUIDFileName(other), Fixture("event_result_guid_data.dat")));
        QXData->currentSettings.current_date = other;
        int completions = 0;
        QXFile->LoadDayFiles(nullptr, [&] { ++completions; });
        // There is no wait before this check: LoadDayFiles has called the completion by the time
        // it returns, unlike LoadUserFiles.
        QCOMPARE(completions, 1);
        QCOMPARE(QXData->eventResultList.Count(), 2);
        // The other day has an entry file but no event file, so this list stays empty.
        QCOMPARE(QXData->eventGuidList.Count(), 0);
    }
};

QTEST_MAIN(LoadQueueTest)
#include "tst_loadqueue.moc"
