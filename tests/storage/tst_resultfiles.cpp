/*
 * Writes event results to disk, reads them back and compares them as objects and as raw bytes. A
 * test that touches a day's file builds a FormsFixture, calls SignIn, and then names one file by
 * four texts: event type, heat type, age group and gender. The working day and the simpleHJ
 * setting also decide the path, so both must be set before a name is asked for. The later tests
 * change results between saves and compare the file with FileOf, which formats each line afresh
 * and so shows up a stale line or cached list.
 */
#include "model/DataForm.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/FormsFixture.h"

#include <QtTest>
#include <functional>

// QTest keeps column values in QVariant, so a std::function can be a data column only once its
// type is declared to the meta-type system. The Change alias used for the column and the full type
// given to QFETCH are the same type, which the fetch needs.
Q_DECLARE_METATYPE(std::function<void(TQXFile::ResultList&)>)

using namespace FileTestSupport;

namespace {
// Fixed rather than taken from the clock, because the day picks the folder the files lie in and
// the tests compare whole paths.
const QDateTime workingDay(QDate(2026, 12, 16), QTime(10, 30));

// The date set here is what the file names are built from. A path asked for before this call would
// belong to another day.
void SignIn()
{
    QXData->currentSettings.current_centre = "North Centre";
    QXData->currentSettings.current_user = "official";
    QXData->currentSettings.current_date = workingDay;
}

// Works the path out on each call from the settings in force, so it is of use only after SignIn
// and follows a later change of date or of simpleHJ.
QString GoldenPath()
{
    return QXFile->GetEventResultFileName("High Jump", "Final A", "U13", "Female");
}

// One line holding only the height block under test.
QByteArray HeightLine(const QByteArray& count)
{
    // The count goes in as raw text so that it can disagree with what follows. The line holds one
    // height, 1.40, with three attempts, and then uom, so a reader that took a count of 2 at its
    // word would swallow uom as a height.
    return "eventResultGuid,r1,hjResults," + count + ",1.40,1,-1,-1,uom,m,endofresult,";
}

// The loading flag is up while the setters run and down again before the result is handed out, the
// state goldenFileReadsIntoResults also expects of a result read from a file. Fields not set here
// keep their defaults, so Place is 0 in a fresh result.
std::shared_ptr<t_result> TrackResult(const QString& guid, const QString& time)
{
    auto result = std::make_shared<t_result>();
    result->loading = true;
    result->eventResultGuid = guid;
    result->eventType = "100m";
    result->SetUom("m.s");
    result->SetFieldResult(0, time);
    result->loading = false;
    return result;
}

// Two results, one with a comment: what the later-save tests change.
TQXFile::ResultList TwoTrackResults()
{
    TQXFile::ResultList list;
    list.Add(TrackResult("r1", "0:12.85"));
    list.Add(TrackResult("r2", "0:13.40"));
    // Must not be empty: one of the later changes overwrites the first character of this text.
    list.At(1)->comments = "false start";
    return list;
}

// The file a save of `list` writes.
QByteArray FileOf(const TQXFile::ResultList& list)
{
    // Builds the expected file without going through SaveEventResults, so lines kept from an
    // earlier save cannot leak into the expectation. FormatResult ends its line with CR LF itself,
    // so the loop adds no line end.
    QByteArray text = "QXEventResultDataFile," + QByteArray::number(list.Count()) + ",\r\n";
    for (const auto& entry : list)
        text += TQXFile::FormatResult(entry.second.get());
    return text + "endoffile\r\n";
}
} // namespace

class ResultFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goldenFileReadsIntoResults()
    {
        FormsFixture fixture;
        SignIn();
        // The bytes go exactly where LoadEventResults will look for these four texts. With any
        // other group, the load would give an empty list instead of an error.
        QVERIFY(WriteBytes(GoldenPath(), Fixture("event_results.dat")));

        const auto list = QXFile->LoadEventResults("High Jump", "Final A", "U13", "Female");
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->KeyAt(0), QString("9b8c7d6e-5f4a-4b3c-8d2e-1f0a9b8c7d6e"));
        const t_result& ana = *list->At(0);
        QCOMPARE(ana.membershipNumber, QString("1042"));
        QCOMPARE(ana.memberGuid, QString("0f8fad5b-d9cb-469f-a165-70867728950e"));
        QCOMPARE(ana.eventType, QString("High Jump"));
        QCOMPARE(ana.eventGuid, QString("6a1f4c2e-8b3d-4e5f-9a7b-1c2d3e4f5a6b"));
        QCOMPARE(ana.heattype, QString("Final A"));
        QCOMPARE(ana.Place, 1);
        QVERIFY(ana.nominated);
        QVERIFY(!ana.uploaded);
        QVERIFY(!ana.isSimpleHJ);
        QCOMPARE(ana.Status(), QString("OK"));
        QCOMPARE(ana.isPB, QString("YES"));
        QCOMPARE(ana.isCR, QString("NO"));
        QCOMPARE(ana.improvement, QString("Up"));
        // The comment holds a comma, the character that separates fields, so this also shows that
        // such text comes back whole and does not shift the fields after it.
        QCOMPARE(ana.comments, QString("cleared on the second, no wind"));
        QCOMPARE(ana.fieldResult(0), QString("1.45"));
        QCOMPARE(ana.fieldResult(1), QString("No Jump"));
        QCOMPARE(ana.fieldResult(2), QString("00.00"));
        QCOMPARE(ana.hjCount(), 2);
        QCOMPARE(ana.hjHeight(0), QString("1.40"));
        QCOMPARE(ana.hjHeight(1), QString("1.45"));
        // The first index is the height and the second the attempt: (1, 0) to (1, 2) are the three
        // attempts at 1.45, read as 2, 1 and -1.
        QCOMPARE(ana.hjResultInt(0, 0), 1);
        QCOMPARE(ana.hjResultInt(1, 0), 2);
        QCOMPARE(ana.hjResultInt(1, 1), 1);
        QCOMPARE(ana.hjResultInt(1, 2), -1);
        QCOMPARE(ana.uom(), QString("m"));
        QVERIFY(!ana.loading);
        QVERIFY(!ana.alreadyUploaded);

        const t_result& ben = *list->At(1);
        QVERIFY(!ben.nominated);
        QVERIFY(ben.uploaded);
        QCOMPARE(ben.Status(), QString("DNS"));
        // A result without a usable height still has one slot, with an empty height and attempts
        // of 0, so index 0 can be read. The zero row of heightCountStaysWithinTheLine expects the
        // same.
        QCOMPARE(ben.hjCount(), 1);
        QCOMPARE(ben.hjHeight(0), QString());
        QCOMPARE(ben.hjResultInt(0, 0), 0);
    }

    void goldenFileWritesBackTheSameBytes()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(GoldenPath(), Fixture("event_results.dat")));
        const auto list = QXFile->LoadEventResults("High Jump", "Final A", "U13", "Female");
        // Without the removal, a save that wrote nothing would pass, since the golden bytes would
        // still be lying there.
        QFile::remove(GoldenPath());

        QVERIFY(QXFile->SaveEventResults("High Jump", "Final A", "U13", "Female", list.get()));
        QCOMPARE(ReadBytes(GoldenPath()), Fixture("event_results.dat"));
    }

    // Whether the service may hold a value survives a save; files that never had the mark read and write
    // as before.
    void serviceMarkIsWrittenOnlyWhenSet_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QByteArray>("lineEnd");
        // The mark sits between the unit and the terminator, and the key is left out altogether
        // when the flag is false. Reading therefore has to take a missing key as false, which the
        // second half of the test checks.
        QTest::newRow("held by the service")
            << true << QByteArray("uom,m.s,heldByService,true,endofresult,\r\n");
        QTest::newRow("never sent") << false << QByteArray("uom,m.s,endofresult,\r\n");
    }
    void serviceMarkIsWrittenOnlyWhenSet()
    {
        QFETCH(bool, held);
        QFETCH(QByteArray, lineEnd);
        FormsFixture fixture;
        SignIn();
        auto result = TrackResult("r1", "0:14.62");
        result->heldByService = held;
        QVERIFY(TQXFile::FormatResult(result.get()).endsWith(lineEnd));

        TQXFile::ResultList list;
        // This form of Add takes the key from the caller. The checks below go by index, so they do
        // not depend on what the key is.
        list.Add(result->ToString(), result);
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &list));
        const auto read = QXFile->LoadEventResults("100m", "Heat", "U15", "Male");
        QCOMPARE(read->Count(), 1);
        QCOMPARE(read->At(0)->heldByService, held);
        QCOMPARE(read->At(0)->fieldResult(0), result->fieldResult(0));
    }

    void readingLogsNothing()
    {
        FormsFixture fixture;
        SignIn();
        QVERIFY(WriteBytes(GoldenPath(), Fixture("event_results.dat")));
        QXFile->LoadEventResults("High Jump", "Final A", "U13", "Female");
        // The file was placed with WriteBytes, so no save can account for a log.dat in the day's
        // folder.
        QVERIFY(!QFileInfo::exists(QXFile->GetDateFolder(workingDay) + "log.dat"));
    }

    void heightCountStaysWithinTheLine_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<int>("heights");
        QTest::addColumn<QString>("firstHeight");
        QTest::newRow("exact") << QByteArray("1") << 1 << "1.40";
        QTest::newRow("largest int") << QByteArray("2147483647") << 1 << "1.40";
        // Too large for a 32-bit int, yet treated like the other large count and cut down to the
        // one height on the line. Text that is no number at all gives a blank height instead.
        QTest::newRow("beyond int") << QByteArray("99999999999") << 1 << "1.40";
        // With no heights taken, 1.40,1,-1,-1 is left over. These four fields make two pairs, so a
        // reader that passes over them as unknown keys and values is in step again at uom.
        QTest::newRow("negative") << QByteArray("-5") << 1 << "";
        QTest::newRow("not a number") << QByteArray("x") << 1 << "";
        QTest::newRow("zero") << QByteArray("0") << 1 << "";
    }
    void heightCountStaysWithinTheLine()
    {
        QFETCH(QByteArray, count);
        QFETCH(int, heights);
        QFETCH(QString, firstHeight);
        FormsFixture fixture;
        const auto result = TQXFile::ParseResult(HeightLine(count));
        QVERIFY(result);
        QCOMPARE(result->hjCount(), heights);
        QCOMPARE(result->hjHeight(0), firstHeight);
        // Shows where the reader stopped: had it taken too many or too few fields for the block,
        // the unit would be lost or wrong.
        QCOMPARE(result->uom(), QString("m"));
    }

    // Damage costs no more than it touches. Line b is dropped whole, while c keeps its place in
    // the list although its Place is not a number and reads as 0. The result lines found set the
    // count, so a header of 7 gives 2 results.
    void damagedLinesAreDroppedAndTheRestRead()
    {
        FormsFixture fixture;
        SignIn();
        // The header's count is wrong and the middle line lacks its terminator.
        QVERIFY(WriteBytes(QXFile->GetEventResultFileName("100m", "Heat", "U15", "Male"),
            Lines({ "QXEventResultDataFile,7,", "eventResultGuid,a,uom,m.s,endofresult,",
                "eventResultGuid,b,uom,m.s,", "eventResultGuid,c,Place,x,endofresult,", "endoffile" })));
        const auto list = QXFile->LoadEventResults("100m", "Heat", "U15", "Male");
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->KeyAt(0), QString("a"));
        QCOMPARE(list->KeyAt(1), QString("c"));
        QCOMPARE(list->At(1)->Place, 0);
    }

    void missingFileReadsAsEmptyList()
    {
        FormsFixture fixture;
        SignIn();
        const auto list = QXFile->LoadEventResults("100m", "Heat", "U15", "Male");
        // The list is never null here, so a caller can count it at once. A count of 0 does not
        // tell a missing file from a saved empty list; for that there is HasEventResults.
        QVERIFY(list);
        QCOMPARE(list->Count(), 0);
        // Asked after the load on purpose, so it also shows that looking for a missing file does
        // not create it.
        QVERIFY(!QXFile->HasEventResults("100m", "Heat", "U15", "Male"));
    }

    void emptyListIsHeaderAndEnd()
    {
        FormsFixture fixture;
        SignIn();
        const TQXFile::ResultList empty;
        // Saving no results still writes a file, and does not remove it or fail.
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &empty));
        QCOMPARE(ReadBytes(QXFile->GetEventResultFileName("100m", "Heat", "U15", "Male")),
            Lines({ "QXEventResultDataFile,0,", "endoffile" }));
        QCOMPARE(QXFile->LoadEventResults("100m", "Heat", "U15", "Male")->Count(), 0);
    }

    void emptyGroupTextFailsAndWritesNothing_data()
    {
        QTest::addColumn<QStringList>("group");
        QTest::newRow("event type") << QStringList { "", "Heat", "U15", "Male" };
        QTest::newRow("heat type") << QStringList { "100m", "", "U15", "Male" };
        QTest::newRow("age group") << QStringList { "100m", "Heat", "", "Male" };
        QTest::newRow("gender") << QStringList { "100m", "Heat", "U15", "" };
    }
    // All four texts are needed to name a file. With one of them empty the save returns false,
    // leaves its reason in LastError and puts nothing on the disk, even though the result itself
    // is fine.
    void emptyGroupTextFailsAndWritesNothing()
    {
        QFETCH(QStringList, group);
        FormsFixture fixture;
        SignIn();
        TQXFile::ResultList results;
        results.Add(TrackResult("r1", "0:12.85"));
        QVERIFY(!QXFile->SaveEventResults(group[0], group[1], group[2], group[3], &results));
        QVERIFY(!QXFile->LastError().isEmpty());
        QVERIFY(!QXFile->HasEventResults(group[0], group[1], group[2], group[3]));
    }

    void failedWriteNamesTheFile()
    {
        FormsFixture fixture;
        SignIn();
        // Makes a folder with the very name the file should have, so opening it for writing fails
        // without any change of access rights.
        QVERIFY(QDir().mkpath(QXFile->GetEventResultFileName("100m", "Heat", "U15", "Male")));
        TQXFile::ResultList results;
        results.Add(TrackResult("r1", "0:12.85"));
        QVERIFY(!QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &results));
        QVERIFY2(QXFile->LastError().contains("100m-Heat-U15-Male.dat"), qPrintable(QXFile->LastError()));
    }

    void cacheServesTheSameResultsUntilASave()
    {
        FormsFixture fixture;
        SignIn();
        TQXFile::ResultList results;
        results.Add(TrackResult("r1", "0:12.85"));
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &results));

        const auto first = QXFile->LoadEventResults("100m", "Heat", "U15", "Male");
        const auto second = QXFile->LoadEventResults("100m", "Heat", "U15", "Male");
        const auto third = QXFile->LoadEventResults("100m", "Heat", "U15", "Male");
        // The first reading hands out a list of its own and later readings share another, but the
        // result objects in them are the same. Adding to the first list would thus not reach later
        // readers, while changing a result does.
        QVERIFY(first != second);
        QCOMPARE(second, third);
        QCOMPARE(second->At(0), first->At(0));
        // A change to a cached result is seen by every later reader.
        first->At(0)->Place = 3;
        QCOMPARE(third->At(0)->Place, 3);

        // A save of any other file drops the cache: the next reading reads the disk.
        QVERIFY(QXFile->SaveEventResults("200m", "Heat", "U15", "Male", &results));
        const auto afterSave = QXFile->LoadEventResults("100m", "Heat", "U15", "Male");
        // The earlier lists are still held here, so their addresses cannot have been used again
        // and unequal pointers do mean new objects.
        QVERIFY(afterSave != third);
        QVERIFY(afterSave->At(0) != first->At(0));
        // The 3 was set in memory and never saved, so it goes with the cache and the disk's 0
        // comes back. Code that changes a cached result has to save it before some other save
        // drops it.
        QCOMPARE(afterSave->At(0)->Place, 0);
    }

    void anotherWorkingDayReadsItsOwnFile()
    {
        FormsFixture fixture;
        SignIn();
        TQXFile::ResultList results;
        results.Add(TrackResult("r1", "0:12.85"));
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &results));
        QCOMPARE(QXFile->LoadEventResults("100m", "Heat", "U15", "Male")->Count(), 1);
        // No save happens between the two loads, so nothing has emptied the cache. The count of 0
        // shows that kept results are not served for another day.
        QXData->currentSettings.current_date = workingDay.addDays(1);
        QCOMPARE(QXFile->LoadEventResults("100m", "Heat", "U15", "Male")->Count(), 0);
    }

    void simpleAndAttemptHighJumpUseTwoFiles()
    {
        FormsFixture fixture;
        SignIn();
        const QString folder = QXFile->GetDateFolder(workingDay);
        QCOMPARE(QXFile->GetEventResultFileName("High Jump", "Final", "U13", "Female"),
            folder + "High Jump-Final-U13-Female.dat");
        TQXFile::ResultList results;
        results.Add(TrackResult("r1", "1.20"));
        QVERIFY(QXFile->SaveEventResults("High Jump", "Final", "U13", "Female", &results));

        // The setting is looked at on each call, so flipping it moves the same four texts to
        // another file at once. What was saved in one mode is invisible in the other but stays on
        // the disk, as the last two checks show.
        QXData->currentSettings.simpleHJ = true;
        QCOMPARE(QXFile->GetEventResultFileName("High Jump", "Final", "U13", "Female"),
            folder + "High Jump_Simple-Final-U13-Female.dat");
        QVERIFY(!QXFile->HasEventResults("High Jump", "Final", "U13", "Female"));
        QCOMPARE(QXFile->LoadEventResults("High Jump", "Final", "U13", "Female")->Count(), 0);
        // Only high-jump event types have the simple variant.
        QCOMPARE(QXFile->GetEventResultFileName("Long Jump", "Final", "U13", "Female"),
            folder + "Long Jump-Final-U13-Female.dat");

        QXData->currentSettings.simpleHJ = false;
        QVERIFY(QXFile->HasEventResults("High Jump", "Final", "U13", "Female"));
        QCOMPARE(QXFile->LoadEventResults("High Jump", "Final", "U13", "Female")->Count(), 1);
    }

    void groupTextsEnterTheNameAsSingleNames()
    {
        FormsFixture fixture;
        SignIn();
        // A slash or a pair of dots in a group text could otherwise lead out of the day's folder.
        // The test leaves open what takes the place of the slash.
        const QString path = QXFile->GetEventResultFileName("100m", "Heat/1", "..", "Male");
        // GetDateFolder ends in a slash and absolutePath does not, hence the one added here.
        QCOMPARE(QFileInfo(path).absolutePath() + "/", QXFile->GetDateFolder(workingDay));
        QVERIFY(!QFileInfo(path).fileName().contains('/'));
    }

    // A save after another writes every result as it stands now, whatever changed in it since, and the
    // lines of the others as before: the file is what formatting each result afresh gives.
    void laterSaveWritesEveryChangeSinceTheLast_data()
    {
        using Change = std::function<void(TQXFile::ResultList&)>;
        QTest::addColumn<Change>("change");
        // Gives back the shared pointer, so a change made through it reaches the result in the
        // list. The rows capture this helper by value because they run after this function has
        // returned, when a reference to it would be dead.
        const auto second = [](TQXFile::ResultList& list) { return list.At(1); };
        QTest::newRow("nothing") << Change([](TQXFile::ResultList&) {});
        QTest::newRow("place") << Change([=](TQXFile::ResultList& l) { second(l)->Place = 3; });
        QTest::newRow("uploaded mark") << Change([=](TQXFile::ResultList& l) { second(l)->uploaded = true; });
        // The length stays at 11 characters, so a comparison of lengths would miss this change.
        QTest::newRow("comment edited in place")
            << Change([=](TQXFile::ResultList& l) { second(l)->comments[0] = QLatin1Char('W'); });
        QTest::newRow("comment grown in place")
            << Change([=](TQXFile::ResultList& l) { second(l)->comments.append(QLatin1Char('!')); });
        QTest::newRow("field result")
            << Change([=](TQXFile::ResultList& l) { second(l)->SetFieldResult(1, "0:13.01"); });
        QTest::newRow("status") << Change([=](TQXFile::ResultList& l) { second(l)->SetStatus("DNF"); });
        QTest::newRow("attempt") << Change(
            [=](TQXFile::ResultList& l) { second(l)->SetHjResult(0, 1, "2"); });
        QTest::newRow("service mark")
            << Change([=](TQXFile::ResultList& l) { second(l)->heldByService = true; });
        QTest::newRow("another result in its place")
            << Change([](TQXFile::ResultList& l) { l.Replace(1, TrackResult("r9", "0:14.20")); });
        // The old r2 is let go before the new one is made, so the new one may get the same
        // address, and it has the same guid too. Neither is enough to decide that a kept line
        // still fits; only the content differs.
        QTest::newRow("freed and made again with other content") << Change([](TQXFile::ResultList& l) {
            TQXFile::ResultList rebuilt;
            rebuilt.Add(l.At(0));
            l.Clear();
            rebuilt.Add(TrackResult("r2", "0:15.55"));
            l = rebuilt;
        });
        QTest::newRow("order") << Change([](TQXFile::ResultList& l) { l.Exchange(0, 1); });
        // The second result moves up to index 0 and the header's count drops from 2 to 1, so lines
        // kept by position would be wrong.
        QTest::newRow("one removed") << Change([](TQXFile::ResultList& l) { l.RemoveAt(0); });
    }
    void laterSaveWritesEveryChangeSinceTheLast()
    {
        QFETCH(std::function<void(TQXFile::ResultList&)>, change);
        FormsFixture fixture;
        SignIn();
        TQXFile::ResultList list = TwoTrackResults();
        // This first save is what gives the second one earlier lines to reuse. Without it no stale
        // line could show up.
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &list));
        change(list);
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &list));

        QCOMPARE(ReadBytes(QXFile->GetEventResultFileName("100m", "Heat", "U15", "Male")), FileOf(list));
    }

    // An opening formats the lines one tick and saves the next: whatever changed in between is written as
    // it is then, and the formatting alone writes nothing.
    void saveAfterFormattingAheadWritesEveryChangeSince_data()
    {
        // QTest finds rows by the slot's name plus _data, so sharing the rows takes this
        // forwarding slot. A row added to the other table runs here as well.
        laterSaveWritesEveryChangeSinceTheLast_data();
    }
    void saveAfterFormattingAheadWritesEveryChangeSince()
    {
        QFETCH(std::function<void(TQXFile::ResultList&)>, change);
        FormsFixture fixture;
        SignIn();
        TQXFile::ResultList list = TwoTrackResults();
        // Collects plain pointers that own nothing and are good only while the list holds the
        // results. It is called again after the change, because the change may have freed,
        // replaced or reordered what the first call collected.
        const auto lent = [&list] {
            std::vector<const t_result*> results;
            for (const auto& entry : list)
                results.push_back(entry.second.get());
            return results;
        };
        const QString path = QXFile->GetEventResultFileName("100m", "Heat", "U15", "Male");
        // Lines kept from a save of other results of the file, which the opening lets go first.
        TQXFile::ResultList before;
        // Has the guid of the list's first result but another time, so a line wrongly kept by guid
        // would show up as 0:11.00 in the final file.
        before.Add(TrackResult("r1", "0:11.00"));
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &before));
        const QByteArray saved = ReadBytes(path);
        QXFile->ForgetEventResultLines("100m", "Heat", "U15", "Male");
        QXFile->FormatEventResults("100m", "Heat", "U15", "Male", lent());
        QCOMPARE(ReadBytes(path), saved);
        change(list);
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", lent()));

        QCOMPARE(ReadBytes(path), FileOf(list));
    }

    void formattingAheadNeedsTheFourTexts()
    {
        FormsFixture fixture;
        SignIn();
        TQXFile::ResultList list;
        list.Add(TrackResult("r1", "0:12.85"));
        const t_result* lent[] = { list.At(0).get() };
        // Neither this call nor the next returns anything for the empty heat type, so a caller
        // learns of the mistake from the save alone.
        QXFile->FormatEventResults("100m", "", "U15", "Male", lent);
        QXFile->ForgetEventResultLines("100m", "", "U15", "Male");
        QVERIFY(!QXFile->SaveEventResults("100m", "", "U15", "Male", lent));
        QVERIFY(!QFileInfo::exists(QXFile->GetEventResultFileName("100m", "", "U15", "Male")));
    }

    void resultsForAScheduledEvent()
    {
        FormsFixture fixture;
        SignIn();
        auto event = std::make_shared<t_event_guids>();
        event->eventGuid = "e1";
        event->eventType = "100m";
        event->heatType = "Heat";
        event->age = "U15";
        event->gender = "Male";
        QXData->eventGuidList.Add(event);

        QVERIFY(!QXFile->HasEventResultsFor("e1"));
        QVERIFY(!QXFile->HasEventResultsFor("unknown"));
        // An unknown guid gives null, unlike LoadEventResults, which gives an empty list for a
        // missing file. Callers have to check the pointer before using it.
        QVERIFY(!QXFile->LoadEventResultsFor("unknown"));
        TQXFile::ResultList results;
        results.Add(TrackResult("r1", "0:12.85"));
        QVERIFY(QXFile->SaveEventResults("100m", "Heat", "U15", "Male", &results));
        // Nothing was saved under the guid itself: the scheduled event supplies the four texts,
        // and these lead to the file just written.
        QVERIFY(QXFile->HasEventResultsFor("e1"));
        const auto loaded = QXFile->LoadEventResultsFor("e1");
        QVERIFY(loaded);
        QCOMPARE(loaded->Count(), 1);
        QCOMPARE(loaded->At(0)->fieldResult(0), QString("0:12.85"));
    }
};

// Supplies main and the application object. The moc include has to follow the class, as it holds
// the meta-object code through which QTest finds the slots of a class declared in a source file.
QTEST_MAIN(ResultFilesTest)
#include "tst_resultfiles.moc"
