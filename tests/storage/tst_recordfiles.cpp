/*
 * Checks the record files that hold the lists of QXData: events, members, records, entries, user
 * data and hardware info. Most tests sign in, write a golden or hand-made file, load it and
 * compare the list with records built here, then save and compare bytes. The later tests cover
 * large files parsed in pieces, loads that are stopped, and the day's entry file, into which
 * staged entries from eventResultDownloadList are merged. That file is rewritten only when its
 * content would change, which the tests see from its inode.
 */
#include "platform/WorkerThread.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>
#include <sys/stat.h>

using namespace FileTestSupport;

namespace {
const QDateTime workingDay(QDate(2026, 12, 16), QTime(10, 30));
const QString anaGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
const QString benGuid = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";

void SignIn()
{
    QXData->currentSettings.current_centre = "North Centre";
    QXData->currentSettings.current_user = "official";
    QXData->currentSettings.current_date = workingDay;
}

// Every replace of a file is a new file renamed over the old one, so a file left alone keeps its inode.
ino_t Inode(const QString& path)
{
    // Gives 0 for a file that is not there, so a test that compares inodes should first know that
    // the file exists.
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Fills a record through SetValue with the same key names that the files use. Fields not named
// keep their defaults, and flags such as nominated or downloaded are set by the callers
// afterwards.
template <class T> std::shared_ptr<T> Make(std::initializer_list<std::pair<const char*, QString>> values)
{
    auto record = std::make_shared<T>();
    for (const auto& [key, value] : values)
        record->SetValue(key, value);
    return record;
}

// Walks the type's own field table, so a field added to the table is compared without a change
// here. Flags are checked separately in the tests. A failed QCOMPARE leaves this helper, not the
// calling test, which is still counted as failed.
template <class T> void CompareTexts(const T& actual, const T& expected)
{
    for (const auto& field : T::Fields())
        QCOMPARE(actual.*field.field, expected.*field.field);
}

// The counts are compared first, so that the index stays in range for both lists. The key under
// which the list holds a record must be the one the record gives for itself in ToString.
template <class T> void CompareLists(const RecordList<T>& actual, const QList<std::shared_ptr<T>>& expected)
{
    QCOMPARE(actual.Count(), expected.size());
    for (int i = 0; i < actual.Count(); ++i) {
        QCOMPARE(actual.KeyAt(i), expected[i]->ToString());
        CompareTexts(*actual.At(i), *expected[i]);
    }
}

// "Jumps, vertical" has a comma, which the file must escape because commas part its values. The
// second event has no useStatus, so an unset field is covered too.
QList<std::shared_ptr<t_event_data>> ExpectedEvents()
{
    return {
        Make<t_event_data>(
            { { "shortName", "100m" }, { "eventTypeGuid", "3f2504e0-4f89-11d3-9a0c-0305e82c3301" },
                { "unitOfMeasure", "m.s" }, { "eventTypeCategory", "Track" }, { "improvement", "Down" },
                { "viewOrder", "1" }, { "useStatus", "1" }, { "subCategory", "Sprint" } }),
        Make<t_event_data>(
            { { "shortName", "High Jump" }, { "eventTypeGuid", "3f2504e0-4f89-11d3-9a0c-0305e82c3302" },
                { "unitOfMeasure", "m" }, { "eventTypeCategory", "Field" }, { "improvement", "Up" },
                { "viewOrder", "7" }, { "subCategory", "Jumps, vertical" } }),
    };
}

// Ana has her fields filled and Ben just the basic ones. Only Ana has a SchoolGuid, which the club
// filter test depends on.
QList<std::shared_ptr<t_member_data>> ExpectedMembers()
{
    return {
        Make<t_member_data>({ { "memberGuid", anaGuid }, { "memberID", "1042" }, { "firstname", "Ana" },
            { "surname", "O'Neil, Jr" }, { "ageGroup", "U13" }, { "gender", "Female" },
            { "club", "Harbour AC" }, { "SchoolGuid", "7c9e6679-7425-40de-944b-e07fc1f90ae7" },
            { "rfid", "E200341" }, { "status", "Active" }, { "usestatus", "1" },
            { "memberportrait", "https://portraits.invalid/1042.png" } }),
        Make<t_member_data>({ { "memberGuid", benGuid }, { "memberID", "1043" }, { "firstname", "Ben" },
            { "surname", "Okafor" }, { "ageGroup", "U15" }, { "gender", "Male" } }),
    };
}

QList<std::shared_ptr<t_cr_data>> ExpectedCRs()
{
    return { Make<t_cr_data>({ { "eventName", "Shot Put" }, { "record", "11.52" }, { "recordStr", "11.52" },
        { "unitofmeasure", "m" }, { "gender", "Female" }, { "age", "U15" } }) };
}

QList<std::shared_ptr<t_pb_data>> ExpectedPBs()
{
    return {
        Make<t_pb_data>({ { "memberID", "1042" }, { "memberGuid", anaGuid }, { "resultValue", "12.85" },
            { "unitofmeasure", "m.s" }, { "eventName", "100m" } }),
        Make<t_pb_data>({ { "memberID", "1043" }, { "memberGuid", benGuid }, { "resultValue", "1.42" },
            { "unitofmeasure", "m" }, { "eventName", "High Jump" } }),
    };
}

// The downloaded mark is not one of the texts that Make sets, so it is set on the record. Tests
// that load this event need its entry and result files beside it, or the mark is taken back.
QList<std::shared_ptr<t_event_guids>> ExpectedEventGuids()
{
    auto e = Make<t_event_guids>({ { "age", "U13" }, { "eventGuid", "9b2f6c1e-5d3a-4e7b-8c9d-0a1b2c3d4e5f" },
        { "eventType", "100m" }, { "heatType", "Heat 1_Final_A" }, { "gender", "Female" }, { "uom", "m.s" },
        { "UseRounding", "true" }, { "EventViewOrder", "3" }, { "hasRaceSetup", "false" },
        { "setupLaneCount", "8" }, { "memberCount", "12" }, { "eventTime", "09:30" },
        { "eventInfo", "Wind gauge, lane 1" } });
    e->downloaded = true;
    return { e };
}

// The key is the entry's own GUID, while the event GUID is the same for each entry made here. This
// event GUID is also the one in ExpectedEventGuids, which ties the entries to the event marked
// fetched.
std::shared_ptr<t_event_result_guids> Entry(
    const QString& key, const QString& firstname, bool nominated = true)
{
    auto e = Make<t_event_result_guids>(
        { { "eventType", "100m" }, { "eventGuid", "9b2f6c1e-5d3a-4e7b-8c9d-0a1b2c3d4e5f" },
            { "eventResultGuid", key }, { "firstname", firstname }, { "heattype", "Heat 1" } });
    e->nominated = nominated;
    return e;
}

QList<std::shared_ptr<t_event_result_guids>> ExpectedEntries()
{
    auto ana = Entry("a1a1a1a1-0000-4000-8000-000000000001", "Ana");
    ana->eventResult = "13.2";
    ana->memberGuid = anaGuid;
    ana->membershipNumber = "1042";
    ana->surname = "O'Neil";
    auto ben = Entry("a1a1a1a1-0000-4000-8000-000000000002", "Ben", false);
    ben->memberGuid = benGuid;
    ben->membershipNumber = "1043";
    ben->surname = "Okafor";
    return { ana, ben };
}

// The list holds the same record objects as the argument, not copies, so a later change to one is
// seen through both.
template <class T> void Fill(RecordList<T>& list, const QList<std::shared_ptr<T>>& records)
{
    list.Clear();
    for (const auto& r : records)
        list.Add(r);
}

// A PB line of the large files, of a length that varies from line to line.
QByteArray VariedPbLine(int i, const QByteArray& guid, const QByteArray& event)
{
    // The member number is i % 61 sevens long, from none up to 60, so line ends fall at uneven
    // places. The end mark is left off for the caller to add, or to leave out where a bad line is
    // wanted.
    return "memberID," + QByteArray(i % 61, '7') + ",memberGuid," + guid + ",resultValue,"
        + QByteArray::number(i) + ",unitofmeasure,m,eventName," + event + ",";
}

// Stops the load it reports on once the count reaches stopAt.
class StoppingProgress : public RecordingProgress {
public:
    StoppingProgress(WorkerThread& worker, int stopAt)
        : worker(worker)
        , stopAt(stopAt)
    {
    }
    // Asks for the stop from inside a progress report, so the load is surely under way at that
    // moment. The value is recorded first, which lets the test see how far the load came.
    void SetValue(int value) override
    {
        RecordingProgress::SetValue(value);
        if (value >= stopAt)
            worker.RequestStop();
    }

private:
    // Held by reference: the worker has to be made before this object and outlive it.
    WorkerThread& worker;
    int stopAt;
};

// The header says one record whatever follows it. Some tests put three lines after it to show that
// the count is not a limit.
const QByteArray pbHeader = "QXPBDataFile,1,";
const QByteArray pbLine = "memberID,7,memberGuid,g,resultValue,9.5,unitofmeasure,m,eventName,Shot,endofpb,";
} // namespace

class RecordFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The list is filled again from hand-built records between the load and the save, so the save
    // is checked by itself: a fault in loading could not be hidden by the same fault in saving.
    void eventFileMatchesItsGoldenFile()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(QXFile->GetEventFileName(), Fixture("event_data.dat")));
        QXFile->LoadEvents();
        CompareLists(QXData->eventList, ExpectedEvents());
        Fill(QXData->eventList, ExpectedEvents());
        QVERIFY(QXFile->SaveEvents());
        QCOMPARE(ReadBytes(QXFile->GetEventFileName()), Fixture("event_data.dat"));
    }

    void favouriteFileSharesTheEventFormat()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(QXFile->GetFavouriteEventFileName(), Fixture("event_data.dat")));
        QXFile->LoadFavouriteEvents();
        CompareLists(QXData->favouriteEventList, ExpectedEvents());
        // Here the loaded records themselves are saved, so the file must come through a load and a
        // save unchanged.
        QVERIFY(QXFile->SaveFavouriteEvents());
        QCOMPARE(ReadBytes(QXFile->GetFavouriteEventFileName()), Fixture("event_data.dat"));
        // The two files share a format but not a list: loading favourites leaves the events alone.
        QVERIFY(QXData->eventList.IsEmpty());
    }

    void memberFileMatchesItsGoldenFile()
    {
        FormsFixture fixture;
        SignIn();
        int portraitStarts = 0;
        // Takes the place of whatever starts the portrait download, so that no thread runs and the
        // number of starts can be checked. One load asks for it once.
        QXFile->portraitThreadStarter = [&] { ++portraitStarts; };
        QVERIFY(WriteBytes(QXFile->GetMemberFileName(), Fixture("member_data.dat")));
        QXFile->LoadMembers();
        CompareLists(QXData->memberList, ExpectedMembers());
        QCOMPARE(portraitStarts, 1);
        Fill(QXData->memberList, ExpectedMembers());
        QVERIFY(QXFile->SaveMembers());
        QCOMPARE(ReadBytes(QXFile->GetMemberFileName()), Fixture("member_data.dat"));
    }

    void loadedMembersAreFilteredByClub()
    {
        FormsFixture fixture;
        SignIn();
        // With a school set, a load keeps the members of that school. Ben has no school in the
        // file and is left out.
        QXData->currentSettings.current_school_guid = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
        QVERIFY(WriteBytes(QXFile->GetMemberFileName(), Fixture("member_data.dat")));
        QXFile->LoadMembers();
        QCOMPARE(QXData->memberList.Count(), 1);
        QCOMPARE(QXData->memberList.At(0)->firstname, QString("Ana"));
    }

    void crAndPbFilesMatchTheirGoldenFiles()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(QXFile->GetCRFileName(), Fixture("cr_data.dat")));
        QVERIFY(WriteBytes(QXFile->GetPBFileName(), Fixture("pb_data.dat")));
        QXFile->LoadCRs();
        QXFile->LoadPBs();
        CompareLists(QXData->crList, ExpectedCRs());
        CompareLists(QXData->pbList, ExpectedPBs());
        Fill(QXData->crList, ExpectedCRs());
        Fill(QXData->pbList, ExpectedPBs());
        QVERIFY(QXFile->SaveCRs());
        QVERIFY(QXFile->SavePBs());
        QCOMPARE(ReadBytes(QXFile->GetCRFileName()), Fixture("cr_data.dat"));
        QCOMPARE(ReadBytes(QXFile->GetPBFileName()), Fixture("pb_data.dat"));
    }

    void userDataFileKeepsFourTexts()
    {
        FormsFixture fixture;
        SignIn();
        // AccessLevel and CentrePin are set here but not written: the next test saves a user
        // without them and arrives at the same golden bytes.
        auto user = Make<t_user_data>(
            { { "username", "official" }, { "centreGuid", "6fa459ea-ee8a-3ca4-894e-db77e160355e" },
                { "centreName", "North Centre, Harbour" },
                { "clubAccessGuid", "00000000-0000-0000-0000-000000000000" }, { "AccessLevel", "Official" },
                { "CentrePin", "4711" } });
        QXData->userDataList.Add(user);
        QVERIFY(QXFile->SaveUserData());
        QCOMPARE(ReadBytes(QXFile->GetUserDataFileName()), Fixture("user_data.dat"));
    }

    // A sign-in that changed nothing leaves the file alone; a changed user, or a file that no longer holds
    // what was saved, is written again.
    void userDataFileIsWrittenOnlyWhenItWouldChange()
    {
        FormsFixture fixture;
        SignIn();
        auto user = Make<t_user_data>(
            { { "username", "official" }, { "centreGuid", "6fa459ea-ee8a-3ca4-894e-db77e160355e" },
                { "centreName", "North Centre, Harbour" },
                { "clubAccessGuid", "00000000-0000-0000-0000-000000000000" } });
        QXData->userDataList.Add(user);
        QVERIFY(QXFile->SaveUserData());
        const QString path = QXFile->GetUserDataFileName();
        const ino_t written = Inode(path);
        QVERIFY(QXFile->SaveUserData());
        // The same inode means that no new file was renamed over the old one, so the second save
        // wrote nothing.
        QCOMPARE(Inode(path), written);
        QByteArray damaged = Fixture("user_data.dat");
        // One letter is swapped and the length stays the same, so a comparison by file size would
        // miss the damage. The save has to notice from the content.
        damaged.replace("official", "offisial");
        QVERIFY(WriteBytes(path, damaged));
        QVERIFY(QXFile->SaveUserData());
        QCOMPARE(ReadBytes(path), Fixture("user_data.dat"));
        // The change is made on the record already in the list, so the save must compare with the
        // record's present texts.
        user->centreName = "South Centre";
        QVERIFY(QXFile->SaveUserData());
        QVERIFY(ReadBytes(path).contains(",centreName,South Centre,"));
    }

    void dayFilesMatchTheirGoldenFiles()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(QXFile->GetEventGUIDFileName(workingDay), Fixture("event_guid_data.dat")));
        QVERIFY(WriteBytes(
            QXFile->GetEventResultGUIDFileName(workingDay), Fixture("event_result_guid_data.dat")));
        // The event marked fetched has its entries in the entry file and its result file there.
        QVERIFY(WriteBytes(QXFile->GetEventResultFileName("100m", "Heat 1_Final_A", "U13", "Female"),
            Lines({ "QXEventResultDataFile,0,", "endoffile" })));
        QXFile->LoadEventGUIDs(nullptr, workingDay);
        QXFile->LoadEventResultGUIDs(workingDay);
        CompareLists(QXData->eventGuidList, ExpectedEventGuids());
        QVERIFY(QXData->eventGuidList.At(0)->downloaded);
        CompareLists(QXData->eventResultList, ExpectedEntries());
        QVERIFY(QXData->eventResultList.At(0)->nominated);
        QVERIFY(!QXData->eventResultList.At(1)->nominated);

        Fill(QXData->eventGuidList, ExpectedEventGuids());
        QVERIFY(QXFile->SaveEventGUIDs(workingDay));
        QCOMPARE(ReadBytes(QXFile->GetEventGUIDFileName(workingDay)), Fixture("event_guid_data.dat"));
        // Empties the entry file, so that the save below has just the staged entries to write and
        // the golden bytes must come from them.
        QVERIFY(WriteBytes(QXFile->GetEventResultGUIDFileName(workingDay), QByteArray()));
        Fill(QXData->eventResultDownloadList, ExpectedEntries());
        QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));
        QCOMPARE(
            ReadBytes(QXFile->GetEventResultGUIDFileName(workingDay)), Fixture("event_result_guid_data.dat"));
    }

    // The day's files are written without a flush after a download, so a crash of the machine may take
    // what the marks stand for: an event marked fetched whose entries are not in the entry file, or whose
    // result file is not there, loads as not fetched; a result file that the crash left empty (no text,
    // or zeros) holds nothing, is removed and makes its event not fetched. Files with text stay.
    void markWithoutItsDataLoadsAsNotFetched_data()
    {
        // The results column has two special values: no bytes means that no result file is made,
        // and "empty" means a file of zero length. Other bytes are written as they stand.
        QTest::addColumn<bool>("entries");
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<bool>("resultsKept");
        const QByteArray prepared = Lines({ "QXEventResultDataFile,0,", "endoffile" });
        QTest::newRow("entries and results") << true << prepared << true << true;
        QTest::newRow("no entries") << false << prepared << false << true;
        QTest::newRow("no result file") << true << QByteArray() << false << false;
        QTest::newRow("result file left empty") << true << QByteArray("empty") << false << false;
        QTest::newRow("result file left as zeros") << true << QByteArray(4096, '\0') << false << false;
        QTest::newRow("result file of other text") << true << QByteArray("results\r\n") << true << true;
    }
    void markWithoutItsDataLoadsAsNotFetched()
    {
        QFETCH(bool, entries);
        QFETCH(QByteArray, results);
        QFETCH(bool, fetched);
        QFETCH(bool, resultsKept);
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(QXFile->GetEventGUIDFileName(workingDay), Fixture("event_guid_data.dat")));
        QByteArray entryFile = Fixture("event_result_guid_data.dat");
        // Moves the entries to another event GUID. The file is still well formed and full, but
        // nothing in it belongs to the event marked as fetched.
        if (!entries)
            entryFile.replace("9b2f6c1e-5d3a-4e7b-8c9d-0a1b2c3d4e5f", "9b2f6c1e-5d3a-4e7b-8c9d-000000000000");
        QVERIFY(WriteBytes(QXFile->GetEventResultGUIDFileName(workingDay), entryFile));
        const QString resultFile = QXFile->GetEventResultFileName("100m", "Heat 1_Final_A", "U13", "Female");
        // The order matters: "empty" becomes no bytes here, and if the test for no bytes ran after
        // it, the empty file would be taken for "none" and not be written.
        if (results == "empty")
            results = QByteArray();
        else if (results.isEmpty())
            results = "none";
        if (results != "none")
            QVERIFY(WriteBytes(resultFile, results));

        QXFile->LoadDayFiles(nullptr, nullptr);
        QCOMPARE(QXData->eventGuidList.Count(), 1);
        // The mark in the file is the same for each row. What differs is whether the load finds
        // the data that the mark stands for.
        QCOMPARE(QXData->eventGuidList.At(0)->downloaded, fetched);
        QCOMPARE(QFileInfo::exists(resultFile), resultsKept);
        if (resultsKept)
            QCOMPARE(ReadBytes(resultFile), results);
        // The same from the event file's own load, with the entry file not read before.
        QXData->eventGuidList.Clear();
        // Clears the entries, so that the second load cannot judge the mark by what is in memory
        // and must look into the entry file.
        QXData->eventResultList.Clear();
        QXFile->LoadEventGUIDs(nullptr, workingDay);
        QCOMPARE(QXData->eventGuidList.At(0)->downloaded, fetched);
    }

    // A result file that a crash left empty is removed for every event of the day, marked or not, so that
    // the next pass prepares it again; another day's and the files of events of no day are left alone.
    void emptiedResultFileOfAnUnmarkedEventIsRemoved()
    {
        FormsFixture fixture;
        SignIn();
        auto event
            = Make<t_event_guids>({ { "age", "U15" }, { "eventGuid", "c0ffee00-0000-4000-8000-000000000001" },
                { "eventType", "Shot Put" }, { "heatType", "Final" }, { "gender", "Male" } });
        QXData->eventGuidList.Add(event);
        QVERIFY(QXFile->SaveEventGUIDs(workingDay));
        const QString resultFile = QXFile->GetEventResultFileName("Shot Put", "Final", "U15", "Male");
        // An event that is not in the day's list, with an equally empty result file. It shows that
        // the cleaning goes by the day's events and not by what lies in the folder.
        const QString otherEvent = QXFile->GetEventResultFileName("Discus", "Final", "U15", "Male");
        QVERIFY(WriteBytes(resultFile, QByteArray()));
        QVERIFY(WriteBytes(otherEvent, QByteArray()));
        const QDateTime otherDay = workingDay.addDays(1);
        // The other day has no events, so its load has no result file to look at and this one must
        // survive it.
        QXFile->LoadEventGUIDs(nullptr, otherDay);
        QVERIFY(QFileInfo::exists(resultFile));

        QXFile->LoadEventGUIDs(nullptr, workingDay);
        QVERIFY(!QFileInfo::exists(resultFile));
        QVERIFY(QFileInfo::exists(otherEvent));
        QVERIFY(!QXData->eventGuidList.At(0)->downloaded);
    }

    void hardwareInfoMatchesItsGoldenFile()
    {
        FormsFixture fixture;
        SignIn();
        auto info = Make<t_hardware_info>({ { "uploaded", "false" }, { "date", "16-12-2026" },
            { "time", "10:30:00" }, { "position", "Front Straight" }, { "version", "V1.0.0.1" },
            { "rating", "4" }, { "description", "Fast, clear" } });
        QVERIFY(QXFile->SaveHardwareInfo(info.get()));
        // The file name comes from the record itself, and the load further down finds the same
        // file from the date alone.
        QCOMPARE(ReadBytes(QXFile->GetHardwareInfoFileName(info.get())), Fixture("hardware_info.dat"));
        const auto loaded = QXFile->LoadHardwareInfo("16-12-2026");
        QVERIFY(loaded);
        CompareTexts(*loaded, *info);
    }

    void hardwareInfoLoadsTheFirstRecordOrNothing()
    {
        FormsFixture fixture;
        // Two different reasons for getting nothing: first no user is signed in, then a user is
        // but the file does not exist.
        QVERIFY(!QXFile->LoadHardwareInfo("16-12-2026"));
        SignIn();
        QVERIFY(!QXFile->LoadHardwareInfo("16-12-2026"));
        // Carries a date and nothing else, which is enough to ask for the file name of that day.
        t_hardware_info probe;
        probe.date = "16-12-2026";
        // Two records for the same day: the load returns the first, with rating 1, and does not go
        // on to the second.
        QVERIFY(WriteBytes(QXFile->GetHardwareInfoFileName(&probe),
            Lines({ "QXHardwareInfoDataFile,", "uploaded,true,date,16-12-2026,rating,1,endofhardwareinfo,",
                "uploaded,false,date,16-12-2026,rating,2,endofhardwareinfo,", "endoffile" })));
        const auto loaded = QXFile->LoadHardwareInfo("16-12-2026");
        QVERIFY(loaded);
        QCOMPARE(loaded->rating, QString("1"));
        QCOMPARE(loaded->uploaded, QString("true"));
    }

    void pbLoadReadsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("values");
        // A count of 0 or one that is not a number means that nothing is read, even with a good
        // line below it. A positive count that is too small does not cut the list short.
        QTest::newRow("header count 0") << Lines({ "QXPBDataFile,0,", pbLine, "endoffile" }) << QStringList();
        QTest::newRow("count not a number")
            << Lines({ "QXPBDataFile,x,", pbLine, "endoffile" }) << QStringList();
        QTest::newRow("count smaller than the lines")
            << Lines({ pbHeader, pbLine, pbLine, pbLine, "endoffile" })
            << QStringList { "9.5", "9.5", "9.5" };
        QTest::newRow("missing header") << Lines({ pbLine, "endoffile" }) << QStringList();
        // Lines end with CR LF in these files. With LF alone the header is not recognised, and
        // without a header nothing is read.
        QTest::newRow("LF line ends")
            << QByteArray("QXPBDataFile,1,\n" + pbLine + "\nendoffile\n") << QStringList();
        QTest::newRow("lines before the header")
            << Lines({ "junk", pbLine, pbHeader, pbLine, "endoffile" }) << QStringList { "9.5" };
        // Keys are found by name in whatever order they come, unknown ones are passed over, and
        // the later of two equal keys wins: resultValue 1 and then 2 reads as 2.
        QTest::newRow("reordered, unknown and repeated keys") << Lines({ pbHeader,
            "eventName,Shot,extra,1,resultValue,1,memberGuid,g,resultValue,2,endofpb,", "endoffile" })
                                                              << QStringList { "2" };
        // The end mark makes a line a record. The line with value 3 has none and is dropped,
        // although the header counts it.
        QTest::newRow("line without terminator")
            << Lines({ "QXPBDataFile,2,", "memberGuid,g,resultValue,3,", pbLine, "endoffile" })
            << QStringList { "9.5" };
        // Reading of a line stops at its end mark, so the 5 behind it does not replace the 4.
        QTest::newRow("pairs after the terminator")
            << Lines({ pbHeader, "resultValue,4,endofpb,resultValue,5,", "endoffile" })
            << QStringList { "4" };
        QTest::newRow("last line without CR LF")
            << QByteArray(pbHeader + "\r\n" + pbLine) << QStringList { "9.5" };
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }
    void pbLoadReadsWhatTheFileHolds()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, values);
        FormsFixture fixture;
        SignIn();
        // A record from before the load, which must be gone afterwards in each row: a file that
        // yields nothing still empties the list.
        QXData->pbList.Add(std::make_shared<t_pb_data>());
        QVERIFY(WriteBytes(QXFile->GetPBFileName(), text));
        RecordingProgress progress;
        QXFile->LoadPBs(nullptr, &progress);
        QStringList read;
        for (const auto& entry : QXData->pbList)
            read.append(entry.second->resultValue);
        QCOMPARE(read, values);
        // A row may report no progress at all. Where there are reports, they must end at the
        // maximum, also when the header's count does not match the lines.
        if (!progress.values.isEmpty())
            QCOMPARE(progress.values.last(), progress.maxima.last());
    }

    // A PB holds its member's GUID and number texts, not copies of them, when the file writes them as the
    // member holds them; any other value reads as the file gives it.
    void pbsTakeTheTextsTheirMemberHolds_data()
    {
        // The last two columns tell whether the PB's text is the very same string data as the
        // member's, which isSharedWith shows, and not just an equal text.
        QTest::addColumn<QByteArray>("guid");
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("guidRead");
        QTest::addColumn<QString>("numberRead");
        QTest::addColumn<bool>("guidShared");
        QTest::addColumn<bool>("numberShared");
        const QByteArray ana = anaGuid.toLatin1();
        QTest::newRow("the member's") << ana << QByteArray("1042") << anaGuid << "1042" << true << true;
        // Capitals name the same member, but the PB keeps the text as the file has it, so there is
        // nothing to share.
        QTest::newRow("in capitals") << ana.toUpper() << QByteArray("1042") << anaGuid.toUpper() << "1042"
                                     << false << true;
        // "104" is the beginning of Ana's number 1042. A match on the first characters would give
        // the PB the wrong text.
        QTest::newRow("of no member") << QByteArray("a1a1a1a1-0000-4000-8000-000000000009")
                                      << QByteArray("104") << "a1a1a1a1-0000-4000-8000-000000000009"
                                      << "104" << false << false;
        // The escaped form in the file differs from "10,43", the number Ben holds, so the value is
        // decoded into a string of its own.
        QTest::newRow("a number with a comma")
            << ana << QByteArray("10[COMMA]43") << anaGuid << "10,43" << true << false;
    }
    void pbsTakeTheTextsTheirMemberHolds()
    {
        QFETCH(QByteArray, guid);
        QFETCH(QByteArray, number);
        QFETCH(QString, guidRead);
        QFETCH(QString, numberRead);
        QFETCH(bool, guidShared);
        QFETCH(bool, numberShared);
        FormsFixture fixture;
        SignIn();
        QXData->memberList.Add(Make<t_member_data>({ { "memberGuid", anaGuid }, { "memberID", "1042" } }));
        QXData->memberList.Add(Make<t_member_data>({ { "memberGuid", benGuid }, { "memberID", "10,43" } }));
        QVERIFY(WriteBytes(QXFile->GetPBFileName(),
            Lines({ pbHeader, "memberID," + number + ",memberGuid," + guid + ",resultValue,9.5,endofpb,",
                "endoffile" })));
        QXFile->LoadPBs();
        QCOMPARE(QXData->pbList.Count(), 1);
        const t_pb_data& pb = *QXData->pbList.At(0);
        QCOMPARE(pb.memberGuid, guidRead);
        QCOMPARE(pb.memberID, numberRead);
        // Both checks look at the first member, Ana, since the rows that expect sharing use her
        // texts.
        QCOMPARE(pb.memberGuid.isSharedWith(QXData->memberList.At(0)->memberGuid), guidShared);
        QCOMPARE(pb.memberID.isSharedWith(QXData->memberList.At(0)->memberID), numberShared);
        // The key is the member's GUID followed by the event name. This line has no event name, so
        // the GUID alone is left.
        QCOMPARE(QXData->pbList.KeyAt(0), guidRead);
    }

    void memberLoadReadsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("members");
        const QByteArray header = "QXMemberDataFile,2,";
        // Commas in values are written as [COMMA], also at the end of a value: "A[COMMA]B[COMMA]"
        // reads as "A,B,".
        QTest::newRow("escaped comma") << Lines({ header,
            "memberGuid,g1,firstname,Ana,surname,O'Neil[COMMA] Jr,club,A[COMMA]B[COMMA],endofmember,",
            "endoffile" }) << QStringList { "g1|Ana|O'Neil, Jr|A,B," };
        // An escape counts only when it is complete. "[COMMA" without its closing bracket and
        // "[Mary]" stay as they are.
        QTest::newRow("brackets that are no escape")
            << Lines({ header, "memberGuid,g1,surname,[COMMA,club,St [Mary],endofmember,", "endoffile" })
            << QStringList { "g1||[COMMA|St [Mary]" };
        QTest::newRow("UTF-8 text") << Lines(
            { header, "memberGuid,g1,firstname,Zoë,surname,Ōkubo 大久保,endofmember,", "endoffile" })
                                    << QStringList { QString::fromUtf8("g1|Zoë|Ōkubo 大久保|") };
        QTest::newRow("missing fields")
            << Lines({ header, "memberGuid,g1,endofmember,", "endoffile" }) << QStringList { "g1|||" };
        QTest::newRow("unknown keys and keys out of order") << Lines(
            { header, "club,C,colour,red,surname,S,memberportraitx,1,firstname,F,memberGuid,g1,endofmember,",
                "endoffile" }) << QStringList { "g1|F|S|C" };
        // Keys are compared whole: "member" and "memberportrai" are the beginnings of known keys
        // and must not be taken for them.
        QTest::newRow("key of another key's first letters")
            << Lines({ header, "memberGuid,g1,member,x,memberportrai,y,endofmember,", "endoffile" })
            << QStringList { "g1|||" };
        QTest::newRow("empty values")
            << Lines({ header, "memberGuid,,firstname,,endofmember,", "endoffile" }) << QStringList { "|||" };
        QTest::newRow("cut off in the last line") << QByteArray(
            header + "\r\n" + "memberGuid,g1,firstname,Ana,endofmember,\r\nmemberGuid,g2,firstname,Be")
                                                  << QStringList { "g1|Ana||" };
        // The cut falls after a complete pair, so nothing in the text looks broken. The missing
        // end mark is what drops the line.
        QTest::newRow("cut off after a pair")
            << QByteArray(header + "\r\n" + "memberGuid,g1,endofmember,\r\nmemberGuid,g2,")
            << QStringList { "g1|||" };
        QTest::newRow("last line without CR LF")
            << QByteArray(header + "\r\n" + "memberGuid,g1,endofmember,") << QStringList { "g1|||" };
        // Only CR and LF together end a line. A lone CR is part of the value.
        QTest::newRow("CR inside a line")
            << Lines({ header, "memberGuid,g1,surname,a\rb,endofmember,", "endoffile" })
            << QStringList { "g1||a\rb|" };
    }
    void memberLoadReadsWhatTheFileHolds()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, members);
        FormsFixture fixture;
        SignIn();
        QXData->memberList.Add(std::make_shared<t_member_data>());
        QVERIFY(WriteBytes(QXFile->GetMemberFileName(), text));
        QXFile->LoadMembers();
        QStringList read;
        for (const auto& [key, m] : QXData->memberList) {
            // The list's key must follow the record even when the GUID is missing or empty, as in
            // the "empty values" row.
            QCOMPARE(key, m->memberGuid);
            read.append(QStringList { m->memberGuid, m->firstname, m->surname, m->club }.join('|'));
        }
        QCOMPARE(read, members);
    }

    // Enough members that the load's value cache meets both repeated values and values of their own in
    // every field, with commas, brackets and text beyond ASCII among them.
    void membersSurviveASaveAndALoad()
    {
        FormsFixture fixture;
        SignIn();
        QList<std::shared_ptr<t_member_data>> saved;
        for (int i = 0; i < 5000; ++i) {
            auto m = std::make_shared<t_member_data>();
            // Starts each field with one of seven texts, so that values repeat. The lines below
            // then give some fields values of their own, and others a mix: every third first name
            // is "Zoë", every fifth surname "St [Mary]", and every eleventh age group is empty.
            for (const auto& field : t_member_data::Fields())
                (*m).*field.field = QStringLiteral("%1 %2").arg(QLatin1String(field.name)).arg(i % 7);
            // Pads the number to twelve digits, so member 4321 gets a GUID that ends in
            // 000000004321.
            m->memberGuid = QStringLiteral("00000001-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
            m->memberID = QString::number(100000 + i);
            m->firstname = i % 3 ? QStringLiteral("Ana%1").arg(i % 50) : QString::fromUtf8("Zoë");
            m->surname = i % 5 ? QStringLiteral("O'Neil, Jr %1").arg(i % 900) : QStringLiteral("St [Mary]");
            m->ageGroup = i % 11 ? QStringLiteral("U%1").arg(9 + i % 10) : QString();
            m->club = QString::fromUtf8("Hafen-Läufer, %1").arg(i % 2);
            m->rfid = QString::number(900000000 + i);
            m->memberportrait = QStringLiteral("https://portraits.invalid/%1.png").arg(i);
            saved.append(m);
        }
        Fill(QXData->memberList, saved);
        QVERIFY(QXFile->SaveMembers());
        QXData->memberList.Clear();
        QXFile->LoadMembers();
        CompareLists(QXData->memberList, saved);
        QCOMPARE(QXData->memberList.Find(saved[4321]->memberGuid.toLower()), QXData->memberList.At(4321));
    }

    void loadWithoutUserContextLeavesTheListAlone()
    {
        FormsFixture fixture;
        QVERIFY(WriteBytes(QXFile->GetPBFileName(), Fixture("pb_data.dat")));
        QVERIFY(WriteBytes(QXFile->GetEventFileName(), Fixture("event_data.dat")));
        // Nobody is signed in during this test. The record added here must stay, as the same
        // object, after loads that could not tell whose file to read.
        auto kept = std::make_shared<t_pb_data>();
        QXData->pbList.Add(kept);
        QXFile->LoadPBs();
        QXFile->LoadEvents();
        QCOMPARE(QXData->pbList.Count(), 1);
        QCOMPARE(QXData->pbList.At(0), kept);
        QVERIFY(QXData->eventList.IsEmpty());
        // A save without a user reports success but writes nothing: the golden file below is
        // untouched, although the list holds another record.
        QVERIFY(QXFile->SavePBs());
        QCOMPARE(ReadBytes(QXFile->GetPBFileName()), Fixture("pb_data.dat"));
    }

    void saveCountsEntriesWithoutARecord()
    {
        FormsFixture fixture;
        SignIn();
        // An entry with a key but no record still counts in the header, though it gives no line.
        // The file therefore says 2 and has one record.
        QXData->crList.Add("empty", nullptr);
        QXData->crList.Add(ExpectedCRs().first());
        QVERIFY(QXFile->SaveCRs());
        // Takes the golden file without its first line and puts the header with the other count
        // before it.
        QCOMPARE(ReadBytes(QXFile->GetCRFileName()),
            "QXCRDataFile,2,\r\n" + Fixture("cr_data.dat").mid(QByteArray("QXCRDataFile,1,\r\n").size()));
    }

    void duplicateKeysBothLoad()
    {
        FormsFixture fixture;
        SignIn();
        // Both events load although their keys differ in case only. A lookup ignores case and
        // gives the first of them, the one with viewOrder 1.
        QVERIFY(WriteBytes(QXFile->GetEventFileName(),
            Lines({ "QXEventDataFile,2,", "shortName,100m,viewOrder,1,endofevent,",
                "shortName,100M,viewOrder,2,endofevent,", "endoffile" })));
        QXFile->LoadEvents();
        QCOMPARE(QXData->eventList.Count(), 2);
        QCOMPARE(QXData->GetEvent("100m")->viewOrder, QString("1"));
    }

    // A file large enough to be parsed in many pieces on several threads, its lines of many lengths so
    // that the pieces end anywhere: the records come in file order, the first of two keys that differ in
    // case only (one near the start, one far on) is the one found, a bad line far on and a last line cut
    // off are dropped, and the progress counts every line.
    void largePbFileLoadsInFileOrder()
    {
        FormsFixture fixture;
        SignIn();
        constexpr int lines = 30000;
        constexpr int bad = 20011;
        constexpr int twin = 25003;
        QList<QByteArray> text { "QXPBDataFile," + QByteArray::number(lines) + "," };
        QStringList expected;
        for (int i = 0; i < lines; ++i) {
            const QByteArray guid = i == twin ? "G3" : "g" + QByteArray::number(i);
            const QByteArray event = i == twin ? "SHOT 3" : "Shot " + QByteArray::number(i % 97);
            const QByteArray line = VariedPbLine(i, guid, event);
            text.append(i == bad ? line : line + "endofpb,");
            if (i != bad)
                expected.append(QString::number(i));
        }
        // The last line breaks off inside a key and there is no "endoffile" after it, so the
        // parser also meets the end of the text in the middle of a line.
        QVERIFY(WriteBytes(QXFile->GetPBFileName(), Lines(text) + "memberID,1,memberGuid,gx,resultVal"));
        RecordingProgress progress;
        QXFile->LoadPBs(nullptr, &progress);
        QStringList read;
        for (const auto& [key, pb] : QXData->pbList) {
            QCOMPARE(key, pb->memberGuid + pb->eventName);
            read.append(pb->resultValue);
        }
        QCOMPARE(read, expected);
        QCOMPARE(QXData->pbList.Find("g3shot 3"), QXData->pbList.At(3));
        QCOMPARE(QXData->pbList.At(twin - 1)->resultValue, QString::number(twin));
        // The 30000 lines and the cut-off one each give a report, 30001 in all, but the value does
        // not go beyond the 30000 that the header promised.
        QCOMPARE(progress.values.size(), lines + 1);
        QCOMPARE(progress.values.last(), lines);

        // Records are made many to an allocation: one held keeps its texts when the list is replaced.
        const auto held = QXData->pbList.At(5);
        QXFile->LoadPBs();
        QXData->pbList.Clear();
        QCOMPARE(held->resultValue, QString("5"));
        QCOMPARE(held->memberGuid + held->eventName, QString("g5Shot 5"));
    }

    // A load stopped while pieces of its file are out on the helpers leaves the list as it was, and the
    // next load reads the whole file.
    void stoppedLargeLoadLeavesTheList()
    {
        FormsFixture fixture;
        SignIn();
        constexpr int lines = 30000;
        QList<QByteArray> text { "QXPBDataFile," + QByteArray::number(lines) + "," };
        for (int i = 0; i < lines; ++i)
            text.append(VariedPbLine(i, "g" + QByteArray::number(i), "Shot") + "endofpb,");
        QVERIFY(WriteBytes(QXFile->GetPBFileName(), Lines(text)));
        auto kept = std::make_shared<t_pb_data>();
        QXData->pbList.Add(kept);
        WorkerThread worker;
        // Stops at 15000 of 30000, when some pieces are finished and others are not.
        StoppingProgress progress(worker, lines / 2);
        worker.Run([&progress](WorkerThread& thread) { QXFile->LoadPBs(&thread, &progress); });
        // The lists may be looked at only after this: until then the worker can still be inside
        // the load.
        worker.Wait();
        QVERIFY(progress.values.last() < lines);
        // Records parsed before the stop are thrown away. The list changes when a load is complete
        // and not bit by bit.
        QCOMPARE(QXData->pbList.Count(), 1);
        QCOMPARE(QXData->pbList.At(0), kept);

        QXFile->LoadPBs();
        QCOMPARE(QXData->pbList.Count(), lines);
        QCOMPARE(QXData->pbList.At(lines - 1)->resultValue, QString::number(lines - 1));
    }

    // The same for members, whose school and portrait file are checked record by record: the members of
    // another school are left out in every piece, and a portrait file far on in the file is found.
    void largeMemberFileLoadsInFileOrder()
    {
        FormsFixture fixture;
        SignIn();
        const QString school = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
        QXData->currentSettings.current_school_guid = school;
        constexpr int members = 8000;
        // Has to be a member who is kept: 7001 % 3 is 2, so this one has the right school.
        constexpr int pictured = 7001;
        auto guid
            = [](int i) { return QStringLiteral("00000001-0000-4000-8000-%1").arg(i, 12, 10, QChar('0')); };
        QList<std::shared_ptr<t_member_data>> saved;
        QList<std::shared_ptr<t_member_data>> kept;
        for (int i = 0; i < members; ++i) {
            // Every third member gets another school, so left-out records are spread over the file
            // and each piece has to close its own gaps. The first name is i % 53 letters long,
            // which varies the line lengths.
            auto m = Make<t_member_data>({ { "memberGuid", guid(i) }, { "memberID", QString::number(i) },
                { "firstname", QString(i % 53, 'a') }, { "SchoolGuid", i % 3 ? school : guid(0) },
                { "club", "Harbour AC" } });
            // Set for each member before the save, to show that a load does not take the mark from
            // what was saved: afterwards it stands only where a portrait file was found.
            m->memberportraitdownloaded = true;
            saved.append(m);
            if (i % 3)
                kept.append(Make<t_member_data>({ { "memberGuid", guid(i) },
                    { "memberID", QString::number(i) }, { "firstname", QString(i % 53, 'a') },
                    { "SchoolGuid", school }, { "club", "Harbour AC" } }));
        }
        Fill(QXData->memberList, saved);
        QVERIFY(QXFile->SaveMembers());
        QImage portrait(2, 3, QImage::Format_ARGB32);
        portrait.fill(Qt::red);
        // Made after the save and for one member alone, so the load can find exactly one portrait.
        QVERIFY(portrait.save(QXFile->GetPortraitFileName(saved[pictured].get()), "PNG"));

        QXData->memberList.Clear();
        QXFile->LoadMembers();
        CompareLists(QXData->memberList, kept);
        for (const auto& [key, m] : QXData->memberList)
            QCOMPARE(m->memberportraitdownloaded, m->memberGuid == guid(pictured));
        QCOMPARE(QXData->memberList.Find(guid(pictured).toUpper())->memberID, QString::number(pictured));
    }

    void memberPortraitLiesBesideTheMemberFile()
    {
        FormsFixture fixture;
        SignIn();
        auto ana = ExpectedMembers().first();
        ana->memberportraitdownloaded = true;
        ana->portrait = QImage(2, 3, QImage::Format_ARGB32);
        ana->portrait.fill(Qt::red);
        // A member whose GUID is not one has a portrait too, but gets no file for it: the folder
        // lists Ana's picture alone, and after a load the mark is gone.
        auto noGuid = Make<t_member_data>({ { "memberGuid", "not-a-guid" } });
        noGuid->memberportraitdownloaded = true;
        noGuid->portrait = ana->portrait;
        QXData->memberList.Add(ana);
        QXData->memberList.Add(noGuid);
        QVERIFY(QXFile->SaveMembers());
        const QString portrait = QXFile->GetPortraitFileName(ana.get());
        QVERIFY(QFileInfo::exists(portrait));
        QCOMPARE(QDir(QXFile->GetPortraitsFolder()).entryList(QDir::Files), QStringList { anaGuid + ".png" });

        QXFile->LoadMembers();
        QCOMPARE(QXData->memberList.Count(), 2);
        QVERIFY(QXData->memberList.At(0)->memberportraitdownloaded);
        QVERIFY(!QXData->memberList.At(1)->memberportraitdownloaded);

        // An existing portrait is never overwritten.
        QXData->memberList.At(0)->portrait = QImage(5, 5, QImage::Format_ARGB32);
        QVERIFY(QXFile->SaveMembers());
        // The picture in memory was 5 by 5. The file still has the 2 by 3 of the first save.
        QCOMPARE(QImage(portrait).size(), QSize(2, 3));

        // With the file gone, the next load clears the mark and leaves no picture, whatever the
        // list held before.
        QVERIFY(QFile::remove(portrait));
        QXFile->LoadMembers();
        QVERIFY(!QXData->memberList.At(0)->memberportraitdownloaded);
        QVERIFY(QXData->memberList.At(0)->portrait.isNull());
    }

    void stagedEntriesMergeIntoTheDayFile()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(
            QXFile->GetEventResultGUIDFileName(workingDay), Fixture("event_result_guid_data.dat")));
        const QString benKey = "a1a1a1a1-0000-4000-8000-000000000002";
        // Changed in memory but not staged: the file keeps what it held.
        QXData->eventResultList.Add(Entry("a1a1a1a1-0000-4000-8000-000000000001", "Changed"));
        // The same key as Ben's in capitals. It must replace his entry in its place, and the list
        // keeps the key as the file spelled it.
        auto restaged = Entry(benKey.toUpper(), "Benjamin");
        auto added = Entry("a1a1a1a1-0000-4000-8000-000000000003", "Cleo");
        QXData->eventResultDownloadList.Add(restaged);
        // A staged key without a record is passed over: it neither adds an entry nor removes one.
        QXData->eventResultDownloadList.Add("none", nullptr);
        QXData->eventResultDownloadList.Add(added);
        QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));

        const auto& list = QXData->eventResultList;
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.At(0)->firstname, QString("Ana"));
        // The list now holds the staged object itself and not a copy, while the unstaged "Changed"
        // has given way to what the file says.
        QCOMPARE(list.At(1), restaged);
        QCOMPARE(list.KeyAt(1), benKey);
        QCOMPARE(list.At(2), added);
        // Reads the day again, so that the order and the names are checked on what was stored and
        // not just on the merge in memory.
        QXFile->LoadEventResultGUIDs(workingDay);
        QStringList names;
        for (const auto& e : QXData->eventResultList)
            names.append(e.second->firstname);
        QCOMPARE(names, (QStringList { "Ana", "Benjamin", "Cleo" }));
    }

    void emptyStagingRewritesTheDayFileWithItsOwnContent()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(
            QXFile->GetEventResultGUIDFileName(workingDay), Fixture("event_result_guid_data.dat")));
        // In memory but neither staged nor in the file. The save rebuilds the list from the file
        // and the staging, so this entry disappears.
        QXData->eventResultList.Add(Entry("x", "Not in the file"));
        QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));
        QCOMPARE(
            ReadBytes(QXFile->GetEventResultGUIDFileName(workingDay)), Fixture("event_result_guid_data.dat"));
        CompareLists(QXData->eventResultList, ExpectedEntries());
    }

    void dayFileIsRewrittenOnlyWhenTheMergeChangesIt_data()
    {
        QTest::addColumn<QString>("staged");
        QTest::addColumn<bool>("rewritten");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing staged") << "" << false << QStringList { "Ana", "Ben" };
        // Staging alone is no reason to write: an entry that equals the file's own leaves the file
        // as it is.
        QTest::newRow("an entry as the file holds it") << "same" << false << QStringList { "Ana", "Ben" };
        QTest::newRow("a changed entry") << "changed" << true << QStringList { "Ana", "Benjamin" };
        QTest::newRow("a new entry") << "new" << true << QStringList { "Ana", "Ben", "Cleo" };
    }
    void dayFileIsRewrittenOnlyWhenTheMergeChangesIt()
    {
        QFETCH(QString, staged);
        QFETCH(bool, rewritten);
        QFETCH(QStringList, names);
        FormsFixture fixture;
        SignIn();
        const QString path = QXFile->GetEventResultGUIDFileName(workingDay);
        QVERIFY(WriteBytes(path, Fixture("event_result_guid_data.dat")));
        QXFile->LoadEventResultGUIDs(workingDay);
        const ino_t before = Inode(path);
        QVERIFY(before != 0);
        // A new record with Ben's content, not the object in the list, so "same" can be noticed
        // only by comparing values.
        const auto ben = ExpectedEntries().at(1);
        if (staged == "same")
            QXData->eventResultDownloadList.Add(ben);
        if (staged == "changed") {
            ben->firstname = "Benjamin";
            QXData->eventResultDownloadList.Add(ben);
        }
        if (staged == "new")
            QXData->eventResultDownloadList.Add(Entry("a1a1a1a1-0000-4000-8000-000000000003", "Cleo"));
        // Twice: the second save finds the file holding the merge already.
        QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));
        const ino_t afterFirst = Inode(path);
        QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));
        QCOMPARE(afterFirst != before, rewritten);
        QCOMPARE(Inode(path), afterFirst);

        // What the disk holds, line by line.
        QStringList read;
        // Splitting at LF leaves a CR at the end, which is taken off: the test for it gives 1 or 0
        // characters to drop. The header and the end line give no entry and are skipped.
        for (const QByteArray& line : ReadBytes(path).split('\n'))
            if (const auto entry = TQXFile::ParseEventResultGUIDs(line.chopped(line.endsWith('\r'))))
                read.append(entry->firstname);
        QCOMPARE(read, names);
    }

    // A save for a caller that names the entries it touched ends as the whole save does, whatever changed
    // since the last save: the same file, the same entries in memory.
    void savingTouchedEntriesEndsAsTheWholeSave_data()
    {
        QTest::addColumn<QString>("change");
        // Each text is both the row's name and the value that the test compares with, so a wording
        // changed here must be changed in the test as well.
        for (const char* change : { "nothing", "touched entry changed in memory", "entry staged anew",
                 "staged entry with other content", "entry added to the list", "entry replaced in the list",
                 "file written by someone else", "staging that holds the list's own entry" })
            QTest::newRow(change) << QString(change);
    }
    void savingTouchedEntriesEndsAsTheWholeSave()
    {
        QFETCH(QString, change);
        QByteArray files[2];
        QStringList lists[2];
        // The same change is played through twice, each time with a fixture of its own: first with
        // the whole save, then with the save that is told the touched entries. The results go to
        // index 0 and 1.
        for (const bool touchedOnly : { false, true }) {
            FormsFixture fixture;
            SignIn();
            const QString path = QXFile->GetEventResultGUIDFileName(workingDay);
            QVERIFY(WriteBytes(path, Fixture("event_result_guid_data.dat")));
            QXFile->LoadEventResultGUIDs(workingDay);
            // A first save, so that the one under test has an earlier state to compare with and
            // can take its shorter way.
            QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));
            auto& list = QXData->eventResultList;
            // Collected before the change, so an entry that the change adds, stages or puts in the
            // place of another is not among those named. The save must find these by itself.
            std::vector<const t_event_result_guids*> touched;
            for (const auto& entry : list)
                touched.push_back(entry.second.get());
            if (change == "touched entry changed in memory")
                list.At(0)->firstname = "Changed";
            if (change == "entry staged anew")
                QXData->eventResultDownloadList.Add(Entry("a1a1a1a1-0000-4000-8000-000000000003", "Cleo"));
            if (change == "staged entry with other content") {
                // A copy is changed, so the list's own record still has the old name and the
                // staged one differs from it.
                auto ben = std::make_shared<t_event_result_guids>(*list.At(1));
                ben->firstname = "Benjamin";
                QXData->eventResultDownloadList.Add(ben);
            }
            if (change == "entry added to the list")
                list.Add(Entry("x", "Not in the file"));
            if (change == "entry replaced in the list")
                list.SetRecord(0, Entry("a1a1a1a1-0000-4000-8000-000000000001", "Other"));
            if (change == "file written by someone else") {
                const QByteArray zoe = TQXFile::FormatEventResultGUIDs(
                    Entry("a1a1a1a1-0000-4000-8000-000000000009", "Zoe").get());
                QVERIFY(WriteBytes(path, "QXEventResultGUIDDataFile,1,\r\n" + zoe + "endoffile\r\n"));
            }
            // The staged object and the list's are one and the same here, so comparing the two
            // could never show a difference.
            if (change == "staging that holds the list's own entry")
                QXData->eventResultDownloadList.Add(list.At(1));
            const bool saved = touchedOnly ? QXFile->SaveEventResultGUIDs(workingDay, touched)
                                           : QXFile->SaveEventResultGUIDs(workingDay);
            QVERIFY(saved);
            files[touchedOnly] = ReadBytes(path);
            // Key and file form together cover the order, the spelling of the keys and the values
            // that a save would write.
            for (const auto& [key, entry] : list)
                lists[touchedOnly] << key + " "
                        + QString::fromLocal8Bit(TQXFile::FormatEventResultGUIDs(entry.get()));
        }
        QCOMPARE(files[1], files[0]);
        QCOMPARE(lists[1], lists[0]);
    }

    // A file written by someone else since the last save is merged into as the disk holds it.
    void dayFileChangedOnDiskIsReadAgain()
    {
        FormsFixture fixture;
        SignIn();
        const QString path = QXFile->GetEventResultGUIDFileName(workingDay);
        QXData->eventResultDownloadList.Add(Entry("a1a1a1a1-0000-4000-8000-000000000009", "Zoe"));
        QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));
        // With the staging cleared, Zoe is left in memory and in what the last save knew. Neither
        // may bring her back once the file on disk has other content.
        QXData->eventResultDownloadList.Clear();
        QVERIFY(WriteBytes(path, Fixture("event_result_guid_data.dat")));
        QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));
        CompareLists(QXData->eventResultList, ExpectedEntries());
        QCOMPARE(ReadBytes(path), Fixture("event_result_guid_data.dat"));
    }

    // Downloaded entries merged for the worker to write: the list and every load hold them at once, and the
    // disk as soon as the worker is done.
    void mergedEntriesAreHeldAtOnceAndReachTheDisk()
    {
        FormsFixture fixture;
        SignIn();
        const QString path = QXFile->GetEventResultGUIDFileName(workingDay);
        QVERIFY(WriteBytes(path, Fixture("event_result_guid_data.dat")));
        QXFile->LoadEventResultGUIDs(workingDay);
        QXData->eventResultDownloadList.Add(Entry("a1a1a1a1-0000-4000-8000-000000000003", "Cleo"));
        // Unlike the save, this returns while the write may still be waiting for the worker. The
        // load that follows must give three entries all the same and not the two of an older file.
        QXFile->MergeEventResultGUIDs(workingDay);
        QCOMPARE(QXData->eventResultList.Count(), 3);
        QXFile->LoadEventResultGUIDs(workingDay);
        QCOMPARE(QXData->eventResultList.Count(), 3);
        QCOMPARE(QXData->eventResultList.At(2)->firstname, QString("Cleo"));
        QVERIFY(QTest::qWaitFor([&] { return ReadBytes(path).contains(",firstname,Cleo,"); }, 20000));

        // The same merge again changes nothing on disk.
        QXFile->FinishDayEntryWrite();
        const ino_t written = Inode(path);
        QXFile->MergeEventResultGUIDs(workingDay);
        // Waits until the worker has written, if it has anything to write. Without this the inode
        // could be read too early and the check would prove nothing.
        QXFile->FinishDayEntryWrite();
        QCOMPARE(Inode(path), written);
        // A write that fails in the background could be reported by a prompt, so none must have
        // appeared.
        QVERIFY(fixture.prompts.messages.isEmpty());
    }

    // The picture of the file that a merge keeps holds what reading the file back gives, plain texts and
    // texts that the file changes alike.
    void mergedEntriesAreHeldAsTheFileReadsBack()
    {
        FormsFixture fixture;
        SignIn();
        const QString path = QXFile->GetEventResultGUIDFileName(workingDay);
        QVERIFY(WriteBytes(path, Fixture("event_result_guid_data.dat")));
        QXFile->LoadEventResultGUIDs(workingDay);
        // Texts that are easy to store wrongly: a comma, line breaks, a letter beyond ASCII, text
        // that looks like an escape, a tab, nothing at all, and the word that ends an entry's
        // line.
        const QStringList names { "Cleo", "Ana, Jr", "two\r\nlines", "Zo\u00eb", "[COMMA] kept", "[x]",
            "tab\there", "", "endofevent_result_guids" };
        for (int i = 0; i < names.size(); ++i) {
            auto entry = Entry(
                QStringLiteral("b2b2b2b2-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')), names[i]);
            // The surnames run through the same texts backwards, so each is tried in two fields:
            // "Cleo" meets "endofevent_result_guids", and the empty name meets "Ana, Jr".
            entry->surname = names[names.size() - 1 - i];
            QXData->eventResultDownloadList.Add(entry);
        }
        QXFile->MergeEventResultGUIDs(workingDay);
        QXFile->FinishDayEntryWrite();
        // From the picture: the file is as the worker wrote it.
        QXFile->LoadEventResultGUIDs(workingDay);
        QCOMPARE(QXData->eventResultList.Count(), 2 + names.size());

        const QList<QByteArray> lines = ReadBytes(path).split('\n');
        int compared = 0;
        for (const QByteArray& line : lines) {
            // Each line from the disk is parsed by itself and compared with the entry in memory,
            // so the expected values come from the file and not from the names above.
            const auto read
                = TQXFile::ParseEventResultGUIDs(line.chopped(line.endsWith('\r') ? 1 : 0) + "\r\n");
            if (!read || !read->eventResultGuid.startsWith("b2b2b2b2"))
                continue;
            const auto held = QXData->eventResultList.Find(read->eventResultGuid);
            QVERIFY(held);
            QCOMPARE(held->firstname, read->firstname);
            QCOMPARE(held->surname, read->surname);
            QCOMPARE(held->eventGuid, read->eventGuid);
            QCOMPARE(held->nominated, read->nominated);
            ++compared;
        }
        // Makes sure that the nine lines were found. If none had matched, the loop would have
        // compared nothing and passed.
        QCOMPARE(compared, names.size());
        // Index 2 has the line break: CR and LF each become a space, so two stand between the
        // words.
        QCOMPARE(QXData->eventResultList.Find("b2b2b2b2-0000-4000-8000-000000000002")->firstname,
            QString("two  lines"));
    }

    // The day's event file that the merge's worker writes is what saving the events writes, after every
    // change of a mark and every event replaced.
    void eventFileOfTheMergeIsTheSavedOne()
    {
        FormsFixture fixture;
        SignIn();
        Fill(QXData->eventGuidList, ExpectedEventGuids());
        for (int i = 0; i < 3; ++i)
            QXData->eventGuidList.Add(Make<t_event_guids>({ { "age", QStringLiteral("U1%1").arg(i) },
                { "eventGuid", QStringLiteral("c0ffee00-0000-4000-8000-00000000000%1").arg(i) },
                { "eventType", "Shot Put" }, { "heatType", "Final" }, { "gender", "Male" },
                { "eventInfo", "Throws, circle 2" } }));
        const QString path = QXFile->GetEventGUIDFileName(workingDay);
        // Reads what the merge wrote before the save writes over it, then compares the two. The
        // order of the first two steps must stay.
        const auto saved = [&] {
            const QByteArray merged = ReadBytes(path);
            QVERIFY(QXFile->SaveEventGUIDs(workingDay));
            QCOMPARE(merged, ReadBytes(path));
        };
        // Step 0 changes no event, step 1 sets a mark, step 2 puts a new record in the place of an
        // old one, and step 3 takes a mark back. Text kept from an earlier step would show as a
        // difference.
        for (int step = 0; step < 4; ++step) {
            if (step == 1)
                QXData->eventGuidList.At(2)->downloaded = true;
            if (step == 2) {
                auto replaced = std::make_shared<t_event_guids>(*QXData->eventGuidList.At(1));
                replaced->memberCount = "30";
                QXData->eventGuidList.SetRecord(1, replaced);
            }
            if (step == 3)
                QXData->eventGuidList.At(0)->downloaded = false;
            // A new entry in each step, so the merge always has something to pass on for writing.
            QXData->eventResultDownloadList.Add(
                Entry(QStringLiteral("d3d3d3d3-0000-4000-8000-00000000000%1").arg(step), "Dee"));
            QXFile->MergeEventResultGUIDs(workingDay);
            QXFile->FinishDayEntryWrite();
            saved();
        }
        // Guards against both files agreeing on the old record: the count from step 2 must really
        // be there.
        QVERIFY(ReadBytes(path).contains(",memberCount,30,"));
    }

    void failedSaveIsReportedAndLeavesTheList()
    {
        FormsFixture fixture;
        SignIn();
        // The user folder is a file, so nothing can be written below it.
        QVERIFY(WriteBytes(QXFile->GetCentreFolder() + "official", "x"));
        Fill(QXData->pbList, ExpectedPBs());
        QVERIFY(!QXFile->SavePBs());
        QVERIFY2(QXFile->LastError().contains("pb_data.dat"), qPrintable(QXFile->LastError()));
        // A failed save takes nothing from memory, so it can be tried again.
        QCOMPARE(QXData->pbList.Count(), 2);
        QVERIFY(!QXFile->SaveEventResultGUIDs(workingDay));
        QVERIFY(QXFile->LastError().contains("event_result_guid_data.dat"));
    }

    void valuesWithCommasAndLineBreaksSurvive()
    {
        FormsFixture fixture;
        SignIn();
        auto entry = Entry("k", "Ana, \"Jr\"");
        // A line break cannot be kept, because lines are records here. CR and LF come back as two
        // spaces, while the comma and the quotes in the first name return as they were.
        entry->surname = "two\r\nlines";
        QXData->eventResultDownloadList.Add(entry);
        QVERIFY(QXFile->SaveEventResultGUIDs(workingDay));
        QXFile->LoadEventResultGUIDs(workingDay);
        QCOMPARE(QXData->eventResultList.Count(), 1);
        QCOMPARE(QXData->eventResultList.At(0)->firstname, QString("Ana, \"Jr\""));
        QCOMPARE(QXData->eventResultList.At(0)->surname, QString("two  lines"));
    }
};

QTEST_MAIN(RecordFilesTest)
#include "tst_recordfiles.moc"
